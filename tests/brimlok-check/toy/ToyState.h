// What the toy library remembers in its process: the faults it was told to
// make (BRIMLOK_TOY_FAULT, comma-separated), whether the area was created,
// and how often each file call was made.
#pragma once

#include <set>
#include <string>
#include <string_view>

class ToyState {
public:
    static ToyState& Instance();

    bool Has(std::string_view fault) const { return m_faults.count(std::string(fault)) != 0; }

    bool areaCreated = false;
    bool encrypted = false;  // Brimlok_EncFile was called in this process
    unsigned encryptCalls = 0;

private:
    ToyState();

    std::set<std::string> m_faults;
};
