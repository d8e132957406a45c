#include "CngStatus.h"

#include "AreaError.h"

#include <string>

namespace reflib {

namespace {

// RtlNtStatusToDosError lives in ntdll without an import library entry in every
// toolchain; the few statuses CNG gives back here map by hand.
DWORD ToWin32(NTSTATUS status) {
    switch (static_cast<unsigned long>(status)) {
        case 0xC0000017UL:
            return ERROR_NOT_ENOUGH_MEMORY;  // STATUS_NO_MEMORY
        case 0xC000000DUL:
            return ERROR_INVALID_PARAMETER;  // STATUS_INVALID_PARAMETER
        case 0xC0000023UL:
            return ERROR_INSUFFICIENT_BUFFER;  // STATUS_BUFFER_TOO_SMALL
        case 0xC00000BBUL:
            return ERROR_NOT_SUPPORTED;  // STATUS_NOT_SUPPORTED
        case 0xC0000225UL:
            return ERROR_NOT_FOUND;  // STATUS_NOT_FOUND
        case 0xC000A002UL:
            return ERROR_INVALID_DATA;  // STATUS_AUTH_TAG_MISMATCH
        default:
            return ERROR_GEN_FAILURE;
    }
}

}  // namespace

void CngStatus::Check(NTSTATUS status, const wchar_t* operation) {
    if (Succeeded(status)) return;
    throw AreaError(Failure::System, {}, ToWin32(status), operation);
}

}  // namespace reflib
