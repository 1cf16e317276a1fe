#pragma once

// Socket tricks the socket layer has no call for, because the program never needs them: a
// connection from a chosen local address (another computer, on loopback) and a connection
// ended by a reset (a peer whose process died).

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <optional>
#include <string>

#include "net/sockets/socket.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::test {

namespace raw_detail {
#ifdef _WIN32
using Native = SOCKET;
inline bool valid(Native handle) { return handle != INVALID_SOCKET; }
inline void close_native(Native handle) { closesocket(handle); }
inline void start() {
  WSADATA data;
  (void)WSAStartup(MAKEWORD(2, 2), &data);
}
#else
using Native = int;
inline bool valid(Native handle) { return handle >= 0; }
inline void close_native(Native handle) { ::close(handle); }
inline void start() {}
#endif

inline sockaddr_in v4(const std::string& ip, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  (void)inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
  return address;
}
}  // namespace raw_detail

// A blocking TCP connection to the IPv4 `target` from `source_ip` (such as "127.0.0.2");
// none when the system refuses.
inline std::optional<net::TcpStream> connect_from(const std::string& source_ip, const net::SocketAddress& target) {
  raw_detail::start();
  const raw_detail::Native handle = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (!raw_detail::valid(handle)) return std::nullopt;
  const sockaddr_in local = raw_detail::v4(source_ip, 0);
  const sockaddr_in remote = raw_detail::v4(target.ip().to_string(), target.port());
  if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(handle, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    raw_detail::close_native(handle);
    return std::nullopt;
  }
  return net::TcpStream(net::Socket(static_cast<net::Socket::Native>(handle)));
}

// Makes the close of the last handle of `stream` reset the connection instead of ending it, as
// the system does for a process that dies; the caller then closes it.
inline void reset_on_close(const net::TcpStream& stream) {
  linger abort{};
  abort.l_onoff = 1;
  abort.l_linger = 0;
  (void)::setsockopt(static_cast<raw_detail::Native>(stream.socket().native()), SOL_SOCKET, SO_LINGER,
                     reinterpret_cast<const char*>(&abort), sizeof abort);
}

}  // namespace brindlepot::test
