#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace brindlepot::app {

// The wire codes of the safety pause, its resume and the emergency releases.
inline constexpr std::string_view kSafetyPauseCode = "input_safety_pause_v1";
inline constexpr std::string_view kSafetyResumeCode = "input_safety_resume_v1";
inline constexpr std::string_view kSafetyResumeMessage = "The user resumed sharing.";
inline constexpr std::string_view kEmergencyReleaseCode = "emergency_release";
inline constexpr std::string_view kEmergencyReclaimCode = "emergency_reclaim";
inline constexpr std::string_view kEmergencyHandbackCode = "emergency_handback";
inline constexpr std::string_view kEmergencyStatusMessage = "the peer performed an emergency release";

// Why sharing was paused: the first reason of an episode is the one the interface shows.
inline constexpr std::string_view kPausedByPeer = "Sharing was paused for safety on the other computer.";
inline constexpr std::string_view kPausedLeaseExpired =
    "Sharing stopped responding; physical controls have been released.";
inline constexpr std::string_view kPausedStuckOperation =
    "An input operation stopped responding; physical controls have been released.";
inline constexpr std::string_view kPausedMovementRefused =
    "Windows or macOS stopped accepting movement; physical controls have been released.";
inline constexpr std::string_view kPausedProtectedDesktopOnResume =
    "Unlock Windows or finish its permission prompt using the PC's own controls.";
inline constexpr std::string_view kPausedProtectedDesktop =
    "Windows is locked or showing a protected screen; use its own controls, then resume sharing.";
inline constexpr std::string_view kPausedPeerSilent =
    "The other computer stopped responding to input; physical controls have been released.";
inline constexpr std::string_view kPausedFromTray = "Sharing paused from the Windows tray.";

// Why a resume was refused; the peer receives the text as the message of a pause status.
inline constexpr std::string_view kResumeRefusedStuckOperation =
    "The operating system has not finished the blocked input operation.";
inline constexpr std::string_view kResumeRefusedProtectedDesktop = "The protected Windows screen is still active.";
inline constexpr std::string_view kResumeRefusedOwedReleases =
    "Windows or macOS has not yet released the previous input.";

// This computer's own crossing was refused because its input could not be suppressed; reported to
// this computer's runtime only, once per run of failures.
inline constexpr std::string_view kSuppressionFailedCode = "input_suppression_failed";
// After such a refusal the pointer must leave the edge band, or this long must pass, before the
// next attempt.
inline constexpr std::chrono::seconds kCrossingRetryInterval{1};

// An input operation of the pointer output under way this long is stuck.
inline constexpr std::uint64_t kStuckOperationUs = 2'000'000;
// Owed key releases are tried again at most this often.
inline constexpr std::chrono::milliseconds kReleaseRetryInterval{100};

// Whether the pointer output's current platform call, begun at `started_us` (0: none under way),
// has been under way for the stuck limit or longer at `now_us` (both on the pointer output's
// operation stamp scale).
constexpr bool operation_stuck(std::uint64_t started_us, std::uint64_t now_us) {
  return started_us != 0 && now_us > started_us && now_us - started_us >= kStuckOperationUs;
}

}  // namespace brindlepot::app
