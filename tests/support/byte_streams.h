#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "net/link/byte_stream.h"

namespace brindlepot::test {

using net::ByteStream;
using net::IoError;

// One end of a connected AF_UNIX stream socket pair: blocking, like the link's TCP sockets.
class FdStream final : public ByteStream {
 public:
  explicit FdStream(int fd) : fd_(fd) {}
  ~FdStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FdStream(const FdStream&) = delete;
  FdStream& operator=(const FdStream&) = delete;

  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) override {
    const ssize_t received = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (received < 0) return std::unexpected(IoError{std::error_code(errno, std::system_category()), {}});
    return static_cast<std::size_t>(received);
  }
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) return std::unexpected(IoError{std::error_code(errno, std::system_category()), {}});
    return static_cast<std::size_t>(sent);
  }

  // A second handle of the same connection, as the link gives its reader and writer.
  std::unique_ptr<FdStream> clone() const { return std::make_unique<FdStream>(::dup(fd_)); }
  void shutdown() const { ::shutdown(fd_, SHUT_RDWR); }
  // Raw access for tests that play a misbehaving peer.
  void send_raw(std::span<const std::uint8_t> bytes) {
    auto sent = net::write_all(*this, bytes);
    if (!sent) throw std::system_error(sent.error().code);
  }

 private:
  int fd_;
};

struct SocketPair {
  std::unique_ptr<FdStream> a;
  std::unique_ptr<FdStream> b;

  SocketPair() {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::system_error(errno, std::system_category());
    a = std::make_unique<FdStream>(fds[0]);
    b = std::make_unique<FdStream>(fds[1]);
  }
};

// Everything written, with the size of each write call.
class RecordingStream final : public ByteStream {
 public:
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> writes;
  // When set, every write fails with it (after failures_after successful writes).
  std::optional<IoError> failure;
  std::size_t failures_after = 0;
  // When set, each write takes at most this many bytes; 0 makes writes take nothing.
  std::optional<std::size_t> max_write;

  std::expected<std::size_t, IoError> read(std::span<std::uint8_t>) override { return 0; }
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> data) override {
    if (failure && writes.size() >= failures_after) return std::unexpected(*failure);
    const std::size_t taken = std::min(data.size(), max_write.value_or(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(taken));
    writes.push_back(taken);
    return taken;
  }
};

// Hands out fixed bytes in reads of at most `max_read` bytes, then the end of the stream. Errors
// can be scheduled at byte offsets: the read that would cross one fails instead, once.
class ScriptedSource final : public ByteStream {
 public:
  explicit ScriptedSource(std::vector<std::uint8_t> data, std::size_t max_read = SIZE_MAX)
      : data_(std::move(data)), max_read_(max_read) {}

  void fail_at(std::size_t offset, IoError error) { failures_.emplace_back(offset, std::move(error)); }
  std::size_t position() const { return position_; }

  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) override {
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
      if (it->first == position_) {
        IoError error = std::move(it->second);
        failures_.erase(it);
        return std::unexpected(std::move(error));
      }
    }
    std::size_t count = std::min({buffer.size(), data_.size() - position_, max_read_});
    for (const auto& [offset, error] : failures_) {
      if (offset > position_) count = std::min(count, offset - position_);
    }
    if (count > 0) std::memcpy(buffer.data(), data_.data() + position_, count);
    position_ += count;
    return count;
  }
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override { return bytes.size(); }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t max_read_;
  std::size_t position_ = 0;
  std::deque<std::pair<std::size_t, IoError>> failures_;
};

}  // namespace brindlepot::test
