// One side of the cross-lane link test (crosslane.sh): a peer link with a fresh identity pairs
// with the other side, opens a session with the QUIC motion channel, sends a clipboard text over
// the reliable link and motion over QUIC, and passes once it has the peer's text, the peer's
// motion and the peer's word that its own motion arrived. Built from the same source in the
// native and the Windows lane, so a Linux build and a Windows build (under Wine) meet here.
//
//   link_peer (--listen | --dial 127.0.0.1:<port>) --dir <folder> [--name <name>] [--deadline-ms <ms>]
//
// Standard output, one line each, flushed at once: "listening <port>", "code <six digits>",
// "session quic", "received message <text>", "received motion", "ok". A failure prints
// "error <text>" on standard error and exits 1.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/base/clock.h"
#include "core/base/hex.h"
#include "core/base/ip_address.h"
#include "core/base/sha256.h"
#include "core/base/unix_time.h"
#include "core/wire/message.h"
#include "net/identity/device_identity.h"
#include "net/identity/secret_protector.h"
#include "net/identity/trust_store.h"
#include "net/link/link_config.h"
#include "net/link/link_event.h"
#include "net/link/peer_link.h"
#include "net/link/realtime_negotiation.h"
#include "net/realtime/quic_realtime_factory.h"
#include "net/sockets/socket_address.h"

namespace {

using namespace brindlepot;
using namespace std::chrono_literals;

#ifdef _WIN32
constexpr std::string_view kBuild = "windows";
#else
constexpr std::string_view kBuild = "linux";
#endif

// Motion datagrams may be lost: until the peer confirms one arrived, another follows this often.
constexpr auto kMotionInterval = 20ms;
// How often a session that is up but whose motion channel is not yet active is looked at again.
constexpr auto kStatusInterval = 20ms;

constexpr std::string_view kHelloPrefix = "hello from ";
constexpr std::string_view kMotionAckPrefix = "motion received by ";

struct Options {
  bool listen = false;
  std::string dial;
  std::filesystem::path dir;
  std::string name;
  std::chrono::milliseconds deadline = 30s;
};

// The link's threads (the pairing prompt) and the main thread both print.
std::mutex output_mutex;

void say(std::string_view line) {
  std::lock_guard lock(output_mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int fail(std::string_view text) {
  std::lock_guard lock(output_mutex);
  std::fprintf(stderr, "error %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  return 1;
}

void note(std::string_view text) {
  std::lock_guard lock(output_mutex);
  std::fprintf(stderr, "note %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

std::optional<Options> parse_options(const std::vector<std::string_view>& args, std::string& problem) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--listen") {
      options.listen = true;
    } else if (arg == "--dial" && has_value) {
      options.dial = std::string(args[++i]);
    } else if (arg == "--dir" && has_value) {
      options.dir = std::filesystem::path(std::string(args[++i]));
    } else if (arg == "--name" && has_value) {
      options.name = std::string(args[++i]);
    } else if (arg == "--deadline-ms" && has_value) {
      const std::string_view value = args[++i];
      unsigned long milliseconds = 0;
      const auto parsed = std::from_chars(value.data(), value.data() + value.size(), milliseconds);
      if (parsed.ec != std::errc{} || parsed.ptr != value.data() + value.size() || milliseconds == 0) {
        problem = "bad --deadline-ms " + std::string(value);
        return std::nullopt;
      }
      options.deadline = std::chrono::milliseconds(milliseconds);
    } else {
      problem = "unexpected argument " + std::string(arg);
      return std::nullopt;
    }
  }
  if (options.listen == !options.dial.empty()) {
    problem = "give exactly one of --listen and --dial <address>";
    return std::nullopt;
  }
  if (options.dir.empty()) {
    problem = "--dir <folder> is required";
    return std::nullopt;
  }
  if (options.name.empty()) options.name = options.listen ? "listener" : "dialer";
  return options;
}

core::Message clipboard_text(const net::DeviceIdentity& identity, std::uint64_t change_id, std::string text) {
  std::string digest = core::to_hex(core::sha256(text));
  return core::msg::ClipboardText{
      .change_id = change_id, .origin = identity.device_id, .sha256 = std::move(digest), .text = std::move(text)};
}

core::Message motion_sample(std::uint64_t sequence) {
  return core::msg::MouseMotion{.handoff_sequence = 1,
                                .sequence = sequence,
                                .captured_at_us = core::unix_time_us(core::system_clock()),
                                .sent_at_us = 0,
                                .target_dx = 4.0,
                                .target_dy = -3.0};
}

// What this side still waits for; the run passes when nothing is left.
struct Progress {
  bool connected = false;
  bool session_ready = false;  // "session quic" printed and our hello queued
  bool peer_hello = false;
  bool motion_received = false;
  bool confirmation_sent = false;    // we told the peer its motion arrived
  bool motion_acknowledged = false;  // the peer confirmed our motion arrived

  bool done() const {
    return session_ready && peer_hello && motion_received && confirmation_sent && motion_acknowledged;
  }

  std::string missing() const {
    std::string text;
    const auto add = [&text](bool have, std::string_view what) {
      if (have) return;
      if (!text.empty()) text += ", ";
      text += what;
    };
    add(connected, "session");
    add(session_ready, "QUIC motion channel");
    add(peer_hello, "the peer's message");
    add(motion_received, "the peer's motion");
    add(motion_acknowledged, "the peer's confirmation of our motion");
    return text;
  }
};

int run(const Options& options) {
  const core::Clock& clock = core::system_clock();
  const core::Instant deadline = clock.now() + options.deadline;

  std::error_code made_error;
  std::filesystem::create_directories(options.dir, made_error);
  if (made_error) return fail("cannot create " + options.dir.string() + ": " + made_error.message());

  const std::string device_name = "link_peer " + options.name + " (" + std::string(kBuild) + ")";
  auto identity = net::load_or_create_identity(options.dir, device_name, net::owner_only_file_protector());
  if (!identity) return fail("identity: " + identity.error().message());

  net::LinkConfig config;
  config.identity = *identity;
  config.trust_store_path = options.dir / std::string(net::kTrustedPeersFileName);
  config.backoff = {.initial_delay = 50ms, .max_delay = 1s, .multiplier = 2.0, .jitter = 0.2, .max_attempts = std::nullopt};
  config.pairing_timeout = options.deadline;
  config.realtime = net::quic_realtime_factory();
  config.pairing_confirmer = [](std::string_view code, std::string_view, std::string_view) {
    say("code " + std::string(code));
    return true;
  };
  if (options.listen) {
    config.listen_addr = net::SocketAddress(core::IpAddress::v4_loopback(), 0);
  } else {
    config.peer_address = options.dial;
  }

  auto started = net::PeerLink::start(std::move(config));
  if (!started) return fail("cannot start the link: " + started.error().message());
  net::PeerLink& link = *started;
  if (options.listen) say("listening " + std::to_string(link.listen_address()->port()));

  Progress progress;
  std::uint64_t change_id = 0;
  std::uint64_t motion_sequence = 0;
  core::Instant next_motion = clock.now();

  const auto handle = [&](const net::LinkEvent& event) -> std::optional<std::string> {
    if (const auto* connected = event.get_if<net::LinkEvent::Connected>()) {
      progress.connected = true;
      note("connected to " + connected->peer_device_name);
    } else if (const auto* message = event.get_if<net::LinkEvent::Message>()) {
      const auto* text = message->message.get_if<core::msg::ClipboardText>();
      if (text == nullptr) return std::nullopt;
      say("received message " + text->text);
      if (text->text.starts_with(kHelloPrefix)) progress.peer_hello = true;
      if (text->text.starts_with(kMotionAckPrefix)) progress.motion_acknowledged = true;
    } else if (event.get_if<net::LinkEvent::RealtimeMotion>() != nullptr) {
      if (progress.motion_received) return std::nullopt;
      progress.motion_received = true;
      say("received motion");
    } else if (const auto* notice = event.get_if<net::LinkEvent::Notice>()) {
      if (notice->code == net::kRealtimeFallbackCode) return "no QUIC motion channel: " + notice->message;
      note(notice->code + ": " + notice->message);
    } else if (const auto* disconnected = event.get_if<net::LinkEvent::Disconnected>()) {
      progress.connected = false;
      note("disconnected: " + disconnected->reason);
    }
    return std::nullopt;
  };

  while (!progress.done()) {
    const core::Instant now = clock.now();
    if (now >= deadline) return fail("timed out waiting for " + progress.missing());

    if (progress.connected && !progress.session_ready && link.status().realtime_active) {
      progress.session_ready = true;
      say("session quic");
      if (auto sent = link.send(clipboard_text(*identity, ++change_id, std::string(kHelloPrefix) + options.name));
          !sent) {
        return fail("cannot send the message: " + sent.error().message());
      }
    }
    // The accepting side's motion channel may deliver before its session reports Connected,
    // and a clipboard text is refused until then.
    if (progress.session_ready && progress.motion_received && !progress.confirmation_sent) {
      progress.confirmation_sent = true;
      if (auto sent = link.send(clipboard_text(*identity, ++change_id, std::string(kMotionAckPrefix) + options.name));
          !sent) {
        return fail("cannot send the motion confirmation: " + sent.error().message());
      }
    }
    // Only while the channel is up: otherwise the link would carry the motion reliably.
    if (progress.session_ready && !progress.motion_acknowledged && now >= next_motion) {
      if (link.status().realtime_active) {
        // Not fatal: a peer that has finished may already have left while its confirmation still
        // waits in our event queue. The events decide; the deadline names what never came.
        if (auto sent = link.send(motion_sample(++motion_sequence)); !sent) {
          note("motion not sent: " + sent.error().message());
        }
      }
      next_motion = now + kMotionInterval;
    }

    core::Duration wait = deadline - now;
    if (progress.connected && !progress.session_ready) wait = std::min<core::Duration>(wait, kStatusInterval);
    if (progress.session_ready && !progress.motion_acknowledged) {
      wait = std::min<core::Duration>(wait, std::max<core::Duration>(next_motion - now, core::Duration::zero()));
    }
    auto event = link.events().recv_for(wait);
    if (!event) {
      if (event.error() == core::RecvError::Closed) return fail("the link's event channel closed");
      continue;
    }
    if (auto problem = handle(*event)) return fail(*problem);
  }
  // Stopping drains what is queued (the last confirmation) ahead of the goodbye.
  link.stop();
  say("ok");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string problem;
  const auto options = parse_options(args, problem);
  if (!options) return fail(problem);
  return run(*options);
}
