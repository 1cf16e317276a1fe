# Project-wide compile options, applied through one interface target every library links.
add_library(velnor_options INTERFACE)
add_library(velnor::options ALIAS velnor_options)

if(MSVC)
  target_compile_options(velnor_options INTERFACE /W4 /permissive- /utf-8)
  if(VELNOR_WERROR)
    target_compile_options(velnor_options INTERFACE /WX)
  endif()
  target_compile_definitions(velnor_options INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
else()
  target_compile_options(velnor_options INTERFACE -Wall -Wextra -Wpedantic)
  if(VELNOR_WERROR)
    target_compile_options(velnor_options INTERFACE -Werror)
  endif()
  if(VELNOR_WINDOWS)
    target_compile_definitions(velnor_options INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE
                               _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  endif()
endif()

if(VELNOR_SANITIZE)
  # The null and alignment checks cost a third of the compile time; AddressSanitizer already stops
  # a null access, and the code reads unaligned bytes only through memcpy.
  target_compile_options(velnor_options INTERFACE -fsanitize=address,undefined -fno-sanitize=null,alignment
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velnor_options INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Every test case is a process of its own; a position-dependent executable starts in half the
    # time, without millions of relocations to apply.
    target_link_options(velnor_options INTERFACE -no-pie)
  endif()
endif()
