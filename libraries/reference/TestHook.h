// Named steps inside a call where a test build can hold the call, so a test
// makes one interleaving of two calls happen for certain. In the library that
// ships this does nothing; the test build (TestHookEvents.cpp) waits there on
// named events given by the environment variable BRIMLOK_TEST_HOLD.
#pragma once

namespace reflib {

class TestHook {
public:
    // "<step>|<event base>": at <step>, set "<event base>.reached", then wait for "<event base>.go".
    // Steps: "listed" (the file is in the index), "opened" (an encrypt has the file open),
    // "before-rename" (the result is complete and flushed), "before-unlist" (a decrypt's
    // result has replaced the file), "file-busy" (another call holds the file).
    static constexpr wchar_t kVariable[] = L"BRIMLOK_TEST_HOLD";

    static void At(const wchar_t* step);
};

}  // namespace reflib
