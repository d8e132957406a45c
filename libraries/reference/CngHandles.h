// Owners for CNG handles: the close functions take a flags argument, so each
// gets a one-argument release function for UniqueHandle.
#pragma once

#include "common/UniqueHandle.h"

#include <bcrypt.h>

namespace reflib {

inline void CloseAlgorithm(BCRYPT_ALG_HANDLE handle) { BCryptCloseAlgorithmProvider(handle, 0); }
inline void DestroyKey(BCRYPT_KEY_HANDLE handle) { BCryptDestroyKey(handle); }
inline void DestroyHash(BCRYPT_HASH_HANDLE handle) { BCryptDestroyHash(handle); }

using UniqueAlgorithm = UniqueHandle<BCRYPT_ALG_HANDLE, &CloseAlgorithm>;
using UniqueKey = UniqueHandle<BCRYPT_KEY_HANDLE, &DestroyKey>;
using UniqueHash = UniqueHandle<BCRYPT_HASH_HANDLE, &DestroyHash>;

}  // namespace reflib
