/*
 * Maps each way a call can end to its report word; only a crash carries its exception code, and a
 * value outside the enumeration falls through to "unknown".
 */
#include "CallOutcome.h"

#include "common/FaultText.h"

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
