// The reference helper started as a child process. A busy machine may refuse a
// process start for a moment, so starting is retried until a deadline.
#pragma once

#include "common/UniqueHandle.h"

#include <string>

namespace reftest {

class HelperProcess {
public:
    static constexpr unsigned kStartDeadlineMilliseconds = 30000;

    // Starts "reference-helper <arguments>"; an empty handle when it never started.
    static UniqueKernelHandle Start(const std::wstring& arguments);
    // Starts it and waits for its exit code; -1 when it did not start or did not end in time.
    static long Run(const std::wstring& arguments, unsigned timeoutMilliseconds);
    static std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }
};

}  // namespace reftest
