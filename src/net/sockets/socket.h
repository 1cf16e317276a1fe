#pragma once

#include <chrono>
#include <cstdint>
#include <expected>

#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// Owns one system socket (a SOCKET on Windows, a file descriptor elsewhere) and closes it once.
class Socket {
 public:
#ifdef _WIN32
  using Native = std::uintptr_t;
  static constexpr Native kInvalidNative = ~Native{0};
#else
  using Native = int;
  static constexpr Native kInvalidNative = -1;
#endif

  Socket() = default;
  explicit Socket(Native handle) : handle_(handle) {}
  Socket(Socket&& other) noexcept : handle_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    close();
  }

  bool is_open() const {
    return handle_ != kInvalidNative;
  }
  Native native() const {
    return handle_;
  }
  // Gives up ownership without closing.
  Native release();
  // Closes now; a failing close has nothing left to undo, so it is not reported.
  void close();

  // A second handle of the same socket (dup on POSIX, WSADuplicateSocket on Windows). Options,
  // shutdown and the connection are shared; each handle is closed on its own.
  std::expected<Socket, SocketError> try_clone() const;

 private:
  Native handle_ = kInvalidNative;
};

// The socket-option form of a time-out: whole milliseconds, rounded up, capped at the largest
// 32-bit value. A zero (or negative) duration would mean "no time-out" to the system, so it is
// refused as invalid input.
std::expected<std::uint32_t, SocketError> socket_timeout_millis(std::chrono::nanoseconds timeout);

}  // namespace brindlepot::net
