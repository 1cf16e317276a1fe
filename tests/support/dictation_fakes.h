#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dictation/microphone_worker.h"
#include "app/dictation/speech_dictation_service.h"
#include "app/dictation/speech_recognizer.h"
#include "core/base/channel.h"
#include "core/base/thread_spawner.h"
#include "platform/audio_backend.h"
#include "platform/dictation_hud.h"

namespace brindlepot::test {

// What the dictation HUD was asked to do, in order: a frame drawn and shown with its inputs, or a
// hide. Shared by the drawer and the HUD, which may be called from the runtime thread while a test
// reads it.
class HudLog {
 public:
  struct Entry {
    bool hidden = false;
    std::string title;
    std::string body;
    platform::HudTone tone = platform::HudTone::error();
    std::string preview;
  };

  // Records the inputs of each frame and draws nothing.
  app::DictationHudDrawer drawer() {
    return [this](std::string_view title, std::string_view body, platform::HudTone tone, std::string_view preview,
                  float) {
      std::lock_guard lock(mutex_);
      entries_.push_back(Entry{false, std::string(title), std::string(body), tone, std::string(preview)});
      return platform::OverlayFrame{};
    };
  }
  void hidden() {
    std::lock_guard lock(mutex_);
    Entry entry;
    entry.hidden = true;
    entries_.push_back(std::move(entry));
  }
  std::vector<Entry> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  // The last entry, if any.
  std::optional<Entry> last() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    return entries_.back();
  }
  bool showing() const {
    auto entry = last();
    return entry && !entry->hidden;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }
  // The first drawn frame with this title, if any.
  std::optional<Entry> find(std::string_view title) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (!entry.hidden && entry.title == title) return entry;
    }
    return std::nullopt;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// A HUD window that notes its hides in the log (the drawer notes the frames).
class LoggedDictationHud final : public platform::DictationHud {
 public:
  explicit LoggedDictationHud(std::shared_ptr<HudLog> log) : log_(std::move(log)) {}
  float scale_factor() override { return 1.0F; }
  void show_frame(const platform::OverlayFrame&) override {}
  void hide() override { log_->hidden(); }

 private:
  std::shared_ptr<HudLog> log_;
};

// The recogniser's far side, served by the test: requests are read as they were submitted and
// replies are given when the test says so.
class ScriptedRecognizer {
 public:
  ScriptedRecognizer() {
    auto [request_sender, request_receiver] = core::make_channel<app::RecognizerRequest>();
    auto [reply_sender, reply_receiver] = core::make_channel<app::RecognizerReply>();
    handle_.emplace(std::move(request_sender), std::move(reply_receiver), abort_);
    requests_.emplace(std::move(request_receiver));
    replies_.emplace(std::move(reply_sender));
  }

  // The service's handle; once.
  app::SpeechRecognizer take_handle() { return std::move(*std::exchange(handle_, std::nullopt)); }

  // Every request waiting, oldest first.
  std::vector<app::RecognizerRequest> requests() {
    std::vector<app::RecognizerRequest> out;
    if (!requests_) return out;
    while (auto request = requests_->try_recv()) out.push_back(std::move(*request));
    return out;
  }
  // The Transcribe requests waiting, oldest first (preloads dropped).
  std::vector<app::Transcribe> transcriptions() {
    std::vector<app::Transcribe> out;
    for (auto& request : requests()) {
      if (auto* transcribe = std::get_if<app::Transcribe>(&request)) out.push_back(std::move(*transcribe));
    }
    return out;
  }
  void reply(std::uint64_t session, std::string text, bool preview, std::optional<std::string> language = "en") {
    (void)replies_->send(app::RecognizerReply{std::move(text), session, std::move(language), preview});
  }
  void reply_error(std::uint64_t session, app::SpeechError error, bool preview) {
    (void)replies_->send(app::RecognizerReply{std::unexpected(std::move(error)), session, std::nullopt, preview});
  }
  // The recogniser thread ends: submits fail from now on.
  void stop() { requests_.reset(); }

 private:
  std::shared_ptr<std::atomic<bool>> abort_ = std::make_shared<std::atomic<bool>>(false);
  std::optional<app::SpeechRecognizer> handle_;
  std::optional<core::Receiver<app::RecognizerRequest>> requests_;
  std::optional<core::Sender<app::RecognizerReply>> replies_;
};

// The microphone worker's far side, served by the test: jobs wait until the test runs them on its
// own thread, so what the service does and what the audio system does never overlap.
class SteppedMicrophoneWorker {
 public:
  explicit SteppedMicrophoneWorker(std::shared_ptr<platform::AudioBackend> backend,
                                   core::ThreadSpawner spawn = core::system_thread_spawner())
      : backend_(std::move(backend)), spawn_(std::move(spawn)) {
    auto [job_sender, job_receiver] = core::make_channel<app::MicrophoneJob>();
    auto [outcome_sender, outcome_receiver] = core::make_channel<app::MicrophoneOutcome>();
    handle_.emplace(std::move(job_sender), std::move(outcome_receiver));
    jobs_.emplace(std::move(job_receiver));
    outcomes_.emplace(std::move(outcome_sender));
  }

  // The service's handle; once.
  app::MicrophoneWorker take_handle() { return std::move(*std::exchange(handle_, std::nullopt)); }

  // Does every job waiting, oldest first, as the worker thread would; how many there were.
  std::size_t run() {
    std::size_t done = 0;
    if (!jobs_) return done;
    while (auto job = jobs_->try_recv()) {
      ++done;
      if (auto outcome = app::do_microphone_job(backend_, std::move(*job), spawn_)) {
        (void)outcomes_->send(std::move(*outcome));
      }
    }
    return done;
  }
  std::size_t waiting() const { return jobs_ ? jobs_->size() : 0; }
  // The worker thread ends: posts fail from now on.
  void stop() { jobs_.reset(); }

 private:
  std::shared_ptr<platform::AudioBackend> backend_;
  core::ThreadSpawner spawn_;
  std::optional<app::MicrophoneWorker> handle_;
  std::optional<core::Receiver<app::MicrophoneJob>> jobs_;
  std::optional<core::Sender<app::MicrophoneOutcome>> outcomes_;
};

}  // namespace brindlepot::test
