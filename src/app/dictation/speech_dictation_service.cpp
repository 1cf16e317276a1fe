/*
 * Runs push-to-talk dictation for two linked computers: a key press or a peer's request opens a
 * microphone, and the text is typed here or sent to the peer. Slow work happens in the microphone
 * worker and the recogniser; tick collects their results without waiting. A session recorded here
 * moves from recording_ to finishing_ to pending_finals_, and a result whose session has left its
 * place is ignored. Sessions recorded on the peer are followed through remote_request_,
 * awaited_texts_ and remote_hud_. What the interface shows leaves through publish, what the user
 * sees on screen through show_hud.
 */
#include "app/dictation/speech_dictation_service.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>
#include <variant>

#include "app/dictation/processor_features.h"
#include "app/dictation/whisper_speech_engine.h"
#include "core/base/log.h"
#include "core/base/overloaded.h"
#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
namespace msg = core::msg;

// Measured from the moment the microphone is open, not from the key press; reaching it finishes
// the recording normally, so the text is kept.
constexpr core::Duration kRecordingLimit = 60s;
constexpr core::Duration kFirstPreviewAfter = 900ms;
// The least time between two preview attempts. With the first allowed at 900 ms, the second comes
// at 1700 ms at the earliest, and later if the first reply is still outstanding.
constexpr core::Duration kPreviewInterval = 800ms;
constexpr core::Duration kLocalLevelInterval = 60ms;
constexpr core::Duration kPeerLevelInterval = 90ms;
constexpr core::Duration kWritingStepInterval = 250ms;
constexpr core::Duration kErrorShownFor = 3s;
constexpr core::Duration kMicrophoneRelisting = 10s;
constexpr core::Duration kInventoryInterval = 500ms;
constexpr std::size_t kMaxAwaitedTexts = 8;
// Until this much has been recorded, a preview's detected language is not adopted, and the next
// recognition is submitted without one.
constexpr double kLanguageFixedAfterSeconds = 2.5;
constexpr std::uint32_t kPreviewSeconds = 10;
// Counted at kRecognizerSampleRate, the rate at which finished recordings are handed to the
// recogniser.
constexpr std::size_t kMinimumFinalSamples = 5'600;
constexpr float kSilenceRms = 0.004F;
// The order here is the order of entries in snapshots and inventories; keeping it fixed lets two
// inventories be compared directly.
constexpr std::array kQualities{core::DictationQuality::Balanced, core::DictationQuality::Accurate};

constexpr std::string_view kHudSeparator = " — ";

double seconds_between(core::Instant from, core::Instant to) {
  return std::chrono::duration<double>(to - from).count();
}

// The session numbers of a computer start at its clock, so a restarted runtime does not reuse the
// numbers its peer may still hold.
std::uint64_t first_session(const core::Clock& clock) {
  // A clock at or before the epoch gives 1, since the negative value would otherwise wrap to a
  // huge unsigned number.
  const std::int64_t micros = clock.unix_micros();
  return micros > 0 ? static_cast<std::uint64_t>(micros) : 1;
}

std::vector<core::ModelStateEntry> model_states(const ModelDownloader& downloader) {
  std::vector<core::ModelStateEntry> states;
  for (const auto quality : kQualities) states.emplace_back(quality, downloader.state(quality));
  return states;
}

bool is_ready(const core::ModelState& state) { return std::holds_alternative<core::ModelState::Ready>(state.value); }

}  // namespace

// Copies of the returned function share one renderer, because the lambda holds it by shared
// pointer.
DictationHudDrawer default_dictation_hud_drawer() {
  return [renderer = std::make_shared<platform::DictationHudRenderer>()](
             std::string_view title, std::string_view body, platform::HudTone tone, std::string_view preview,
             float scale) { return renderer->render(title, body, tone, preview, scale); };
}

// The factory keeps its own options and copies from them on each call, so it can build more than
// one service. Each service gets its own downloader, recogniser and, if there is audio, microphone
// worker.
DictationServiceFactory speech_dictation_service_factory(SpeechDictationOptions options) {
  return [options = std::move(options)](DictationServiceStart start) -> std::unique_ptr<DictationService> {
    auto downloader = ModelDownloader::create(
        ModelDownloadSetup{.config_folder = start.config_folder, .repository = options.repository, .http = options.http},
        options.spawn);
    // The engine timing measures real processor time, and the detached recogniser may finish a
    // recognition after the runtime and its clock are gone.
    SpeechRecognizer recognizer = SpeechRecognizer::start(
        options.spawn, std::make_unique<WhisperSpeechEngine>(
                           start.config_folder, std::make_unique<WhisperModelLibrary>(core::system_clock())));
    SpeechDictationParts parts{.microphones = std::nullopt,
                               .downloader = std::move(downloader),
                               .recognizer = std::move(recognizer)};
    // Without an audio system the worker stays empty: no microphones are listed, and each attempt
    // to record here is refused with a message.
    if (options.audio) parts.microphones = MicrophoneWorker::start(options.audio, options.spawn);
    if (options.draw_hud) parts.draw_hud = options.draw_hud;
    // start is moved only here, after the downloader and the engine have taken the configuration
    // folder from it.
    return std::make_unique<SpeechDictationService>(std::move(start), std::move(parts));
  };
}

// Null clock, slot and HUD pointers and an empty drawer are replaced by defaults, so the other
// methods use them without checking. A clock or slot that is passed in is held by plain pointer
// and must outlive the service.
SpeechDictationService::SpeechDictationService(DictationServiceStart start, SpeechDictationParts parts)
    : clock_(start.clock != nullptr ? start.clock : &core::system_clock()),
      slot_(start.snapshot_slot != nullptr ? start.snapshot_slot : &DictationSnapshotSlot::process()),
      microphone_worker_(std::move(parts.microphones)),
      draw_hud_(parts.draw_hud ? std::move(parts.draw_hud) : default_dictation_hud_drawer()),
      recognizer_(std::move(parts.recognizer)),
      this_label_(std::move(start.label)),
      settings_(std::move(start.settings)),
      downloader_(std::move(parts.downloader)),
      hud_(start.hud != nullptr ? std::move(start.hud) : std::make_shared<platform::NullDictationHud>()) {
  ask_for_microphones(false);
  const core::Instant started = now();
  mics_listed_at_ = started;
  // on_dictate_key increments this before use, so the first session is one above the starting
  // number.
  next_session_ = first_session(*clock_);
  // Dated back by one interval, so the first tick already runs the inventory step.
  inventory_checked_at_ = started - kInventoryInterval;
  hud_drawn_at_ = started;
  publish();
  // Loading the chosen model ahead spares the first dictation the wait; a model that is still
  // missing is preloaded by inventory_step once it is ready.
  if (is_ready(downloader_->state(settings_.model))) recognizer_.preload(settings_.model);
}

SpeechDictationService::~SpeechDictationService() = default;

// Rebuilds the whole snapshot from the current fields, so a method that changes one of them calls
// this afterwards. Model states are read from the downloader at that moment, not kept here.
void SpeechDictationService::publish() {
  slot_->publish([&] {
    return DictationSnapshot{.this_label = this_label_,
                             .peer_label = peer_label_,
                             .microphones = microphones_,
                             .peer_microphones = peer_microphones_,
                             .models = model_states(*downloader_),
                             .peer_models = peer_models_,
                             .last_failure = last_failure_};
  });
}

// ---- tick ----

void SpeechDictationService::tick(DictationContext context, bool link_ready) {
  // Outcomes come first, so a microphone opened since the last tick is already used by the
  // recording step below, and a final submitted now is registered before replies are read.
  take_microphone_outcomes(context);
  if (recording_ && recording_->capture) recording_step(context);
  take_replies(context);

  // The flag in pending_finals_ says whether the text goes to the peer; only texts to be typed
  // here animate this computer's HUD.
  const bool writing_here = std::ranges::any_of(pending_finals_, [](const auto& entry) { return !entry.second; });
  if (writing_here && now() - hud_drawn_at_ >= kWritingStepInterval) {
    hud_drawn_at_ = now();
    writing_step_ += 1;
    show_writing();
  }
  // Only timed frames set a deadline; the others stay until they are replaced or hidden.
  if (hud_hide_at_ && now() >= *hud_hide_at_) hide_hud();
  // No periodic listing is started while a microphone is opening or recording.
  if (!recording_ && now() - mics_listed_at_ >= kMicrophoneRelisting) {
    ask_for_microphones(false);
    mics_listed_at_ = now();
  }
  if (now() - inventory_checked_at_ >= kInventoryInterval) inventory_step(context, link_ready);
}

// ---- the microphone worker ----

void SpeechDictationService::ask_for_microphones(bool fresh) {
  if (!microphone_worker_) return;
  // One listing runs at a time. A fresh request during it is remembered and starts another when it
  // ends, because the running one may have looked before the user's change; a periodic request is
  // simply absorbed.
  if (listing_) {
    list_again_ = list_again_ || fresh;
    return;
  }
  // If the worker refuses the job, listing_ stays false and a later call can try again.
  listing_ = microphone_worker_->post(ListMicrophones{});
}

// Drains all outcomes that are waiting. The returns inside the handlers end only the handling of
// that one outcome, not the loop.
void SpeechDictationService::take_microphone_outcomes(DictationContext context) {
  if (!microphone_worker_) return;
  while (auto outcome = microphone_worker_->try_take()) {
    std::visit(core::Overloaded{[&](MicrophonesListed& listed) {
                                  // Cleared before asking again, or ask_for_microphones would take
                                  // the listing as still running and post nothing.
                                  listing_ = false;
                                  if (std::exchange(list_again_, false)) ask_for_microphones(false);
                                  if (listed.names == microphones_) return;
                                  microphones_ = std::move(listed.names);
                                  publish();
                                },
                                [&](MicrophoneOpened& opened) { on_opened(context, opened); },
                                [&](RecordingFinished& finished) { on_finished(context, finished); }},
               *outcome);
  }
}

void SpeechDictationService::drop_capture(MicrophoneCapture capture) {
  // A worker that is gone leaves the job, and with it the capture, to stop here.
  if (microphone_worker_) (void)microphone_worker_->post(DropRecording{std::move(capture)});
}

void SpeechDictationService::on_opened(DictationContext context, MicrophoneOpened& opened) {
  // Cancelled, or dropped with the link, while the microphone opened.
  if (!recording_ || recording_->capture || recording_->session != opened.session) {
    // The session number matters here: after a cancel, a new press may already be waiting for its
    // own microphone, and the old capture must not be attached to it.
    if (opened.capture) drop_capture(std::move(*opened.capture));
    return;
  }
  LocalRecording& recording = *recording_;
  if (!opened.capture) {
    // Copied before the reset, because recording refers into recording_ and is invalid afterwards.
    const bool to_peer = recording.deliver_to_peer;
    recording_.reset();
    fail(context, to_peer, opened.session, "Microphone unavailable — " + opened.capture.error().full_message());
    return;
  }
  const core::Instant at = now();
  recording.capture.emplace(std::move(*opened.capture));
  // start_local_capture stored the time of the request; restarting the count here keeps the
  // opening delay out of the recording limit and the preview timing.
  recording.started_at = at;
  recording.last_preview_at = at;
  hud_preview_.clear();
  report_phase(context, recording.deliver_to_peer, recording.session, core::DictationPhase::listening());
  // The key was released while the microphone was still opening, and stop_and_transcribe could
  // only leave this mark; the stop is carried out now that there is a capture.
  if (recording.stop_when_open) stop_and_transcribe(context, false);
}

// Does one thing per tick: ends a recording that reached the limit, submits a preview, or updates
// the level. Runs only with an open capture.
void SpeechDictationService::recording_step(DictationContext context) {
  LocalRecording& recording = *recording_;
  const core::Instant at = now();
  const core::Duration age = at - recording.started_at;
  if (age >= kRecordingLimit) {
    stop_and_transcribe(context, false);
    return;
  }
  // At most one preview is outstanding, so a slow recogniser gets fewer previews instead of a
  // growing queue.
  if (!recording.preview_pending && age >= kFirstPreviewAfter && at - recording.last_preview_at >= kPreviewInterval) {
    // Stored before the submission, so a refused preview also waits a full interval before the
    // next attempt.
    recording.last_preview_at = at;
    Recording so_far = recording.capture->snapshot();
    // Only the newest ten seconds are recognised, which bounds the work for a preview. At 48000
    // samples per second keep is 480000, and a 12-second recording loses its first 96000 samples.
    // The capture itself is not shortened, because this is a snapshot.
    const std::size_t keep = static_cast<std::size_t>(so_far.sample_rate) * kPreviewSeconds;
    if (so_far.samples.size() > keep) {
      so_far.samples.erase(so_far.samples.begin(),
                           so_far.samples.begin() + static_cast<std::ptrdiff_t>(so_far.samples.size() - keep));
    }
    auto submitted = recognizer_.submit(Transcribe{.samples = std::move(so_far.samples),
                                                   .sample_rate = so_far.sample_rate,
                                                   .session = recording.session,
                                                   .language = recording.language,
                                                   .model = recording.model,
                                                   .preview = true});
    // A refused preview is tried again under the pacing rule.
    if (submitted) recording.preview_pending = true;
    return;
  }
  const std::uint8_t level = recording.capture->level();
  // A recording for the peer draws nothing here; hud_drawn_at_ then paces the level messages
  // instead, at a slower rate than local frames.
  if (recording.deliver_to_peer) {
    if (at - hud_drawn_at_ >= kPeerLevelInterval) {
      hud_drawn_at_ = at;
      context.peer.send(msg::DictationLevel{.session = recording.session, .level = level});
    }
  } else if (at - hud_drawn_at_ >= kLocalLevelInterval) {
    hud_drawn_at_ = at;
    show_listening(level, false);
  }
}

void SpeechDictationService::take_replies(DictationContext context) {
  while (auto reply = recognizer_.try_reply()) {
    if (reply->preview) {
      // A preview can arrive after its recording has stopped or been replaced; it is dropped, so
      // it cannot overwrite the newer state.
      if (!recording_ || recording_->session != reply->session) continue;
      LocalRecording& recording = *recording_;
      // Cleared before the result is examined, so that a failed preview does not block all later
      // ones.
      recording.preview_pending = false;
      if (!reply->result) continue;
      // Once set, the language is passed to later previews and, through finishing_, to the final
      // recognition, so they no longer detect it separately.
      if (!recording.language && seconds_between(recording.started_at, now()) >= kLanguageFixedAfterSeconds) {
        recording.language = reply->language;
      }
      if (recording.deliver_to_peer) {
        context.peer.send(msg::DictationPreview{.session = recording.session, .text = std::move(*reply->result)});
      } else {
        hud_preview_ = std::move(*reply->result);
        show_listening(recording.capture->level(), false);
      }
      continue;
    }
    const auto pending = pending_finals_.find(reply->session);
    // The link was lost while a text for the peer was being recognised, and on_link_lost removed
    // the entry.
    if (pending == pending_finals_.end()) continue;
    const bool deliver_to_peer = pending->second;
    // Erased before delivery, so each final is delivered once; the flag was copied out because the
    // iterator is invalid from here on.
    pending_finals_.erase(pending);
    if (!reply->result) {
      fail(context, deliver_to_peer, reply->session, reply->result.error().message() + std::string(kCheckMicrophoneAdvice));
    } else if (deliver_to_peer) {
      context.peer.send(msg::DictationText{.session = reply->session, .text = std::move(*reply->result)});
    } else {
      type_text(context, *reply->result);
    }
  }
}

// Compares the current models with what has been seen, and tells the peer about changes. Downloads
// finish on other threads without notifying this service, so this polling is how their results are
// noticed.
void SpeechDictationService::inventory_step(DictationContext context, bool link_ready) {
  inventory_checked_at_ = now();
  msg::DictationInventory inventory{.microphones = microphones_, .models = model_states(*downloader_)};
  for (const auto& [quality, state] : inventory.models) {
    // Each quality is acted on once. If Accurate becomes ready while Balanced is chosen, it is
    // only marked; handle_request preloads it if the user chooses it later.
    if (!is_ready(state) || std::ranges::find(ready_seen_, quality) != ready_seen_.end()) continue;
    ready_seen_.push_back(quality);
    if (quality == settings_.model) recognizer_.preload(quality);
  }
  if (link_ready) {
    // A name the peer's limits refuse would make it refuse the whole inventory; such a device
    // could not be asked for by name anyway.
    std::erase_if(inventory.microphones,
                  [](const std::string& name) { return name.size() > core::kMaxMicrophoneNameBytes; });
    // The comparison is made after the long names are removed, so such a device coming or going
    // causes no message. The inventory is remembered only when sent, which leaves it due while the
    // link is not ready.
    if (!last_inventory_ || *last_inventory_ != inventory) {
      context.peer.send(inventory);
      last_inventory_ = std::move(inventory);
    }
  }
  // Published even when the inventory is unchanged or there is no link, so download progress
  // reaches the interface within about half a second.
  publish();
}

// ---- the Dictate key ----

void SpeechDictationService::on_dictate_key(bool pressed, bool pointer_here, DictationContext context,
                                            bool link_ready) {
  if (!pressed) {
    // A recording the peer started is not ended by the key here; only the peer's own stop message,
    // the time limit or a lost link ends it.
    if (recording_ && !recording_->by_peer) {
      stop_and_transcribe(context, false);
    } else if (remote_request_) {
      const std::uint64_t session = remote_request_->session;
      // Only the request ends with the key. awaited_texts_ and remote_hud_ stay, because the text
      // is still to come.
      remote_request_.reset();
      context.peer.send(msg::DictationStop{.session = session, .cancel = false});
    }
    return;
  }
  // One dictation at a time is started or recorded. Repeated presses while the key is held also
  // end here. A session already being transcribed does not block a new one.
  if (recording_ || remote_request_) return;
  next_session_ += 1;
  const std::uint64_t session = next_session_;
  // The text goes where the pointer is, but without a link it can only be typed here.
  const bool type_here = pointer_here || !link_ready;
  const bool to_peer = !type_here;

  if (!settings_.microphone) {
    // The failure is reported on the computer where the text would have appeared, which is where
    // the user is looking.
    fail(context, to_peer, session, std::string(kChooseMicrophoneText));
    return;
  }
  const core::MicrophoneChoice& microphone = *settings_.microphone;
  if (microphone.computer == core::MicrophoneComputer::This) {
    start_local_capture(context, session, microphone.name, settings_.model, to_peer, false);
    return;
  }
  if (!link_ready) {
    // Reported here without testing to_peer, since type_here is already true when there is no
    // link.
    fail(context, false, session, std::string(kPeerNotConnectedText));
    return;
  }
  // The peer records. text_to_sender tells it whether to return the text or type it on its own
  // side, and the model is the one chosen here.
  context.peer.send(msg::DictationStart{
      .session = session, .microphone = microphone.name, .model = settings_.model, .text_to_sender = type_here});
  remote_request_ = RemoteRequest{.session = session, .delivery = type_here ? Delivery::TextHere : Delivery::TextOnPeer};
  if (type_here) {
    // Sessions are numbered from the clock; a few remembered are plenty for one person's key.
    if (awaited_texts_.size() >= kMaxAwaitedTexts) awaited_texts_.erase(awaited_texts_.begin());
    awaited_texts_.push_back(session);
    // Shown at once, before the peer has confirmed that its microphone is open. A session whose
    // text goes to the peer gets no HUD here.
    remote_hud_ = RemoteHud{.text = {}, .session = session, .listening = true, .level = 0};
    show_remote();
  }
}

// Ends the dictation started by this computer's key and discards its text. It does nothing once
// the key has been released, because by then neither a local recording nor a remote request is
// left.
void SpeechDictationService::cancel(DictationContext context) {
  if (recording_ && !recording_->by_peer) {
    stop_and_transcribe(context, true);
    return;
  }
  if (!remote_request_) return;
  const RemoteRequest request = *remote_request_;
  remote_request_.reset();
  context.peer.send(msg::DictationStop{.session = request.session, .cancel = true});
  // A text already on its way no longer counts as asked for by this computer.
  std::erase(awaited_texts_, request.session);
  if (request.delivery == Delivery::TextHere) {
    remote_hud_.reset();
    hide_hud();
  }
}

// ---- one recording ----

void SpeechDictationService::start_local_capture(DictationContext context, std::uint64_t session,
                                                 const std::string& microphone, core::DictationQuality model,
                                                 bool deliver_to_peer, bool by_peer) {
  // The checks run before recording_ is filled, so a refusal leaves no state behind. Callers make
  // sure that recording_ is empty. deliver_to_peer says where the text and the failures go,
  // by_peer whose stop message or key ends the recording.
  if (!is_ready(downloader_->state(model))) {
    fail(context, deliver_to_peer, session,
         "Speech model not downloaded on the " + this_label_ + " — Download it in Velnor’s Dictation settings");
    return;
  }
  // Said before anything is recorded: the speech library could not run here at all.
  if (const auto missing = missing_speech_features(this_processor_features()); !missing.empty()) {
    fail(context, deliver_to_peer, session, speech_processor_failure(this_label_, missing));
    return;
  }
  if (!microphone_worker_) {
    fail(context, deliver_to_peer, session, "Microphone unavailable — there is no audio system");
    return;
  }
  // The worker answers later with MicrophoneOpened, even if the microphone cannot be opened; a
  // refused post would bring no answer, so it fails at once.
  if (!microphone_worker_->post(OpenMicrophone{session, microphone})) {
    fail(context, deliver_to_peer, session, "Microphone unavailable — " + std::string(kMicrophoneWorkerGoneText));
    return;
  }
  // Listening is reported once the worker has opened the microphone (on_opened).
  const core::Instant at = now();
  // An empty capture means the microphone is still opening; recording_step is skipped until
  // on_opened fills it.
  recording_.emplace(LocalRecording{.capture = std::nullopt,
                                    .stop_when_open = false,
                                    .session = session,
                                    .started_at = at,
                                    .last_preview_at = at,
                                    .language = std::nullopt,
                                    .deliver_to_peer = deliver_to_peer,
                                    .by_peer = by_peer,
                                    .model = model,
                                    .preview_pending = false});
}

// Ends the current recording, from the key, the peer or the time limit. With cancel the audio is
// dropped; otherwise it goes to the worker, and on_finished continues with the samples.
void SpeechDictationService::stop_and_transcribe(DictationContext context, bool cancel) {
  if (!recording_) return;
  if (!recording_->capture && !cancel) {
    recording_->stop_when_open = true;
    return;
  }
  // Moved out before anything is reported or posted, so a new dictation can begin while this one
  // is still being finished.
  LocalRecording recording = std::move(*recording_);
  recording_.reset();
  const bool to_peer = recording.deliver_to_peer;
  if (cancel) {
    // A microphone still opening is dropped when the worker hands it over (on_opened).
    if (recording.capture) drop_capture(std::move(*recording.capture));
    report_phase(context, to_peer, recording.session, core::DictationPhase::done());
    return;
  }
  // The worker exists here, because start_local_capture fills recording_ only after checking for
  // it.
  if (!microphone_worker_->post(FinishRecording{recording.session, std::move(*recording.capture)})) {
    fail(context, to_peer, recording.session, "Recording failed — " + std::string(kMicrophoneWorkerGoneText));
    return;
  }
  // The outcome is read on a later pass of the same loop that calls these methods, so registering
  // after the post does not miss it. The language found by the previews travels along.
  finishing_.insert_or_assign(recording.session,
                              Finishing{.deliver_to_peer = to_peer, .language = recording.language, .model = recording.model});
}

// Checks the finished samples for length and loudness before spending a recognition on them, then
// queues the final one.
void SpeechDictationService::on_finished(DictationContext context, RecordingFinished& finished) {
  const auto entry = finishing_.find(finished.session);
  // Its link was lost meanwhile: nobody waits for the text.
  if (entry == finishing_.end()) return;
  const Finishing recording = std::move(entry->second);
  finishing_.erase(entry);
  const bool to_peer = recording.deliver_to_peer;
  auto& samples = finished.samples;
  if (!samples) {
    fail(context, to_peer, finished.session, "Recording failed — " + samples.error().full_message());
    return;
  }
  const std::size_t n = samples->size();
  if (n < kMinimumFinalSamples) {
    fail(context, to_peer, finished.session, std::string(kHoldKeyText) + std::string(kCheckMicrophoneAdvice));
    return;
  }
  // Root mean square over the whole recording: a steady amplitude of 0.003 is refused and 0.005
  // passes. The length check above has already ruled out a division by zero.
  float energy = 0.0F;
  for (const float x : *samples) energy += x * x;
  if (std::sqrt(energy / static_cast<float>(n)) < kSilenceRms) {
    fail(context, to_peer, finished.session, std::string(kNothingHeardText) + std::string(kCheckMicrophoneAdvice));
    return;
  }
  auto submitted = recognizer_.submit(Transcribe{.samples = std::move(*samples),
                                                 .sample_rate = kRecognizerSampleRate,
                                                 .session = finished.session,
                                                 .language = recording.language,
                                                 .model = recording.model,
                                                 .preview = false});
  // On refusal nothing is added to pending_finals_, which would otherwise wait for a reply that
  // never comes and keep the writing animation running.
  if (!submitted) {
    fail(context, to_peer, finished.session, submitted.error().message());
    return;
  }
  pending_finals_.insert_or_assign(finished.session, to_peer);
  report_phase(context, to_peer, finished.session, core::DictationPhase::transcribing());
}

// A typing failure is shown, not reported: there is nothing the peer or the settings window
// could do about it.
void SpeechDictationService::type_text(DictationContext context, std::string_view text) {
  platform::InputInjector& injector = context.platform.injector();
  // Checked before typing, so a locked desktop gets its own message in place of a general typing
  // error.
  if (!injector.input_desktop_available()) {
    show_error(std::string(kTypingFailedTitle) + std::string(kDesktopLockedText));
    return;
  }
  if (auto typed = injector.type_text(text); !typed) {
    show_error(std::string(kTypingFailedTitle) + typed.error().message());
    return;
  }
  hide_hud();
}

// The common end of a refused or failed session: it logs the text, keeps it for the interface and
// reports it to the computer that waits for the result.
void SpeechDictationService::fail(DictationContext context, bool to_peer, std::uint64_t session, std::string text) {
  core::log::info(kDictationLogTarget, kDictationStoppedLog, {{"reason", text}});
  // Cut from text before text is moved away on the next line. The interface keeps the full
  // wording; the status carries at most the byte limit, cut between characters.
  std::string reason(core::cut_utf8_bytes(text, core::kMaxDictationReasonBytes));
  last_failure_ = std::move(text);
  publish();
  report_phase(context, to_peer, session, core::DictationPhase::failed(std::move(reason)));
}

// Sends the phase to the peer, whose on_status shows it, or shows it here. Exactly one of the two
// computers displays it.
void SpeechDictationService::report_phase(DictationContext context, bool to_peer, std::uint64_t session,
                                          core::DictationPhase phase) {
  if (to_peer) {
    context.peer.send(msg::DictationStatus{.session = session, .phase = std::move(phase)});
    return;
  }
  std::visit(core::Overloaded{[&](const core::DictationPhase::Listening&) { show_listening(0, false); },
                              [&](const core::DictationPhase::Transcribing&) { show_writing(); },
                              [&](const core::DictationPhase::Done&) { hide_hud(); },
                              [&](const core::DictationPhase::Failed& failed) { show_error(failed.reason); }},
             phase.value);
}

// ---- the peer ----

void SpeechDictationService::on_peer_message(const core::Message& message, DictationContext context) {
  if (const auto* inventory = message.get_if<msg::DictationInventory>()) {
    peer_microphones_ = inventory->microphones;
    peer_models_ = inventory->models;
    publish();
  } else if (const auto* prepare = message.get_if<msg::DictationPrepare>()) {
    // The peer asks this computer to fetch a model for itself; a model that is ready or already
    // downloading is left as it is.
    downloader_->start(prepare->model);
    publish();
  } else if (const auto* start = message.get_if<msg::DictationStart>()) {
    if (recording_) {
      // Refuses only the new session; the running recording goes on.
      fail(context, start->text_to_sender, start->session, std::string(kAlreadyListeningText));
      return;
    }
    start_local_capture(context, start->session, start->microphone, start->model, start->text_to_sender, true);
  } else if (const auto* stop = message.get_if<msg::DictationStop>()) {
    // The by_peer test keeps a stop message from ending a recording that this computer's own key
    // started.
    if (recording_ && recording_->session == stop->session && recording_->by_peer) {
      stop_and_transcribe(context, stop->cancel);
    }
  } else if (const auto* level = message.get_if<msg::DictationLevel>()) {
    if (!remote_hud_ || remote_hud_->session != level->session) return;
    // Stored even when no frame is due, so the next frame shows the latest level.
    remote_hud_->level = level->level;
    if (now() - hud_drawn_at_ >= kLocalLevelInterval) {
      hud_drawn_at_ = now();
      show_remote();
    }
  } else if (const auto* status = message.get_if<msg::DictationStatus>()) {
    on_status(*status);
  } else if (const auto* text = message.get_if<msg::DictationText>()) {
    // A paired peer could otherwise type into whatever window has the focus, at any time.
    const bool asked = std::erase(awaited_texts_, text->session) > 0;
    // Erasing the session is also the test, so one request admits one text. The other accepted
    // case is a dictation started on the peer while its input is directed here.
    if (!asked && !context.peer_input_here) {
      core::log::debug(kDictationLogTarget, "dropped a dictation text this computer did not ask for",
                       {{"session", text->session}});
      return;
    }
    remote_hud_.reset();
    // A text can arrive while the key is still held, for instance after the peer reached its time
    // limit; the request is then over, and the release sends no stop.
    if (remote_request_ && remote_request_->session == text->session) remote_request_.reset();
    type_text(context, text->text);
  } else if (const auto* preview = message.get_if<msg::DictationPreview>()) {
    if (!remote_hud_ || remote_hud_->session != preview->session) return;
    remote_hud_->text = preview->text;
    show_remote();
  }
}

// Follows a session recorded on the peer. It may be one this computer never requested: the peer's
// key pressed with the pointer here sends its phases here too.
void SpeechDictationService::on_status(const msg::DictationStatus& status) {
  const bool ends = std::holds_alternative<core::DictationPhase::Done>(status.phase.value) ||
                    std::holds_alternative<core::DictationPhase::Failed>(status.phase.value);
  // The session is compared, so the late end of an earlier dictation does not cancel a newer
  // request.
  if (ends && remote_request_ && remote_request_->session == status.session) remote_request_.reset();
  if (ends) std::erase(awaited_texts_, status.session);
  std::visit(core::Overloaded{[&](const core::DictationPhase::Listening&) {
                                hud_preview_.clear();
                                remote_hud_ = RemoteHud{.text = {}, .session = status.session, .listening = true, .level = 0};
                                show_listening(0, true);
                              },
                              [&](const core::DictationPhase::Transcribing&) {
                                std::string text;
                                // The last preview is carried over, so the words stay visible
                                // while the final text is being made.
                                if (remote_hud_ && remote_hud_->session == status.session) text = std::move(remote_hud_->text);
                                // Copied before text is moved into remote_hud_ below.
                                hud_preview_ = text;
                                remote_hud_ = RemoteHud{
                                    .text = std::move(text), .session = status.session, .listening = false, .level = 0};
                                show_writing();
                              },
                              [&](const core::DictationPhase::Done&) {
                                remote_hud_.reset();
                                hide_hud();
                              },
                              [&](const core::DictationPhase::Failed& failed) {
                                remote_hud_.reset();
                                last_failure_ = failed.reason;
                                publish();
                                show_error(failed.reason);
                              }},
             status.phase.value);
}

// Draws the remote session's stored state; show_hud reads the preview from hud_preview_, so it is
// copied there first.
void SpeechDictationService::show_remote() {
  if (!remote_hud_) return;
  hud_preview_ = remote_hud_->text;
  if (remote_hud_->listening) {
    show_listening(remote_hud_->level, true);
  } else {
    show_writing();
  }
}

void SpeechDictationService::set_peer_label(std::string_view label) {
  peer_label_ = std::string(label);
  // Forgetting the sent inventory and dating the check back make the next tick send the full list
  // again, even if nothing changed here.
  last_inventory_.reset();
  inventory_checked_at_ = now() - kInventoryInterval;
  publish();
}

// Drops everything that needs the peer. Dictations that the key here started for typing here
// continue.
void SpeechDictationService::on_link_lost() {
  peer_microphones_.clear();
  peer_models_.clear();
  last_inventory_.reset();
  // Also covers a microphone still opening: with recording_ empty, on_opened will drop the capture
  // when it arrives.
  if (recording_ && (recording_->deliver_to_peer || recording_->by_peer)) {
    if (recording_->capture) drop_capture(std::move(*recording_->capture));
    recording_.reset();
  }
  // A recording the peer asked for but which is typed here survives once its audio is with the
  // worker or the recogniser.
  std::erase_if(finishing_, [](const auto& entry) { return entry.second.deliver_to_peer; });
  std::erase_if(pending_finals_, [](const auto& entry) { return entry.second; });
  if (remote_hud_) {
    remote_hud_.reset();
    hide_hud();
  }
  awaited_texts_.clear();
  const std::optional<RemoteRequest> request = std::exchange(remote_request_, std::nullopt);
  // Shown after the remote HUD was hidden, or hide_hud would remove the message at once.
  if (request && request->delivery == Delivery::TextHere) show_error(kConnectionLostText);
  publish();
}

// ---- the interface ----

void SpeechDictationService::handle_request(const DictationRequest& request, DictationContext context,
                                            bool link_ready) {
  std::visit(core::Overloaded{[&](const DictationRequest::DownloadModel& download) {
                                // A download for the peer is only a message to it, and without a
                                // link the request has no effect.
                                if (!download.on_peer) {
                                  downloader_->start(download.model);
                                } else if (link_ready) {
                                  context.peer.send(msg::DictationPrepare{.model = download.model});
                                }
                              },
                              [&](const DictationRequest::RefreshMicrophones&) {
                                // Asked as fresh, so a listing already running is followed by
                                // another; resetting the time puts the periodic one off by a full
                                // interval.
                                ask_for_microphones(true);
                                mics_listed_at_ = now();
                              },
                              [&](const DictationRequest::Choose& choose) {
                                settings_ = choose.dictation;
                                // Covers a model that became ready earlier without being the
                                // chosen one, which inventory_step will not look at again.
                                if (is_ready(downloader_->state(settings_.model))) recognizer_.preload(settings_.model);
                              }},
             request.value);
  publish();
}

// ---- the HUD ----

void SpeechDictationService::show_hud(std::string_view title, std::string_view body, platform::HudTone tone,
                                      bool timed) {
  const float scale = hud_->scale_factor();
  // An error frame leaves out the preview, so words from the failed dictation do not appear beside
  // the message.
  const std::string_view preview =
      tone.kind() == platform::HudTone::Kind::Error ? std::string_view() : std::string_view(hud_preview_);
  hud_->show_frame(draw_hud_(title, body, tone, preview, scale));
  // An untimed frame also clears the old deadline; otherwise a recording started soon after an
  // error would lose its HUD when the error's three seconds ran out.
  hud_hide_at_ = timed ? std::optional(now() + kErrorShownFor) : std::nullopt;
}

void SpeechDictationService::show_listening(std::uint8_t level, bool remote) {
  std::string body = "Release the key to type here";
  if (remote) {
    // With the label "PC" this reads "Using the PC microphone"; before a label is known it reads
    // "Using the other computer's microphone".
    body = "Using the " + peer_label_.value_or("other computer's") + " microphone · release to type here";
  }
  show_hud("Listening", body, platform::HudTone::listening(level), false);
}

void SpeechDictationService::show_writing() {
  show_hud("Writing…", "Turning speech into text", platform::HudTone::writing(writing_step_), false);
}

void SpeechDictationService::show_error(std::string_view text) {
  // Splits at the first separator: "Microphone unavailable — there is no audio system" becomes a
  // title and a body. The separator's size is in bytes, as are the positions, so the multi-byte
  // dash is skipped whole. Text without one becomes the title alone.
  const std::size_t split = text.find(kHudSeparator);
  if (split == std::string_view::npos) {
    show_hud(text, {}, platform::HudTone::error(), true);
  } else {
    show_hud(text.substr(0, split), text.substr(split + kHudSeparator.size()), platform::HudTone::error(), true);
  }
}

void SpeechDictationService::hide_hud() {
  hud_->hide();
  hud_hide_at_.reset();
  // Cleared so that the next dictation does not open with the words of the last one.
  hud_preview_.clear();
}

}  // namespace brindlepot::app
