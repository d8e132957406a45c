// The Chinese failure texts the entry points hand back.
#pragma once

#include "AreaError.h"

#include <string>

namespace reflib {

class FailureText {
public:
    // "<operation>失败：<what and which path>。系统信息：<system message>（错误 N）"
    static std::wstring Compose(const wchar_t* operation, const AreaError& error);

private:
    static std::wstring Body(const AreaError& error);
};

}  // namespace reflib
