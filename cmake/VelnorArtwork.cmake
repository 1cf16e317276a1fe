# velnor_artwork_tool(<var> <tool>): sets <var> to the command that runs an artwork tool and
# <var>_DEPENDS to what a custom command running it must wait for.
# The tools always run on the build machine: natively they are targets of this build; the
# Windows lane (a cross build) builds them with the host compiler in a sub-build of tools/host,
# so both lanes embed the same artwork.
if(VELNOR_WINE_LANE)
  include(ExternalProject)
  include(${PROJECT_SOURCE_DIR}/tools/artwork_tools.cmake)
  set(VELNOR_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
  set(byproducts)
  foreach(tool ${VELNOR_ARTWORK_TOOLS})
    list(APPEND byproducts ${VELNOR_HOST_TOOLS_DIR}/${tool}/${tool})
  endforeach()
  ExternalProject_Add(velnor_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/host
    BINARY_DIR ${VELNOR_HOST_TOOLS_DIR}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++
               -DVELNOR_WERROR=${VELNOR_WERROR}
    BUILD_ALWAYS ON  # the sub-build itself knows what changed
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${byproducts})
endif()

function(velnor_artwork_tool var tool)
  if(VELNOR_WINE_LANE)
    set(${var} ${VELNOR_HOST_TOOLS_DIR}/${tool}/${tool} PARENT_SCOPE)
    set(${var}_DEPENDS velnor_host_tools PARENT_SCOPE)
  else()
    set(${var} $<TARGET_FILE:${tool}> PARENT_SCOPE)
    set(${var}_DEPENDS ${tool} PARENT_SCOPE)
  endif()
endfunction()
