#include "app/dictation/microphone_worker.h"

#include <utility>

#include "core/base/log.h"
#include "core/base/overloaded.h"

namespace brindlepot::app {

std::optional<MicrophoneOutcome> do_microphone_job(const std::shared_ptr<platform::AudioBackend>& backend,
                                                   MicrophoneJob job, const core::ThreadSpawner& spawn) {
  return std::visit(
      core::Overloaded{
          [&](ListMicrophones&) -> std::optional<MicrophoneOutcome> {
            return MicrophonesListed{list_microphones(*backend)};
          },
          [&](OpenMicrophone& open) -> std::optional<MicrophoneOutcome> {
            return MicrophoneOpened{open.session, MicrophoneCapture::start(backend, std::move(open.name), spawn)};
          },
          [](FinishRecording& finish) -> std::optional<MicrophoneOutcome> {
            return RecordingFinished{finish.session, std::move(finish.capture).finish()};
          },
          [](DropRecording& drop) -> std::optional<MicrophoneOutcome> {
            { MicrophoneCapture dropped = std::move(drop.capture); }
            return std::nullopt;
          },
      },
      job);
}

MicrophoneWorker MicrophoneWorker::start(std::shared_ptr<platform::AudioBackend> backend, core::ThreadSpawner spawn) {
  auto [job_sender, job_receiver] = core::make_channel<MicrophoneJob>();
  auto [outcome_sender, outcome_receiver] = core::make_channel<MicrophoneOutcome>();
  MicrophoneWorker worker(std::move(job_sender), std::move(outcome_receiver));
  auto thread = spawn(std::string(kMicrophoneWorkerThreadName),
                      [backend = std::move(backend), spawn, jobs = std::move(job_receiver),
                       outcomes = std::move(outcome_sender)]() mutable {
                        while (auto job = jobs.recv()) {
                          // A job that throws loses its outcome, not the thread: the next listing
                          // or recording may well work.
                          try {
                            if (auto outcome = do_microphone_job(backend, std::move(*job), spawn)) {
                              (void)outcomes.send(std::move(*outcome));
                            }
                          } catch (const std::exception& error) {
                            core::log::warn(kAudioLogTarget, "a microphone job failed",
                                            {{"error", std::string_view(error.what())}});
                          }
                        }
                      });
  // Without the thread its end of the job channel is gone with the body, so every post fails.
  if (!thread) {
    core::log::error(kAudioLogTarget, "could not start the microphone thread", {{"error", thread.error().message()}});
    return worker;
  }
  worker.thread_ = std::move(*thread);
  return worker;
}

MicrophoneWorker::MicrophoneWorker(core::Sender<MicrophoneJob> jobs, core::Receiver<MicrophoneOutcome> outcomes)
    : jobs_(std::move(jobs)), outcomes_(std::move(outcomes)) {}

bool MicrophoneWorker::post(MicrophoneJob job) { return jobs_.send(std::move(job)).has_value(); }

std::optional<MicrophoneOutcome> MicrophoneWorker::try_take() {
  if (auto outcome = outcomes_.try_recv()) return std::move(*outcome);
  return std::nullopt;
}

}  // namespace brindlepot::app
