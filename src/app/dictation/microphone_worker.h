#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/base/app_error.h"
#include "app/dictation/microphone_capture.h"
#include "core/base/channel.h"
#include "core/base/named_thread.h"
#include "core/base/thread_spawner.h"
#include "platform/audio_backend.h"

// The dictation service's own thread for the audio system. Listing the microphones restarts the
// audio library (a tenth of a second to half a second where there is no sound card), and opening
// or closing a stream waits for the device; the runtime thread forwards the user's pointer and
// keys in the meantime, so it hands these jobs here and takes their outcomes on a later pass,
// never waiting for one.
namespace brindlepot::app {

inline constexpr std::string_view kMicrophoneWorkerThreadName = "velnor-dictation-audio";
inline constexpr std::string_view kMicrophoneWorkerGoneText = "the microphone thread is not running";

// The jobs, done one at a time in the order they were posted.
struct ListMicrophones {};
struct OpenMicrophone {
  std::uint64_t session = 0;
  std::string name;
};
struct FinishRecording {
  std::uint64_t session = 0;
  MicrophoneCapture capture;
};
// Stops a recording whose audio nobody wants.
struct DropRecording {
  MicrophoneCapture capture;
};
using MicrophoneJob = std::variant<ListMicrophones, OpenMicrophone, FinishRecording, DropRecording>;

struct MicrophonesListed {
  std::vector<std::string> names;
};
struct MicrophoneOpened {
  std::uint64_t session = 0;
  std::expected<MicrophoneCapture, AppError> capture;
};
// The whole recording at 16 kHz.
struct RecordingFinished {
  std::uint64_t session = 0;
  std::expected<std::vector<float>, AppError> samples;
};
using MicrophoneOutcome = std::variant<MicrophonesListed, MicrophoneOpened, RecordingFinished>;

// One job as the worker thread does it; a dropped recording has no outcome. `spawn` starts the
// recording's own microphone thread.
std::optional<MicrophoneOutcome> do_microphone_job(const std::shared_ptr<platform::AudioBackend>& backend,
                                                   MicrophoneJob job, const core::ThreadSpawner& spawn);

// The service's handle on the worker thread.
class MicrophoneWorker {
 public:
  // Starts `velnor-dictation-audio` over `backend`; its recordings' threads come from `spawn` too.
  // When the thread cannot be started the refusal is logged and the handle still returned: every
  // post then fails.
  static MicrophoneWorker start(std::shared_ptr<platform::AudioBackend> backend, core::ThreadSpawner spawn);
  // A handle over channels whose far ends whoever does the jobs holds.
  MicrophoneWorker(core::Sender<MicrophoneJob> jobs, core::Receiver<MicrophoneOutcome> outcomes);

  // False when the thread is gone; the job is dropped then (a recording in it stops here).
  bool post(MicrophoneJob job);
  // An outcome, when one is waiting.
  std::optional<MicrophoneOutcome> try_take();

 private:
  // Declared first so that it is joined last, once the job sender is closed and the thread has
  // done what was queued (recordings in queued jobs stop on the thread, not on the caller's).
  std::optional<core::NamedThread> thread_;
  core::Sender<MicrophoneJob> jobs_;
  core::Receiver<MicrophoneOutcome> outcomes_;
};

}  // namespace brindlepot::app
