// What the program does when the C++ runtime must end it (an exception nothing
// catches, or one thrown where none may pass): it shows what is known in the
// framework's error box and ends the process, instead of writing to a console
// that a windowed program does not have.
#pragma once

[[noreturn]] void AfxTerminateHandler() noexcept;
