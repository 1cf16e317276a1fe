#pragma once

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

#include "core/base/ip_address.h"
#include "net/link/byte_stream.h"
#include "net/link/tcp_byte_stream.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_listener.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::test {

using net::ByteStream;
using net::IoError;

// One end of a connected loopback TCP pair: blocking, like the link's own sockets, and the same
// on every system the tests run on.
class SocketStream final : public ByteStream {
 public:
  explicit SocketStream(net::TcpStream stream) : stream_(std::move(stream)) {}

  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) override { return stream_.read(buffer); }
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override {
    return stream_.write(bytes);
  }

  // A second handle of the same connection, as the link gives its reader and writer.
  std::unique_ptr<SocketStream> clone() const {
    auto copy = stream_.socket().try_clone();
    if (!copy) throw std::system_error(std::make_error_code(std::errc::io_error), copy.error().message());
    return std::make_unique<SocketStream>(std::move(*copy));
  }
  void shutdown() const { (void)stream_.socket().shutdown(net::Shutdown::Both); }
  // Raw access for tests that play a misbehaving peer.
  void send_raw(std::span<const std::uint8_t> bytes) {
    auto sent = net::write_all(*this, bytes);
    if (!sent) throw std::system_error(sent.error().code);
  }

 private:
  mutable net::TcpByteStream stream_;
};

struct SocketPair {
  std::unique_ptr<SocketStream> a;
  std::unique_ptr<SocketStream> b;

  SocketPair() {
    auto fail = [](const net::SocketError& error) {
      return std::system_error(std::make_error_code(std::errc::io_error), error.message());
    };
    auto listener = net::TcpListener::bind(net::SocketAddress(core::IpAddress::v4_loopback(), 0));
    if (!listener) throw fail(listener.error());
    auto address = listener->local_address();
    if (!address) throw fail(address.error());
    auto connected = net::TcpStream::connect(*address, std::chrono::seconds(10));
    if (!connected) throw fail(connected.error());
    auto accepted = listener->accept();
    if (!accepted) throw fail(accepted.error());
    a = std::make_unique<SocketStream>(std::move(*connected));
    b = std::make_unique<SocketStream>(std::move(accepted->stream));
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
