#pragma once

#include <expected>
#include <functional>
#include <memory>

#include "app/base/os_services.h"
#include "app/dictation/dictation_service.h"
#include "app/engine/engine.h"
#include "core/base/thread_spawner.h"
#include "app/visuals/ribbon_renderer.h"
#include "core/base/clock.h"
#include "net/link/link_config.h"
#include "net/link/peer_link.h"
#include "net/net_error.h"
#include "net/identity/secret_protector.h"
#include "platform/platform_adapter.h"
#include "platform/platform_error.h"

namespace brindlepot::app {

// Starts the peer link from the record the runtime built (PeerLink::start, after filling in what
// the runtime leaves open, such as the session runner).
using LinkStarter = std::function<std::expected<net::PeerLink, net::NetError>(net::LinkConfig config)>;

// Guards the identity key on disk: the system's per-user data protection where the OS services
// have one (Windows), elsewhere an owner-only file.
const net::SecretProtector& default_identity_protector();

// PeerLink::start with the link's real session runner (establishment, pairing, reader and
// writer) unless the record brings its own.
LinkStarter default_link_starter();

// What a runtime is built from besides its settings, identity and folder. Every part has a
// default; tests swap in fakes (a mock platform, a link with a scripted session, a failing thread
// spawner) so that several runtimes can live in one process.
struct RuntimeParts {
  PlatformFactory make_platform = os_services().make_platform;
  LinkStarter start_link = default_link_starter();
  // The idle service by default, so a runtime opens no microphone and starts no recogniser unless
  // the program (or a test) asks for the real one.
  DictationServiceFactory make_dictation = idle_dictation_service_factory();
  // Where the dictation service publishes its status; must outlive the runtime.
  DictationSnapshotSlot* dictation_snapshot = &DictationSnapshotSlot::process();
  // Time for the runtime's timers and capture stamps, the link, the engine and its pointer
  // output, the burst and the trace; must outlive the runtime.
  const core::Clock* clock = &core::system_clock();
  // None: the engine's own pointer output.
  PointerOutputStarter start_pointer_output;
  // Starts the crossing-burst and motion-trace threads.
  core::ThreadSpawner spawn_thread = core::system_thread_spawner();
  RibbonRenderer ribbon_renderer = default_ribbon_renderer();
  // Must outlive the runtime.
  const net::SecretProtector* identity_protector = &default_identity_protector();
};

// The program's parts: the defaults, with the real dictation service recording from the OS
// services' microphones and publishing to the process-wide slot the interface reads.
RuntimeParts program_runtime_parts();

}  // namespace brindlepot::app
