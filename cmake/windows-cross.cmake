# What every toolchain file of ours shares: Windows programs built on Debian
# against the mingw-w64 tree of WINDOWS_CROSS_TRIPLE, with its windres.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_RC_COMPILER ${WINDOWS_CROSS_TRIPLE}-windres)
# The resource scripts are UTF-8 (Chinese texts); each also says so itself.
set(CMAKE_RC_FLAGS_INIT "-c 65001")
set(CMAKE_FIND_ROOT_PATH /usr/${WINDOWS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
