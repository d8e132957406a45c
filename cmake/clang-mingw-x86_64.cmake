# Cross-compiles 64-bit Windows programs on Debian with clang, against the
# mingw-w64 headers and libraries and GCC's C++ library (posix threads): the
# second compiler every change is built with, and the one clang-cl is made of.
set(WINDOWS_CROSS_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-cross.cmake)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESSAVO_GCC_LIBRARIES /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${WINDOWS_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${WINDOWS_CROSS_TRIPLE})
# GCC's C++ library and its target folder: clang does not find them by itself.
set(CMAKE_CXX_FLAGS_INIT
  "-isystem ${TESSAVO_GCC_LIBRARIES}/include/c++ -isystem ${TESSAVO_GCC_LIBRARIES}/include/c++/x86_64-w64-mingw32")
# GNU ld from the mingw packages, with GCC's libraries. -pthread makes the
# driver put winpthread after the C++ library, which needs it (a -lpthread of
# our own would come before it and leave its symbols undefined).
set(TESSAVO_CLANG_LINK "-fuse-ld=bfd -L${TESSAVO_GCC_LIBRARIES} -static -pthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${TESSAVO_CLANG_LINK}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${TESSAVO_CLANG_LINK}")
# Wine, refusing to run outside a test run's own prefix (see wine-test).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-test)
