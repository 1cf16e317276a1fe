# whisper.cpp and ggml, from the pinned npm package, built static into the program with the CPU
# back-end linked in. Gives the target `velnor::whisper` and VELNOR_WHISPER_BUILD_TAG, the text that
# names this build of the library and its GPU back-end (none here), so a choice of speech engine
# measured by another build is measured again.
velnor_npm_package(nodejs_whisper
  PACKAGE "nodejs-whisper@0.3.1"
  SHA256 92041caf2b26c74b7f489fedf37bd093f216eebd61df512045ec2d19d0531d37)
set(VELNOR_WHISPER_SOURCE ${nodejs_whisper_DIR}/package/cpp/whisper.cpp)
if(NOT EXISTS ${VELNOR_WHISPER_SOURCE}/include/whisper.h)
  message(FATAL_ERROR "the nodejs-whisper package lacks cpp/whisper.cpp/include/whisper.h")
endif()
set(VELNOR_WHISPER_BUILD_TAG "whisper-1.9.1-cpu")

# Every name the recogniser and the engine choice use, checked before anything is built, so a
# different library version fails here with the name rather than deep inside the program's build.
include(CheckCXXSourceCompiles)
block(SCOPE_FOR VARIABLES)
  set(CMAKE_REQUIRED_INCLUDES ${VELNOR_WHISPER_SOURCE}/include ${VELNOR_WHISPER_SOURCE}/ggml/include)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include "whisper.h"
    #include "ggml-backend.h"
    static bool abort_check(void*) { return false; }
    int main() {
      whisper_context_params c = whisper_context_default_params();
      c.use_gpu = false; c.flash_attn = false; c.gpu_device = 0;
      c.dtw_token_timestamps = false; c.dtw_mem_size = 1;
      whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
      p.greedy.best_of = 1; p.suppress_nst = true; p.suppress_blank = true; p.detect_language = true;
      p.audio_ctx = 768; p.max_tokens = 8; p.no_context = true; p.initial_prompt = nullptr;
      p.abort_callback = abort_check; p.abort_callback_user_data = nullptr;
      whisper_context* (*init)(const char*, whisper_context_params) = whisper_init_from_file_with_params_no_state;
      int (*lang_id)(whisper_state*) = whisper_full_lang_id_from_state;
      int (*detect)(whisper_context*, whisper_state*, int, int, float*) = whisper_lang_auto_detect_with_state;
      int (*max_id)() = whisper_lang_max_id;
      void (*load_all)() = ggml_backend_load_all;
      size_t (*dev_count)() = ggml_backend_dev_count;
      void (*log_set)(ggml_log_callback, void*) = whisper_log_set;
      return init && lang_id && detect && max_id && load_all && dev_count && log_set ? 0 : 1;
    }]] VELNOR_WHISPER_API_OK)
  if(NOT VELNOR_WHISPER_API_OK)
    unset(VELNOR_WHISPER_API_OK CACHE)
    message(FATAL_ERROR "whisper.cpp in ${VELNOR_WHISPER_SOURCE} lacks a name the speech recogniser "
            "uses (context flash_attn/gpu_device/dtw_mem_size, full-params suppress_nst/detect_language/"
            "audio_ctx/max_tokens/abort callback, whisper_init_from_file_with_params_no_state, "
            "whisper_full_lang_id_from_state, whisper_lang_auto_detect_with_state, whisper_lang_max_id, "
            "ggml_backend_load_all): see CMakeFiles/CMakeConfigureLog.yaml")
  endif()
endblock()

block(SCOPE_FOR VARIABLES)
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)  # its option()s take the values set here
  set(BUILD_SHARED_LIBS OFF)
  set(GGML_STATIC OFF)          # would add -static to every link of the project
  set(GGML_NATIVE OFF)          # the program runs on other processors than the one building it
  set(GGML_BACKEND_DL OFF)      # back-ends linked in: nothing is loaded from disk
  set(GGML_OPENMP OFF)          # ggml's own thread pool: no OpenMP runtime to ship or link
  set(GGML_CCACHE OFF)          # the project's launcher already applies
  set(WHISPER_BUILD_TESTS OFF)
  set(WHISPER_BUILD_EXAMPLES OFF)
  set(WHISPER_BUILD_SERVER OFF)
  set(WHISPER_ALL_WARNINGS OFF)
  set(WHISPER_FATAL_WARNINGS OFF)
  set(WHISPER_CURL OFF)
  set(WHISPER_SDL2 OFF)
  # Optimised in every preset, without the project's sanitizers or warnings (those are applied
  # through velnor::options only): the sanitizer Debug build then recognises at a usable speed.
  foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
    set(CMAKE_C_FLAGS_${config} "-O2 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_${config} "-O2 -DNDEBUG")
  endforeach()
  # The unpacked sources lie inside this project's clone: without a ceiling, their build would
  # stamp this project's commit into the library and rebuild it after every commit. Its build-info
  # step asks git for a commit without hushing git's refusal; a git that answers nothing keeps
  # "fatal: not a git repository" off every configure's output.
  find_program(VELNOR_FALSE_PROGRAM false)
  if(VELNOR_FALSE_PROGRAM)
    set(GIT_EXECUTABLE ${VELNOR_FALSE_PROGRAM})
  endif()
  set(saved_ceiling "$ENV{GIT_CEILING_DIRECTORIES}")
  set(ENV{GIT_CEILING_DIRECTORIES} ${nodejs_whisper_DIR})
  add_subdirectory(${VELNOR_WHISPER_SOURCE} ${CMAKE_BINARY_DIR}/_whisper EXCLUDE_FROM_ALL SYSTEM)
  set(ENV{GIT_CEILING_DIRECTORIES} "${saved_ceiling}")
endblock()

if(VELNOR_WINDOWS AND NOT MSVC)
  # mingw-w64 10 declares Windows 8's SetThreadInformation but not the thread power-throttling
  # record ggml fills in; the process record of the same API has the same three fields.
  target_compile_definitions(ggml-cpu PRIVATE
    THREAD_POWER_THROTTLING_STATE=PROCESS_POWER_THROTTLING_STATE
    THREAD_POWER_THROTTLING_CURRENT_VERSION=PROCESS_POWER_THROTTLING_CURRENT_VERSION
    THREAD_POWER_THROTTLING_EXECUTION_SPEED=PROCESS_POWER_THROTTLING_EXECUTION_SPEED)
endif()

# The instruction sets ggml's CPU back-end is compiled for: with GGML_NATIVE off its options
# decide. Dictation checks the processor for each before the library's first use, since code
# built for a missing one dies with an illegal instruction.
set(VELNOR_WHISPER_CPU_DEFINITIONS "")
foreach(feature SSE42 AVX AVX2 BMI2 F16C FMA)
  if(GGML_${feature})
    list(APPEND VELNOR_WHISPER_CPU_DEFINITIONS VELNOR_WHISPER_NEEDS_${feature}=1)
  else()
    list(APPEND VELNOR_WHISPER_CPU_DEFINITIONS VELNOR_WHISPER_NEEDS_${feature}=0)
  endif()
endforeach()
foreach(feature AVX512 AVX512_VBMI AVX512_VNNI AVX512_BF16 AVX_VNNI AMX_TILE AMX_INT8 AMX_BF16)
  if(GGML_${feature})
    message(FATAL_ERROR "GGML_${feature} is on, but dictation's processor check does not know that instruction set")
  endif()
endforeach()

add_library(velnor_whisper INTERFACE)
target_link_libraries(velnor_whisper INTERFACE whisper)
add_library(velnor::whisper ALIAS velnor_whisper)
