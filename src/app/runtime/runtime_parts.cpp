/*
 * Fills in what a runtime is built from with the parts the real program uses. The protector wraps
 * the identity key through the OS services' data protection and turns platform errors into net
 * errors; where the services have none, the owner-only file protector stands in. The link starter
 * completes a config just before handing it to PeerLink::start.
 */
#include "app/runtime/runtime_parts.h"

#include <utility>

#include "app/dictation/speech_dictation_service.h"
#include "net/realtime/quic_realtime_factory.h"

namespace brindlepot::app {
namespace {

// The identity key wrapped with the system's per-user data protection.
class DataProtectionSecretProtector final : public net::SecretProtector {
 public:
  explicit DataProtectionSecretProtector(const platform::DataProtection& protection) : protection_(protection) {}

  bool protects() const override { return true; }
  std::expected<std::vector<std::uint8_t>, net::NetError> protect(std::span<const std::uint8_t> secret) const override {
    auto wrapped = protection_.protect(secret);
    if (!wrapped) return std::unexpected(net::NetError::io(wrapped.error()));
    return std::move(*wrapped);
  }
  std::expected<std::vector<std::uint8_t>, net::NetError> unprotect(
      std::span<const std::uint8_t> stored) const override {
    auto opened = protection_.unprotect(stored);
    if (!opened) return std::unexpected(net::NetError::io(opened.error()));
    return std::move(*opened);
  }

 private:
  const platform::DataProtection& protection_;
};

}  // namespace

const net::SecretProtector& default_identity_protector() {
  const platform::DataProtection* protection = os_services().data_protection.get();
  if (protection == nullptr) return net::owner_only_file_protector();
  // Built on the first call that gets here, then shared. It holds a reference, so the services'
  // protection object must live as long as callers use the protector.
  static const DataProtectionSecretProtector protector(*protection);
  return protector;
}

// The real session runner is the link's default; motion goes over QUIC when both sides manage it.
LinkStarter default_link_starter() {
  return [](net::LinkConfig config) {
    // A record with either hook set keeps both as they are; the QUIC factory goes in when neither
    // is set.
    if (!config.realtime.listen && !config.realtime.connect) config.realtime = net::quic_realtime_factory();
    return net::PeerLink::start(std::move(config));
  };
}

RuntimeParts program_runtime_parts() {
  RuntimeParts parts;
  SpeechDictationOptions dictation;
  dictation.audio = os_services().audio;
  parts.make_dictation = speech_dictation_service_factory(std::move(dictation));
  parts.dictation_snapshot = &DictationSnapshotSlot::process();
  return parts;
}

}  // namespace brindlepot::app
