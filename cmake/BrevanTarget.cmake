# Common compile settings for every target of our own.
function(brevan_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(BREVAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(BREVAN_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  elseif(BREVAN_SANITIZE)
    # Undefined behaviour ends the program, so that it fails its test. The
    # sanitizers' checks make GCC see uninitialised values that are not
    # there (in std::regex and std::function), so that warning is off here.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Embeds a product version into an executable, the way a version resource
# sits in a Windows program file: GetFileVersionInfoA reads it back from the
# ELF section ".brevan_version" on Linux, and from the real VERSIONINFO
# resource on Windows.
function(brevan_embed_version target major minor patch build)
  if(WIN32)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    file(WRITE "${out}.in"
"// generated: product version of ${target}
#include <winver.h>
1 VERSIONINFO
FILEVERSION ${major},${minor},${patch},${build}
PRODUCTVERSION ${major},${minor},${patch},${build}
FILEFLAGSMASK 0x3F
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE 0
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"041904B0\"
    BEGIN
      VALUE \"ProductName\", \"Brevan\"
      VALUE \"FileDescription\", \"Brevan\"
      VALUE \"ProductVersion\", \"${major}.${minor}.${patch}.${build}\"
      VALUE \"FileVersion\", \"${major}.${minor}.${patch}.${build}\"
      VALUE \"OriginalFilename\", \"${target}.exe\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x419, 1200
  END
END
")
    configure_file("${out}.in" "${out}" COPYONLY)
    target_sources(${target} PRIVATE "${out}")
    return()
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.c")
  file(WRITE "${out}.in"
"/* generated: product version of ${target} */
#include <stdint.h>
struct brevan_fixed_file_info { uint32_t v[13]; };
__attribute__((used, section(\".brevan_version\")))
const struct brevan_fixed_file_info brevan_version_resource = {{
  0xFEEF04BDu, 0x00010000u,
  (${major}u << 16) | ${minor}u, (${patch}u << 16) | ${build}u,
  (${major}u << 16) | ${minor}u, (${patch}u << 16) | ${build}u,
  0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u }};
")
  configure_file("${out}.in" "${out}" COPYONLY)
  target_sources(${target} PRIVATE "${out}")
endfunction()
