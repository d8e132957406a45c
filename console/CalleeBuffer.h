// A guarded buffer as one call hands it to the library, with the words a
// report uses for it.
#pragma once

#include "common/GuardPagedBuffer.h"

#include <string>

struct CalleeBuffer {
    const GuardPagedBuffer& buffer;
    const wchar_t* name;    // "错误文本缓冲区"
    std::wstring capacity;  // "1024 个字符"
};
