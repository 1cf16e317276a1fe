# Every compile goes through ccache when it is installed, set up so that a fresh clone in another
# folder (CI's) hits what a developer's builds of the same sources left in the cache: paths under
# the clone are hashed relative to it, and debug info names the clone as ".".
option(VELNOR_CCACHE "Compile through ccache when it is installed" ON)
if(NOT VELNOR_CCACHE OR MSVC)
  return()
endif()
find_program(VELNOR_CCACHE_PROGRAM ccache)
if(NOT VELNOR_CCACHE_PROGRAM)
  return()
endif()
# Four lanes (plain, sanitizers, Windows, fuzz) of about 1.5 GB each, with room for a few revisions.
set(VELNOR_CCACHE_SIZE "12G" CACHE STRING "ccache's size limit")
# The clone's root, also from the Windows lane's host-tools sub-build.
get_filename_component(_velnor_clone ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(VELNOR_COMPILER_LAUNCHER
  env CCACHE_BASEDIR=${_velnor_clone} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${VELNOR_CCACHE_SIZE}
      ${VELNOR_CCACHE_PROGRAM})
set(CMAKE_C_COMPILER_LAUNCHER ${VELNOR_COMPILER_LAUNCHER})
set(CMAKE_CXX_COMPILER_LAUNCHER ${VELNOR_COMPILER_LAUNCHER})
add_compile_options(-ffile-prefix-map=${_velnor_clone}=.)
