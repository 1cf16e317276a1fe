# cmake -DVELNOR_CMAKE_DIR=<cmake/> -DWORK_DIR=<scratch> -P deployment_test.cmake
# Configures a tiny project three ways and checks that a release build refuses a missing
# deployment value while every other build gets its value or the test default.
set(project_dir "${CMAKE_CURRENT_LIST_DIR}/deployment_project")
file(REMOVE_RECURSE "${WORK_DIR}")

# `header_text`: what the header must hold, or for a failure the message that must name the value.
function(configure_probe build expect_success header_text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${project_dir}" -B "${WORK_DIR}/${build}" -G Ninja
                          "-DVELNOR_CMAKE_DIR=${VELNOR_CMAKE_DIR}" ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "${build}: configure failed:\n${output}")
  endif()
  if(NOT expect_success)
    if(result EQUAL 0)
      message(FATAL_ERROR "${build}: configure succeeded without the deployment value")
    endif()
    if(NOT output MATCHES "${header_text} must be set for a release build")
      message(FATAL_ERROR "${build}: failed for another reason:\n${output}")
    endif()
    return()
  endif()
  file(READ "${WORK_DIR}/${build}/generated/core/deployment.h" header)
  string(FIND "${header}" "${header_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${build}: header lacks `${header_text}`:\n${header}")
  endif()
endfunction()

configure_probe(test_build TRUE [[inline constexpr std::string_view kProbeHost = "probe.test";]])
configure_probe(release_without_value FALSE "VELNOR_PROBE_HOST" -DVELNOR_RELEASE=ON)
configure_probe(release_with_value TRUE [[inline constexpr std::string_view kProbeHost = "updates.example\"q";]]
                -DVELNOR_RELEASE=ON [[-DVELNOR_PROBE_HOST=updates.example"q]])
# The program's own list: a release without the update host names it, whatever else is given.
set(key "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff")
configure_probe(program_release_without_update_host FALSE "VELNOR_UPDATE_HOST" -DVELNOR_PROBE_PROGRAM_VALUES=ON
                -DVELNOR_RELEASE=ON -DVELNOR_UPDATE_SIGNING_KEY=${key})
configure_probe(program_test_build TRUE [[inline constexpr std::string_view kUpdateHost = "";]]
                -DVELNOR_PROBE_PROGRAM_VALUES=ON)
file(REMOVE_RECURSE "${WORK_DIR}")
