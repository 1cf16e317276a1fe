#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindlepot::core {

// The program's version text: announced to the peer in its greetings and compared by the
// version checks of the tray, the single-running-copy guard and the updater.
// Set from the project version in CMake, so the build and the program agree.
inline constexpr std::string_view kAppVersion = VELNOR_VERSION;

// Version codes compare like their versions. The code is one more than
// major·1,000,000 + minor·1,000 + patch, so 0 stays free to mean "unknown" between copies.
using VersionCode = std::uint32_t;
inline constexpr VersionCode kUnknownVersionCode = 0;

// The code of "major.minor.patch": exactly three parts split at every ".", each one or more
// digits after at most one "+", fitting 32 bits, with major ≤ 4000 and minor, patch ≤ 999.
// Anything else (spaces included) has no code.
std::optional<VersionCode> pack_version(std::string_view text);

// The version text of a code ("0.1.49" for 1,050); none for 0 and for numbers no version gives.
std::optional<std::string> unpack_version(VersionCode code);

}  // namespace brindlepot::core
