include(GoogleTest)

# velnor_test_suite(<name> SOURCES ... LIBS ... LABELS ... [SERIAL] [PROPERTIES <CTest properties>...])
# One GoogleTest executable; CTest learns its cases by listing them. In the Wine lane the listing
# and the cases run under Wine (the toolchain's emulator), one display, so SERIAL suites that move
# the cursor or use the clipboard take a lock.
function(velnor_test_suite name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velnor_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(props LABELS "${ARG_LABELS}" TIMEOUT 120 ${ARG_PROPERTIES})
  if(ARG_SERIAL)
    list(APPEND props RESOURCE_LOCK x11_input)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
