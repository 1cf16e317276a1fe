#include "net/sockets/local_listener.h"

#include <charconv>

#include "net/sockets/detail/os.h"

#ifndef _WIN32
#include <sys/un.h>
#endif

namespace brindlepot::net {

#ifdef _WIN32

std::expected<LocalListener, SocketError> LocalListener::bind(std::string_view name) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), port);
  if (name.empty() || error != std::errc() || end != name.data() + name.size() || port == 0 || port > 65535) {
    return std::unexpected(
        SocketError::own(SocketError::Kind::InvalidAddress, "a local listener here is a port number from 1 to 65535"));
  }
  auto listener = TcpListener::bind(SocketAddress(core::IpAddress::v4(127, 0, 0, 1), static_cast<std::uint16_t>(port)));
  if (!listener) return std::unexpected(listener.error());
  return LocalListener(std::move(*listener));
}

LocalListener::~LocalListener() = default;

std::expected<TcpStream, SocketError> LocalListener::accept_within(std::chrono::milliseconds timeout) {
  auto accepted = listener_.accept_for(timeout);
  if (!accepted) return std::unexpected(accepted.error());
  return std::move(accepted->stream);
}

#else

std::expected<LocalListener, SocketError> LocalListener::bind(std::string_view name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() >= sizeof address.sun_path || name.find('\0') != std::string_view::npos) {
    return std::unexpected(SocketError::own(SocketError::Kind::InvalidAddress,
                                            "a local socket path must be 1 to 107 bytes without a NUL byte"));
  }
  name.copy(address.sun_path, name.size());
  const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (handle < 0) return std::unexpected(SocketError::last_os_error());
  Socket socket(handle);
  if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return std::unexpected(SocketError::last_os_error());
  LocalListener listener(std::move(socket), std::filesystem::path(name));
  if (::listen(handle, TcpListener::kDefaultBacklog) != 0) return std::unexpected(SocketError::last_os_error());
  if (auto done = detail::set_nonblocking(listener.socket_, true); !done) return std::unexpected(done.error());
  return listener;
}

LocalListener::~LocalListener() {
  if (!socket_.is_open()) return;
  socket_.close();
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

std::expected<TcpStream, SocketError> LocalListener::accept_within(std::chrono::milliseconds timeout) {
  sockaddr_storage storage{};
  detail::SockLen length = sizeof storage;
  auto accepted = detail::accept_connection(socket_, timeout, storage, length);
  if (!accepted) return std::unexpected(accepted.error());
  return TcpStream(std::move(*accepted));
}

#endif

}  // namespace brindlepot::net
