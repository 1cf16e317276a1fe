#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "net/sockets/socket.h"
#include "net/sockets/socket_error.h"
#include "net/sockets/tcp_listener.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// A listener that only programs of this computer reach, named by a text: on POSIX the path of a
// Unix-domain socket, which crosses network namespaces through the file system; on Windows a
// port number on 127.0.0.1. Accepted connections are blocking streams (TcpStream reads and
// writes any stream socket); accepting waits with a limit, so the accepting thread sees its stop
// flag.
class LocalListener {
 public:
  // A path that exists already is refused rather than replaced.
  static std::expected<LocalListener, SocketError> bind(std::string_view name);

  LocalListener(LocalListener&&) noexcept = default;
  LocalListener& operator=(LocalListener&&) noexcept = default;
  LocalListener(const LocalListener&) = delete;
  LocalListener& operator=(const LocalListener&) = delete;
  // Removes the socket's path on POSIX.
  ~LocalListener();

  // The next connection, or a timed-out error once `timeout` has passed.
  std::expected<TcpStream, SocketError> accept_within(std::chrono::milliseconds timeout);

 private:
#ifdef _WIN32
  explicit LocalListener(TcpListener listener) : listener_(std::move(listener)) {}
  TcpListener listener_;
#else
  LocalListener(Socket socket, std::filesystem::path path) : socket_(std::move(socket)), path_(std::move(path)) {}
  Socket socket_;
  std::filesystem::path path_;
#endif
};

}  // namespace brindlepot::net
