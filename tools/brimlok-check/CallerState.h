// What a call into the library could leave changed in its caller: the current
// directory, the thread's impersonation token, its COM initialisation, the
// floating-point control words, the threads of the process. Taken before and
// after a call in the child; each difference is one line of the report.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CallerState {
public:
    // Counting threads asks the system for a list of all of them (milliseconds
    // under Wine), so calls made by the hundred leave it out.
    static CallerState Take(bool countThreads);

    // "current directory C:\a -> C:\windows", one per thing that changed; UTF-8.
    std::vector<std::string> ChangesTo(const CallerState& after) const;

private:
    std::wstring m_directory;
    bool m_impersonating = false;
    std::string m_apartment;
    unsigned m_x87Control = 0;
    unsigned m_mxcsrControl = 0;
    std::optional<unsigned> m_threads;
};
