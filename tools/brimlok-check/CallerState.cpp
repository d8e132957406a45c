/*
 * Reads the state of the calling thread and process that a library call could change, and compares
 * two such readings. Take is called once before a call and once after it; ChangesTo, called on the
 * earlier reading with the later one, gives one UTF-8 line for each field that differs, in a fixed
 * order. The thread count is compared only when both readings took it, and only a rise is
 * reported.
 */
#include "CallerState.h"

#include "common/UniqueHandle.h"
#include "common/Utf8.h"

#include <windows.h>
#include <objbase.h>
#include <tlhelp32.h>

#include <cstdio>

namespace {

std::wstring CurrentDirectory() {
    // The first call returns the size needed including the terminator; the second returns the
    // length without it, so resizing to that length drops the trailing null. If the directory
    // changed in between and no longer fits, the second call returns a size at least as large as
    // the buffer, and the result is left empty, as it is when either call fails.
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring directory(needed, L'\0');
    DWORD length = GetCurrentDirectoryW(needed, directory.data());
    directory.resize(length < needed ? length : 0);
    return directory;
}

bool Impersonating() {
    HANDLE token = nullptr;
    // OpenAsSelf is TRUE, so the token is opened under the process's own security context. A
    // thread with no impersonation token fails this call, and so does any other failure; both read
    // as not impersonating.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return false;
    CloseHandle(token);
    return true;
}

// Asked without initialising anything, so the question changes nothing.
std::string Apartment() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // A failed query is reported as "not initialised". The single-threaded main apartment and any
    // other single-threaded apartment read the same, so moving between them is not reported as a
    // change.
    if (FAILED(CoGetApartmentType(&type, &qualifier))) return "not initialised";
    switch (type) {
        case APTTYPE_STA:
        case APTTYPE_MAINSTA:
            return "single-threaded apartment";
        case APTTYPE_MTA:
            return "multi-threaded apartment";
        default:
            return "apartment type " + std::to_string(static_cast<int>(type));
    }
}

unsigned X87Control() {
    unsigned short control = 0;
    // fnstcw stores the 16-bit x87 control word (rounding, precision and exception masks) without
    // waiting for pending floating-point exceptions.
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

// By instruction: the 32-bit build is not compiled for SSE, though every processor it runs on has it.
unsigned Mxcsr() {
    unsigned csr = 0;
    // stmxcsr stores the 32-bit SSE control and status register.
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    return csr;
}

std::optional<unsigned> Threads() {
    // A thread snapshot lists the threads of every process; the process id argument is ignored for
    // threads. The loop therefore counts only the threads that this process owns. A failed
    // snapshot gives no count, so that reading is never compared.
    UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    unsigned count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    }
    return count;
}

std::string Hex(unsigned value) {
    char text[16];
    // At least four hex digits, padded with zeros: an x87 control word of 0x27F prints as 0x027F,
    // and MXCSR 0x1F80 prints unchanged.
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace

CallerState CallerState::Take(bool countThreads) {
    CallerState state;
    state.m_directory = CurrentDirectory();
    state.m_impersonating = Impersonating();
    state.m_apartment = Apartment();
    state.m_x87Control = X87Control();
    // The exception flags are sticky results of arithmetic, not settings: only the control bits count.
    state.m_mxcsrControl = Mxcsr() & ~0x3Fu;
    // When countThreads is false, m_threads stays empty, and ChangesTo then skips the thread
    // comparison.
    if (countThreads) state.m_threads = Threads();
    return state;
}

std::vector<std::string> CallerState::ChangesTo(const CallerState& after) const {
    std::vector<std::string> changes;
    if (after.m_directory != m_directory) {
        changes.push_back("current directory " + ToUtf8(m_directory) + " -> " + ToUtf8(after.m_directory));
    }
    if (after.m_impersonating != m_impersonating) {
        // The wording follows the direction of the change: a token present only afterwards was
        // left by the call, and a token present only before was ended by it.
        changes.push_back(after.m_impersonating ? "thread token impersonating: the call left an impersonation token"
                                                : "thread token reverted: the call ended its caller's impersonation");
    }
    if (after.m_apartment != m_apartment) changes.push_back("COM " + m_apartment + " -> " + after.m_apartment);
    if (after.m_x87Control != m_x87Control) {
        changes.push_back("x87 control word " + Hex(m_x87Control) + " -> " + Hex(after.m_x87Control));
    }
    if (after.m_mxcsrControl != m_mxcsrControl) {
        changes.push_back("MXCSR " + Hex(m_mxcsrControl) + " -> " + Hex(after.m_mxcsrControl));
    }
    // A count that fell, because a thread ended during the call, is not reported. Nothing is
    // reported either when one of the two readings did not count.
    if (m_threads && after.m_threads && *after.m_threads > *m_threads) {
        changes.push_back("threads " + std::to_string(*m_threads) + " -> " + std::to_string(*after.m_threads) +
                          ": a thread it started still runs after it returned");
    }
    return changes;
}
