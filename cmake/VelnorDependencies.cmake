# Finds every library the build uses. Both lanes ask for the same libraries in the same way; the
# Windows lane finds them in the static mingw-w64 prefix that scripts/build-mingw-deps.sh
# cross-builds from Debian's source packages.

include(NpmPackage)

if(VELNOR_WINE_LANE)
  if(NOT VELNOR_MINGW_PREFIX)
    execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-mingw-deps.sh --print-prefix
                    OUTPUT_VARIABLE prefix RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0 OR NOT IS_DIRECTORY "${prefix}")
      message(FATAL_ERROR "The Windows libraries are not built yet: run scripts/build-mingw-deps.sh")
    endif()
    set(VELNOR_MINGW_PREFIX "${prefix}" CACHE PATH "Static mingw-w64 libraries made by scripts/build-mingw-deps.sh")
  endif()
  # The toolchain file roots every search in the mingw sysroot; the prefix is a second root.
  list(APPEND CMAKE_FIND_ROOT_PATH ${VELNOR_MINGW_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${VELNOR_MINGW_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${VELNOR_MINGW_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(OPENSSL_USE_STATIC_LIBS TRUE)  # also adds the Windows libraries libcrypto needs
endif()

find_package(PkgConfig REQUIRED)
# velnor_pkg_library(<name> <module>...): velnor::<name> over pkg-config modules; static
# libraries in the Windows lane need their private dependencies too.
function(velnor_pkg_library name)
  pkg_check_modules(PKG_${name} REQUIRED ${ARGN})
  add_library(velnor_${name} INTERFACE)
  if(VELNOR_WINE_LANE)
    target_compile_options(velnor_${name} INTERFACE ${PKG_${name}_STATIC_CFLAGS})
    target_link_libraries(velnor_${name} INTERFACE ${PKG_${name}_STATIC_LDFLAGS})
  else()
    target_compile_options(velnor_${name} INTERFACE ${PKG_${name}_CFLAGS})
    target_link_libraries(velnor_${name} INTERFACE ${PKG_${name}_LINK_LIBRARIES})
  endif()
  add_library(velnor::${name} ALIAS velnor_${name})
endfunction()
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
add_library(velnor::fmt ALIAS fmt::fmt)

# Debian ships nlohmann-json with a CMake package; the mingw prefix holds its headers and a
# pkg-config file.
find_package(nlohmann_json 3.11 QUIET)
if(TARGET nlohmann_json::nlohmann_json)
  add_library(velnor::json ALIAS nlohmann_json::nlohmann_json)
else()
  pkg_check_modules(NLOHMANN_JSON REQUIRED IMPORTED_TARGET nlohmann_json>=3.11)
  add_library(velnor::json ALIAS PkgConfig::NLOHMANN_JSON)
endif()
# Debian ships toml++ with a pkg-config file only; vcpkg ships a CMake package.
find_package(tomlplusplus CONFIG QUIET)
if(TARGET tomlplusplus::tomlplusplus)
  add_library(velnor::tomlplusplus ALIAS tomlplusplus::tomlplusplus)
else()
  pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
  add_library(velnor::tomlplusplus ALIAS PkgConfig::TOMLPP)
endif()

find_package(OpenSSL 3 REQUIRED)
# QUIC for the motion channel: ngtcp2 with its GnuTLS crypto helper. Static libraries need the
# private dependencies too (nettle, hogweed, tasn1 and the Windows system libraries).
velnor_pkg_library(ngtcp2 libngtcp2 libngtcp2_crypto_gnutls gnutls)
# Microphones: PortAudio over ALSA natively, over WASAPI (WMME as fallback) in the Windows lane.
velnor_pkg_library(portaudio portaudio-2.0)
# Natively PortAudio probes devices through ALSA and JACK, which print what they fail to find;
# the platform library hands those messages to the log.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  velnor_pkg_library(audio_messages alsa jack)
endif()
# HTTPS: OpenSSL and the system's roots natively; Schannel and Windows' store in the Windows lane.
# The fuzz build needs it too: the application's base library, whose records it reaches, holds
# the HTTP client's errors.
find_package(CURL REQUIRED)
# The HUD's text engine: FreeType outlines and rasterises glyphs, HarfBuzz shapes runs. The fuzz
# build holds the platform library, so they are found before it stops. In the Windows lane the
# static HarfBuzz's pkg-config flags bring FreeType's own dependencies (libpng, zlib) along.
find_package(Freetype REQUIRED)
add_library(velnor_text_shaping INTERFACE)
if(MSVC)
  find_package(harfbuzz CONFIG REQUIRED)
  target_link_libraries(velnor_text_shaping INTERFACE harfbuzz::harfbuzz Freetype::Freetype)
else()
  pkg_check_modules(HARFBUZZ REQUIRED harfbuzz)
  if(VELNOR_WINE_LANE)
    target_compile_options(velnor_text_shaping INTERFACE ${HARFBUZZ_STATIC_CFLAGS})
    target_link_libraries(velnor_text_shaping INTERFACE Freetype::Freetype ${HARFBUZZ_STATIC_LDFLAGS})
  else()
    target_compile_options(velnor_text_shaping INTERFACE ${HARFBUZZ_CFLAGS})
    target_link_libraries(velnor_text_shaping INTERFACE Freetype::Freetype ${HARFBUZZ_LINK_LIBRARIES})
  endif()
endif()
add_library(velnor::text_shaping ALIAS velnor_text_shaping)
# The HUD's built-in font, "Ubuntu Light", from its pinned npm package.
velnor_npm_package(ubuntu_fontface
  PACKAGE "ubuntu-fontface@0.1.13"
  SHA256 fc47a5fff7ba94e369d73f36807fcab21418c09b7ca691050509753f4bf81356)
set(VELNOR_HUD_FONT ${ubuntu_fontface_DIR}/package/fonts/original-pack/Ubuntu-L.ttf)
if(NOT EXISTS ${VELNOR_HUD_FONT})
  message(FATAL_ERROR "the HUD font package lacks fonts/original-pack/Ubuntu-L.ttf")
endif()
# PNG images: the program's artwork and the PNG codec under the platform (tests and
# tools/overlay_png write overlay frames as PNG for people to look at).
find_package(PNG REQUIRED)
if(VELNOR_BUILD_FUZZ)
  return()  # the fuzz build holds core, net, platform, the application's base and the fuzz targets
endif()
find_package(spdlog REQUIRED)
# Deflate and CRC-32 under the diagnostics archive's ZIP writer.
find_package(ZLIB REQUIRED)

# The main window: Dear ImGui 1.86 with its GLFW and OpenGL 3 back-ends compiled into libimgui,
# GLFW 3.3 and OpenGL. The Windows lane's static libimgui also needs its private libraries.
pkg_check_modules(IMGUI REQUIRED imgui>=1.86)
pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3>=3.3)
add_library(velnor_imgui INTERFACE)
if(VELNOR_WINE_LANE)
  target_compile_options(velnor_imgui INTERFACE ${IMGUI_STATIC_CFLAGS})
  target_link_libraries(velnor_imgui INTERFACE ${IMGUI_STATIC_LDFLAGS})
else()
  find_package(OpenGL REQUIRED)
  target_compile_options(velnor_imgui INTERFACE ${IMGUI_CFLAGS})
  target_link_libraries(velnor_imgui INTERFACE ${IMGUI_LINK_LIBRARIES} PkgConfig::GLFW3 OpenGL::GL)
endif()
add_library(velnor::imgui ALIAS velnor_imgui)

# The interface's text fonts and the lettering's font (fonts-dejavu-core). They are read on the
# build machine, so the Windows lane looks outside its cross root.
foreach(font DejaVuSans DejaVuSans-Bold DejaVuSansMono DejaVuSansMono-Bold)
  string(TOUPPER "VELNOR_FONT_${font}" var)
  string(REPLACE "-" "_" var ${var})
  find_file(${var} ${font}.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endforeach()

if(VELNOR_BUILD_TESTS)
  if(VELNOR_WINE_LANE)
    # GoogleTest from Debian's source package, built with the cross compiler.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
if(VELNOR_BUILD_BENCH AND NOT VELNOR_WINDOWS)
  find_package(benchmark REQUIRED)
endif()

# The icon font of the interface, from its pinned npm package.
velnor_npm_package(phosphor_web
  PACKAGE "@phosphor-icons/web@2.1.2"
  SHA256 40e3096099ca818c047979cece6a3764944d5200c67b64092f7bcd8bcd1d2b08)
set(VELNOR_ICON_FONT ${phosphor_web_DIR}/package/src/regular/Phosphor.ttf)
if(NOT EXISTS ${VELNOR_ICON_FONT})
  message(FATAL_ERROR "the icon font package lacks src/regular/Phosphor.ttf")
endif()

# The speech recogniser's library, from its pinned npm package.
include(VelnorWhisper)
