// Brimlok.dll loaded by the tests, its entry points typed from their declarations.
#pragma once

#include "common/ProcAddress.h"
#include "common/UniqueHandle.h"
#include "library/Brimlok.h"

#include <stdexcept>
#include <string>

#define REFERENCE_ENTRY_POINT(dll, function) (dll).Find<decltype(&function)>(#function)

namespace reftest {

class ReferenceDll {
public:
    ReferenceDll();

    template <class Function>
    Function Find(const char* name) const {
        FARPROC found = GetProcAddress(m_module.get(), name);
        if (found == nullptr) throw std::runtime_error(std::string("missing entry point ") + name);
        return AsFunction<Function>(found);
    }

private:
    UniqueModule m_module;
};

}  // namespace reftest
