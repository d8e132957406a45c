/*
 * Validates the process heap and then the C runtime's heap; a failure on the first skips the
 * second.
 */
#include "HeapCheck.h"

#include <windows.h>
#include <malloc.h>

bool SharedHeapsIntact() {
    return HeapValidate(GetProcessHeap(), 0, nullptr) &&
           HeapValidate(reinterpret_cast<HANDLE>(_get_heap_handle()), 0, nullptr);
}
