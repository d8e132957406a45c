#include "CallOutcome.h"

#include <cstdio>

std::wstring HexCode(DWORD code) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(code));
    return text;
}

std::wstring OutcomeText(const CallOutcome& outcome) {
    switch (outcome.end) {
        case CallEnd::Returned:
            return L"returned";
        case CallEnd::NotCalled:
            return L"not called";
        case CallEnd::NotLoaded:
            return L"not loaded";
        case CallEnd::Hung:
            return L"hung";
        case CallEnd::Crashed:
            return L"crashed " + HexCode(outcome.code);
        case CallEnd::Ended:
            return L"ended";
    }
    return L"unknown";
}
