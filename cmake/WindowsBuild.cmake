# The Windows build's third-party libraries, in the targets the Linux build
# gets from pkg-config (PkgConfig::SQLITE3, PkgConfig::ZLIB), so that every
# folder links them by the same name.
#
# SQLite is compiled in from Debian's source package of the version the
# Linux build links (scripts/windows-sqlite unpacks it), with the compile
# options of Debian's library; zlib is mingw-w64's static library, so that
# brevan.exe needs no zlib1.dll.
set(BREVAN_SQLITE_SOURCE_DIR "" CACHE PATH "Folder holding sqlite3.c, sqlite3.h and debian-options (scripts/windows-sqlite)")
if(NOT EXISTS "${BREVAN_SQLITE_SOURCE_DIR}/sqlite3.c")
  message(FATAL_ERROR "BREVAN_SQLITE_SOURCE_DIR must name the folder that scripts/windows-sqlite made")
endif()
file(STRINGS "${BREVAN_SQLITE_SOURCE_DIR}/debian-options" brevan_sqlite_options)
list(TRANSFORM brevan_sqlite_options REPLACE "^-D" "")
add_library(brevan_sqlite3 STATIC "${BREVAN_SQLITE_SOURCE_DIR}/sqlite3.c")
target_include_directories(brevan_sqlite3 SYSTEM PUBLIC "${BREVAN_SQLITE_SOURCE_DIR}")
target_compile_definitions(brevan_sqlite3 PRIVATE ${brevan_sqlite_options})
# Debian's library is built with -O2 whatever the program's build type.
target_compile_options(brevan_sqlite3 PRIVATE -O2 -fno-strict-aliasing -w)
add_library(PkgConfig::SQLITE3 ALIAS brevan_sqlite3)

find_library(BREVAN_ZLIB_STATIC NAMES libz.a REQUIRED)
find_path(BREVAN_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
add_library(PkgConfig::ZLIB INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::ZLIB PROPERTIES
  INTERFACE_LINK_LIBRARIES "${BREVAN_ZLIB_STATIC}"
  INTERFACE_INCLUDE_DIRECTORIES "${BREVAN_ZLIB_INCLUDE_DIR}"
  # The 64-bit offsets of crc32_combine64, as on Linux.
  INTERFACE_COMPILE_DEFINITIONS "_LARGEFILE64_SOURCE=1;_LFS64_LARGEFILE=1")

# The Firebird client is the shop's own fbclient.dll, loaded at run time;
# only its header is needed here. Firebird's ibase.h serves both systems.
find_file(BREVAN_IBASE_HEADER ibase.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(brevan_fb_include "${CMAKE_BINARY_DIR}/firebird-include")
configure_file("${BREVAN_IBASE_HEADER}" "${brevan_fb_include}/ibase.h" COPYONLY)
set(FBCLIENT_INCLUDE_DIR "${brevan_fb_include}" CACHE PATH "Folder of ibase.h" FORCE)
set(FBCLIENT_LIBRARY "" CACHE STRING "The Firebird client is loaded at run time on Windows" FORCE)
