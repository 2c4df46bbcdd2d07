# What both Windows toolchain files share. The "-posix" compilers carry the
# thread model that std::thread and std::mutex need (winpthread); the
# runtime libraries are linked in statically, so that brevan.exe is one file
# that needs nothing but Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${BREVAN_MINGW_TRIPLET})
set(CMAKE_C_COMPILER ${BREVAN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BREVAN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BREVAN_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BREVAN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The W functions by default, and Windows 7 SP1 as the oldest
# system the program calls into.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601)
# gmtime_r and the other reentrant calls that mingw-w64 gives on request.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
