#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dictation/dictation_service.h"
#include "app/dictation/dictation_snapshot.h"
#include "app/dictation/microphone_capture.h"
#include "app/dictation/microphone_worker.h"
#include "app/dictation/model_download.h"
#include "app/dictation/speech_recognizer.h"
#include "app/http/http_client.h"
#include "core/base/clock.h"
#include "core/base/thread_spawner.h"
#include "core/wire/message.h"
#include "platform/audio_backend.h"
#include "platform/dictation_hud.h"
#include "platform/overlays/dictation_hud_renderer.h"

namespace brindlepot::app {

inline constexpr std::string_view kDictationLogTarget = "brindlepot_app::dictation";
inline constexpr std::string_view kDictationStoppedLog = "dictation stopped";

// The texts the user sees: a title, " — ", an advice.
inline constexpr std::string_view kChooseMicrophoneText = "Choose a microphone first — Open Dictation in Velnor";
inline constexpr std::string_view kPeerNotConnectedText =
    "The other computer isn't connected — Its microphone is your dictation default";
inline constexpr std::string_view kAlreadyListeningText = "Already listening — Try again in a moment";
inline constexpr std::string_view kConnectionLostText = "Connection lost — The other computer disconnected";
inline constexpr std::string_view kCheckMicrophoneAdvice = " — Check the microphone in Velnor’s Dictation settings";
inline constexpr std::string_view kHoldKeyText = "Hold the Dictate key while you speak";
inline constexpr std::string_view kNothingHeardText = "Couldn't hear anything";
inline constexpr std::string_view kTypingFailedTitle = "Couldn't type the text — ";
inline constexpr std::string_view kDesktopLockedText = "The desktop is locked or showing a protected screen";

// Draws one frame of the dictation HUD: title, body, status, preview (empty for none) and scale.
using DictationHudDrawer = std::function<platform::OverlayFrame(
    std::string_view title, std::string_view body, platform::HudTone tone, std::string_view preview, float scale)>;

// The platform's dictation-HUD renderer with the process's fonts.
DictationHudDrawer default_dictation_hud_drawer();

// What the service works with besides its start record.
struct SpeechDictationParts {
  // The thread that lists, opens and closes the microphones; none where there is no audio system.
  std::optional<MicrophoneWorker> microphones;
  std::shared_ptr<ModelDownloader> downloader;
  // Started before the service: the recogniser's handle.
  SpeechRecognizer recognizer;
  DictationHudDrawer draw_hud = default_dictation_hud_drawer();
};

// How the program's factory makes those parts for each runtime.
struct SpeechDictationOptions {
  std::shared_ptr<platform::AudioBackend> audio;
  ModelRepository repository = official_model_repository();
  HttpClientOptions http{};
  // Microphone, download and recogniser threads.
  core::ThreadSpawner spawn = core::system_thread_spawner();
  // None: the platform's renderer.
  DictationHudDrawer draw_hud{};
};

// The factory of the program's dictation service: a model downloader over the start record's
// folder and whisper.cpp on the models there.
DictationServiceFactory speech_dictation_service_factory(SpeechDictationOptions options);

// The per-runtime dictation state machine: who records, who recognises and where the text is
// typed, on this computer or with the peer's service. Speech is recognised on the computer whose
// microphone recorded it, so only control messages, levels, previews and text cross the link.
// Runtime thread only: the audio system's slow calls (listing, opening and closing microphones)
// go to the microphone worker, and their outcomes are taken at the start of each tick.
class SpeechDictationService final : public DictationService {
 public:
  SpeechDictationService(DictationServiceStart start, SpeechDictationParts parts);
  ~SpeechDictationService() override;

  void tick(DictationContext context, bool link_ready) override;
  void on_peer_message(const core::Message& message, DictationContext context) override;
  void set_peer_label(std::string_view label) override;
  void on_link_lost() override;
  void on_dictate_key(bool pressed, bool pointer_here, DictationContext context, bool link_ready) override;
  void cancel(DictationContext context) override;
  void handle_request(const DictationRequest& request, DictationContext context, bool link_ready) override;

 private:
  struct LocalRecording {
    // None while the worker opens the microphone.
    std::optional<MicrophoneCapture> capture;
    // Released (or stopped by the peer) before the microphone opened: it is finished as soon as
    // it has.
    bool stop_when_open = false;
    std::uint64_t session = 0;
    core::Instant started_at;
    core::Instant last_preview_at;
    // Fixed by the first preview of a recording at least 2.5 s old.
    std::optional<std::string> language;
    // Previews, levels, phases and the text go to the peer instead of this HUD and keyboard.
    bool deliver_to_peer = false;
    // The peer asked for it: only the peer's stop, the time limit, a failure or link loss end it.
    bool by_peer = false;
    core::DictationQuality model = core::DictationQuality::Balanced;
    bool preview_pending = false;
  };
  // This computer's HUD for a recording made on the peer.
  struct RemoteHud {
    std::string text;
    std::uint64_t session = 0;
    bool listening = true;
    std::uint8_t level = 0;
  };
  // A recording the worker closes; its samples come back for the final recognition.
  struct Finishing {
    bool deliver_to_peer = false;
    std::optional<std::string> language;
    core::DictationQuality model = core::DictationQuality::Balanced;
  };
  enum class Delivery : std::uint8_t { TextHere, TextOnPeer };
  struct RemoteRequest {
    std::uint64_t session = 0;
    Delivery delivery = Delivery::TextHere;
  };

  core::Instant now() const { return clock_->now(); }
  void publish();

  void take_microphone_outcomes(DictationContext context);
  // Asks the worker for the microphones. A listing under way answers for this one too, unless
  // `fresh`: one that may have looked before the device the user just plugged in is followed by
  // another.
  void ask_for_microphones(bool fresh);
  void on_opened(DictationContext context, MicrophoneOpened& opened);
  void on_finished(DictationContext context, RecordingFinished& finished);
  // Hands a recording to the worker to be stopped and thrown away.
  void drop_capture(MicrophoneCapture capture);
  void recording_step(DictationContext context);
  void take_replies(DictationContext context);
  void inventory_step(DictationContext context, bool link_ready);
  void preload_if_ready(core::DictationQuality model);

  void start_local_capture(DictationContext context, std::uint64_t session, const std::string& microphone,
                           core::DictationQuality model, bool deliver_to_peer, bool by_peer);
  void stop_and_transcribe(DictationContext context, bool cancel);
  void type_text(DictationContext context, std::string_view text);
  void fail(DictationContext context, bool to_peer, std::uint64_t session, std::string text);
  void report_phase(DictationContext context, bool to_peer, std::uint64_t session, core::DictationPhase phase);

  void on_status(const core::msg::DictationStatus& status);
  void show_remote();

  void show_hud(std::string_view title, std::string_view body, platform::HudTone tone, bool timed);
  void show_listening(std::uint8_t level, bool remote);
  void show_writing();
  void show_error(std::string_view text);
  void hide_hud();

  const core::Clock* clock_;
  DictationSnapshotSlot* slot_;
  std::optional<MicrophoneWorker> microphone_worker_;
  DictationHudDrawer draw_hud_;

  SpeechRecognizer recognizer_;
  std::optional<LocalRecording> recording_;
  std::string this_label_;
  std::vector<std::string> microphones_;
  std::vector<std::string> peer_microphones_;
  std::vector<core::ModelStateEntry> peer_models_;
  // Qualities the inventory step has seen Ready: each is preloaded at most once.
  std::vector<core::DictationQuality> ready_seen_;
  std::string hud_preview_;
  core::DictationConfig settings_;
  std::optional<std::string> peer_label_;
  std::optional<core::msg::DictationInventory> last_inventory_;
  std::optional<RemoteHud> remote_hud_;
  std::optional<std::string> last_failure_;
  core::Instant mics_listed_at_;
  // A listing was asked of the worker and has not come back, and whether another must follow it.
  bool listing_ = false;
  bool list_again_ = false;
  core::Instant inventory_checked_at_;
  // The last level update, remote level redraw or "Writing…" step.
  core::Instant hud_drawn_at_;
  std::optional<core::Instant> hud_hide_at_;
  std::optional<RemoteRequest> remote_request_;
  // Sessions this computer asked the peer to record with the text coming back here, until their
  // text, their end or a cancel: the only texts of the peer that are typed.
  std::vector<std::uint64_t> awaited_texts_;
  std::shared_ptr<ModelDownloader> downloader_;
  std::shared_ptr<platform::DictationHud> hud_;
  // Sessions whose recording the worker closes.
  std::map<std::uint64_t, Finishing> finishing_;
  // Sessions whose final recognition is queued, each with its deliver-to-peer flag.
  std::map<std::uint64_t, bool> pending_finals_;
  std::uint64_t next_session_ = 0;
  std::uint32_t writing_step_ = 0;
};

}  // namespace brindlepot::app
