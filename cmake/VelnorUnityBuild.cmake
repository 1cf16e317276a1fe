# Sources that compile on their own, outside the unity batches (VELNOR_UNITY_BUILD), and why.
# Included at the end of the top-level CMakeLists, once every target exists. Paths are relative to
# the clone; the folder whose CMakeLists creates a file's target is the nearest one above it.
if(NOT VELNOR_UNITY_BUILD)
  return()
endif()

# velnor_unity_alone(REASON <why> SOURCES <file>...)
function(velnor_unity_alone)
  cmake_parse_arguments(ARG "" "REASON" "SOURCES" ${ARGN})
  if(NOT ARG_REASON)
    message(FATAL_ERROR "velnor_unity_alone: say why the sources cannot share a batch")
  endif()
  foreach(source ${ARG_SOURCES})
    set(path ${PROJECT_SOURCE_DIR}/${source})
    if(NOT EXISTS ${path})
      # Moved to another sub-folder: found by its name, which is unique in its top folder.
      string(REGEX MATCH "^[^/]+" top ${source})
      get_filename_component(name ${source} NAME)
      file(GLOB_RECURSE path ${PROJECT_SOURCE_DIR}/${top}/*/${name})
      list(LENGTH path found)
      if(NOT found EQUAL 1)
        message(WARNING "velnor_unity_alone: ${source} is not in the clone any more")
        continue()
      endif()
    endif()
    get_filename_component(dir ${path} DIRECTORY)
    while(NOT EXISTS ${dir}/CMakeLists.txt)
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    # Only folders this configuration adds (the fuzz lane adds no tests, Linux no src/windows).
    get_property(added DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY VELNOR_ADDED_DIRS)
    if(dir IN_LIST added)
      set_source_files_properties(${path} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Every folder added so far, for velnor_unity_alone.
function(_velnor_collect_dirs dir)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY VELNOR_ADDED_DIRS ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _velnor_collect_dirs(${sub})
  endforeach()
endfunction()
_velnor_collect_dirs(${PROJECT_SOURCE_DIR})

velnor_unity_alone(
  REASON "opens brindlepot::net::test (tests/net/noise/noise_test_util.h), which would hide the shared
          brindlepot::test fakes from the sources after it in a batch"
  SOURCES
    tests/net/identity/pairing_code_test.cpp
    tests/net/noise/noise_cipher_test.cpp
    tests/net/noise/noise_vector_test.cpp)
velnor_unity_alone(
  REASON "defines a file-local name (log target, name table, constant or test helper) that another
          source of its target defines too"
  SOURCES
    src/app/dictation/speech_recognizer.cpp
    src/app/http/http_client.cpp
    src/app/interface/pages/settings/settings_sections.cpp
    src/app/interface/test_control/test_control.cpp
    src/core/control/control_event.cpp
    src/core/settings/settings_file.cpp
    src/net/link/session_establishment.cpp
    src/net/link/session_reader.cpp
    src/net/link/supervisor.cpp
    src/net/noise/handshake_state.cpp
    tests/app/dictation/whisper/whisper_speech_test.cpp
    tests/app/engine/engine_local_input_test.cpp
    tests/app/engine/engine_pair_test.cpp
    tests/app/interface/app/desktop_app_logic_test.cpp
    tests/app/interface/dictation_window/dictation_window_test.cpp
    tests/app/interface/keyboard_editor/keyboard_editor_window_test.cpp
    tests/app/interface/state/connect_rule_test.cpp
    tests/app/interface/widgets/connection_card_test.cpp
    tests/app/interface/widgets/connection_status_test.cpp
    tests/app/pointer_output/playout_buffer_test.cpp
    tests/app/pointer_output/pointer_output_test.cpp
    tests/core/input/key_vocabulary_test.cpp
    tests/core/settings/settings_validation_test.cpp
    tests/core/wire/frame_codec_test.cpp
    tests/core/wire/frame_decode_test.cpp
    tests/core/wire/json_writer_test.cpp
    tests/core/wire/message_reader_test.cpp
    tests/net/identity/trust_verdict_test.cpp
    tests/net/link/noise_handshake_socket_test.cpp
    tests/net/link/peer_link_test.cpp
    tests/net/link/realtime_negotiation_test.cpp
    tests/net/link/session_establishment_test.cpp
    tests/net/link/session_stream_test.cpp
    tests/net/realtime/motion_channel_test.cpp
    tests/net/realtime/motion_realtime_factory_test.cpp
    tests/platform/text/preview_wrap_test.cpp
    tests/sockets/udp_test.cpp)
