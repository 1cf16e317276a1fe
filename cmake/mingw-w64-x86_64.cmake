set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)   # keeps the host's /usr/include (and its gtest) out
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -static: no DLLs to copy next to the test programs. In C++23 mode g++ 12 emits an inline
# std::type_info::operator== that the static libstdc++ also defines (GCC bug 110572).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--allow-multiple-definition")
# Plain Wine, for programs a script drives itself (reading their output as it comes, stopping them).
set(VELNOR_WINE_COMMAND "env;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;wine")
# Test programs go through a wrapper that starts again a process Wine failed to start at all.
set(CMAKE_CROSSCOMPILING_EMULATOR "bash;${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh")
