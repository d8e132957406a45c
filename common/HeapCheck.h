// Whether the heaps a library shares with its caller are sound: the process's
// heap, and the C runtime's, which its malloc and operator new use.
#pragma once

bool SharedHeapsIntact();
