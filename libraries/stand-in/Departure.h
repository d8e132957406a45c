// How an entry point returns: normally, or leaving the caller's state changed
// in a way no C++ code can, done by the entry point's last instructions.
#pragma once

enum class Departure : int {
    None = 0,
    DirectionFlag = 1,   // returns with the direction flag set
    Mxcsr = 2,           // the precision exception unmasked in MXCSR
    X87ControlWord = 3,  // the x87 precision control set to 24 bits
    StackPointer = 4,    // returns with "ret 8", as a callee of another convention
    Rbx = 5,             // a callee-saved register overwritten
    Unload = 6,          // the library frees itself on its way out
};

// Taken by the current call's return, then forgotten.
void RequestDeparture(Departure departure);
