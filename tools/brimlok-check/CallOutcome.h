// How one call in a child ended, as a value; rendered to text in one place.
#pragma once

#include <windows.h>

#include <string>

enum class CallEnd {
    Returned,
    NotCalled,  // not exported, skipped, or the checker could not make it
    NotLoaded,
    Hung,
    Crashed,  // `code` holds the exception code
    Ended,    // the process ended without a crash; `code` holds the exit code
};

struct CallOutcome {
    CallEnd end = CallEnd::NotCalled;
    DWORD code = 0;

    bool operator==(const CallOutcome&) const = default;
};

// "returned", "crashed 0xC0000005", "hung", ...: the table's and both reports' words.
std::wstring OutcomeText(const CallOutcome& outcome);
