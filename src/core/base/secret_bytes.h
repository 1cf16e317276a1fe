#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace brindlepot::core {

// Overwrites memory so that key material does not linger once freed; unlike a plain fill, the
// compiler may not drop it as a store nobody reads.
void wipe_secret(void* data, std::size_t size);

// Key material: N bytes (or, with the default extent, any number of bytes) that are wiped
// whenever this copy of them is overwritten, moved from or destroyed.
template <std::size_t N = std::dynamic_extent>
class SecretBytes {
  static constexpr bool kDynamic = N == std::dynamic_extent;
  using Storage = std::conditional_t<kDynamic, std::vector<std::uint8_t>, std::array<std::uint8_t, N>>;

 public:
  SecretBytes() = default;
  explicit SecretBytes(std::span<const std::uint8_t, N> bytes) {
    if constexpr (kDynamic) {
      bytes_.assign(bytes.begin(), bytes.end());
    } else {
      std::ranges::copy(bytes, bytes_.begin());
    }
  }
  // Takes over a buffer without leaving a copy behind.
  explicit SecretBytes(std::vector<std::uint8_t>&& bytes)
    requires kDynamic
      : bytes_(std::move(bytes)) {}

  SecretBytes(const SecretBytes& other) : bytes_(other.bytes_) {}
  SecretBytes& operator=(const SecretBytes& other) {
    if (this != &other) {
      wipe();
      bytes_ = other.bytes_;
    }
    return *this;
  }
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.wipe(); }
  SecretBytes& operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
      wipe();
      bytes_ = std::move(other.bytes_);
      other.wipe();
    }
    return *this;
  }
  ~SecretBytes() { wipe(); }

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  auto begin() const { return bytes_.begin(); }
  auto end() const { return bytes_.end(); }
  std::span<const std::uint8_t, N> bytes() const { return std::span<const std::uint8_t, N>(bytes_); }
  std::span<std::uint8_t, N> mutable_bytes() { return std::span<std::uint8_t, N>(bytes_); }

  // In constant time for equal sizes: how much of a guess was right must not show.
  friend bool operator==(const SecretBytes& a, const SecretBytes& b) {
    if (a.size() != b.size()) return false;
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<std::uint8_t>(a.bytes_[i] ^ b.bytes_[i]);
    return difference == 0;
  }

 private:
  void wipe() {
    wipe_secret(bytes_.data(), bytes_.size());
    if constexpr (kDynamic) bytes_.clear();
  }

  Storage bytes_{};
};

}  // namespace brindlepot::core
