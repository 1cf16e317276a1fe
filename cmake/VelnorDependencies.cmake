# Finds every library the build uses. Header-only libraries reach the mingw compiler through a
# staging folder of links to exactly their folders, never the host's whole /usr/include.

include(NpmPackage)

if(VELNOR_WINE_LANE)
  set(VELNOR_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/staged-include)
  file(MAKE_DIRECTORY ${VELNOR_STAGED_INCLUDE})
  foreach(dir fmt toml++ nlohmann)
    if(NOT EXISTS ${VELNOR_STAGED_INCLUDE}/${dir})
      file(CREATE_LINK /usr/include/${dir} ${VELNOR_STAGED_INCLUDE}/${dir} SYMBOLIC)
    endif()
  endforeach()
  add_library(velnor_header_only INTERFACE)
  target_include_directories(velnor_header_only SYSTEM INTERFACE ${VELNOR_STAGED_INCLUDE})
  target_compile_definitions(velnor_header_only INTERFACE FMT_HEADER_ONLY)
  add_library(velnor::fmt ALIAS velnor_header_only)
  add_library(velnor::tomlplusplus ALIAS velnor_header_only)
  add_library(velnor::json ALIAS velnor_header_only)

  # GoogleTest from Debian's source package, built with the cross compiler.
  if(VELNOR_BUILD_TESTS)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)  # defines GTest::gtest, GTest::gmock, …
  endif()
  return()
endif()

find_package(PkgConfig)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
add_library(velnor::fmt ALIAS fmt::fmt)
add_library(velnor::json ALIAS nlohmann_json::nlohmann_json)
# Debian ships toml++ with a pkg-config file only; vcpkg ships a CMake package.
find_package(tomlplusplus CONFIG QUIET)
if(TARGET tomlplusplus::tomlplusplus)
  add_library(velnor::tomlplusplus ALIAS tomlplusplus::tomlplusplus)
else()
  pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
  add_library(velnor::tomlplusplus ALIAS PkgConfig::TOMLPP)
endif()

find_package(OpenSSL 3 REQUIRED)
# QUIC for the motion channel: ngtcp2 with its GnuTLS crypto helper (Debian packages).
pkg_check_modules(NGTCP2 REQUIRED IMPORTED_TARGET libngtcp2 libngtcp2_crypto_gnutls gnutls)
if(VELNOR_BUILD_FUZZ)
  return()  # the fuzz build holds only core, net and the fuzz targets
endif()
find_package(spdlog REQUIRED)

if(VELNOR_BUILD_TESTS)
  find_package(GTest REQUIRED)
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
