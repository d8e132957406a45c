// Every call into the library goes through here: the buffers it is handed
// lie against inaccessible pages, an exception that leaves the library is
// caught around that one call, and the user is told exactly what happened.
#pragma once

#include "CalleeBuffer.h"
#include "GuardedCall.h"

#include <initializer_list>
#include <string>

class LibraryCallGuard {
public:
    // Runs the call; true when the library returned normally. False when it
    // did not, or wrote before a buffer's start: the user has then been told
    // in a framework box, and what the buffers hold is no outcome.
    template <class Call>
    bool Run(const char* entryPoint, std::initializer_list<CalleeBuffer> buffers, Call call) {
        CalleeFault fault;
        bool returned = CallGuarded(&Invoke<Call>, &call, fault);
        return Check(entryPoint, buffers, returned ? nullptr : &fault);
    }

private:
    template <class Call>
    static void Invoke(void* call) {
        (*static_cast<Call*>(call))();
    }

    bool Check(const char* entryPoint, std::initializer_list<CalleeBuffer> buffers, const CalleeFault* fault);
    static std::wstring Describe(const char* entryPoint, std::initializer_list<CalleeBuffer> buffers,
                                 const CalleeFault& fault, bool guardRestored);
};
