#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "app/base/message_sender.h"
#include "app/dictation/dictation_snapshot.h"
#include "core/base/clock.h"
#include "core/settings/dictation_quality.h"
#include "core/wire/message.h"
#include "core/settings/settings_records.h"
#include "platform/dictation_hud.h"
#include "platform/platform_adapter.h"

namespace brindlepot::app {

// What the interface asks of the dictation service, carried unchanged by a runtime command.
struct DictationRequest {
  // Fetch a speech model here (on_peer false) or on the other computer.
  struct DownloadModel {
    bool on_peer = false;
    core::DictationQuality model = core::DictationQuality::Balanced;
    bool operator==(const DownloadModel&) const = default;
  };
  // List this computer's microphones again now.
  struct RefreshMicrophones {
    bool operator==(const RefreshMicrophones&) const = default;
  };
  // The dictation settings changed, by the user or by the peer.
  struct Choose {
    core::DictationConfig dictation;
    bool operator==(const Choose&) const = default;
  };

  std::variant<DownloadModel, RefreshMicrophones, Choose> value;

  bool operator==(const DictationRequest&) const = default;
};

// What the service may use of its runtime during one call: the way to the peer (fire and forget;
// the runtime logs and drops what the link refuses) and the platform, for typing text.
struct DictationContext {
  MessageSender& peer;
  platform::PlatformAdapter& platform;
  // The peer's devices drive the pointer here (Engine::peer_input_here): a text of the peer's may
  // then be typed unasked, as its keys could type it. Otherwise only texts this computer asked for.
  bool peer_input_here = false;
};

// The per-runtime dictation state machine. The runtime owns one and calls it on its own thread
// only; `link_ready` is true while the link reports a session established and ready.
class DictationService {
 public:
  virtual ~DictationService() = default;

  // Once per runtime tick: inventory, levels, previews and final texts for the peer.
  virtual void tick(DictationContext context, bool link_ready) = 0;
  // One of the eight dictation messages from the peer, accepted at any time.
  virtual void on_peer_message(const core::Message& message, DictationContext context) = 0;
  // A session was established with a peer labelled "Mac" or "PC".
  virtual void set_peer_label(std::string_view label) = 0;
  // The session ended: forget the peer's microphones and models and work meant for it.
  virtual void on_link_lost() = 0;
  // The Dictate key went down or up. `pointer_here` (false for every release) says whether this
  // computer holds the pointer: the text is typed here when it does or when the link is not
  // ready, and the chosen microphone decides which computer records.
  virtual void on_dictate_key(bool pressed, bool pointer_here, DictationContext context, bool link_ready) = 0;
  // Escape while the Dictate key is held.
  virtual void cancel(DictationContext context) = 0;
  virtual void handle_request(const DictationRequest& request, DictationContext context, bool link_ready) = 0;
};

// What a starting runtime hands the factory of its dictation service.
struct DictationServiceStart {
  // The settings' dictation table.
  core::DictationConfig settings;
  // The HUD the platform made for the service.
  std::shared_ptr<platform::DictationHud> hud;
  // This computer's label: "Mac" or "PC".
  std::string label;
  // The configuration folder: the speech models live under it.
  std::filesystem::path config_folder;
  // Monotonic and wall time; outlives the service.
  const core::Clock* clock = &core::system_clock();
  // Where the service publishes its status; outlives the service.
  DictationSnapshotSlot* snapshot_slot = &DictationSnapshotSlot::process();
};

// Builds the service of a starting runtime; it cannot fail.
using DictationServiceFactory = std::function<std::unique_ptr<DictationService>(DictationServiceStart start)>;

// A service that does nothing and sends nothing: dictation is off, sharing is not affected.
class IdleDictationService final : public DictationService {
 public:
  void tick(DictationContext, bool) override {}
  void on_peer_message(const core::Message&, DictationContext) override {}
  void set_peer_label(std::string_view) override {}
  void on_link_lost() override {}
  void on_dictate_key(bool, bool, DictationContext, bool) override {}
  void cancel(DictationContext) override {}
  void handle_request(const DictationRequest&, DictationContext, bool) override {}
};

// Makes an IdleDictationService, letting go of the HUD.
DictationServiceFactory idle_dictation_service_factory();

}  // namespace brindlepot::app
