#include "net/sockets/socket_error.h"

#include <fmt/core.h>

#include "net/sockets/detail/os.h"

namespace brindlepot::net {

namespace {

#ifdef _WIN32
// Texts for the codes callers act on, for systems whose message tables lack Winsock's (Wine).
std::string fallback_text(int code) {
  switch (code) {
    case WSAEADDRINUSE:
      return "address already in use";
    case WSAEADDRNOTAVAIL:
      return "address not available";
    case WSAETIMEDOUT:
      return "connection timed out";
    case WSAECONNREFUSED:
      return "connection refused";
    case WSAECONNRESET:
      return "connection reset by peer";
    case WSAECONNABORTED:
      return "connection aborted";
    case WSAESHUTDOWN:
      return "socket shut down";
    case WSAEMSGSIZE:
      return "message too long";
    case WSAENETUNREACH:
      return "network unreachable";
    case WSAEHOSTUNREACH:
      return "host unreachable";
    case WSAHOST_NOT_FOUND:
      return "host not found";
    default:
      return fmt::format("socket error {}", code);
  }
}
#endif

std::string system_text(int code) {
#ifdef _WIN32
  char* buffer = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                     reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  // The system's texts end in a line break, which a log line does not want.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = fallback_text(code);
  return text;
#else
  char buffer[256] = {};
  // GNU strerror_r may return a static text instead of filling the buffer.
  return std::string(strerror_r(code, buffer, sizeof buffer));
#endif
}

}  // namespace

SocketError SocketError::last_os_error() {
  return from_os(detail::last_error_code());
}

SocketError SocketError::from_os(int code) {
  return SocketError(Kind::Os, code, system_text(code));
}

SocketError SocketError::from_resolver(int code) {
#ifdef _WIN32
  // Winsock's resolver reports WSA codes, which have system texts of their own.
  return SocketError(Kind::Resolve, code, system_text(code));
#else
  if (code == EAI_SYSTEM) return SocketError(Kind::Resolve, code, system_text(errno));
  return SocketError(Kind::Resolve, code, gai_strerror(code));
#endif
}

SocketError SocketError::own(Kind kind, std::string message) {
  return SocketError(kind, 0, std::move(message));
}

std::string SocketError::message() const {
  if (kind_ == Kind::Os) return fmt::format("{} (os error {})", text_, os_code_);
  return text_;
}

bool SocketError::is_timed_out() const {
  return kind_ == Kind::Os && is_timed_out_code(os_code_);
}

bool SocketError::is_address_in_use() const {
  return kind_ == Kind::Os && is_address_in_use_code(os_code_);
}

bool SocketError::is_connection_refused() const {
#ifdef _WIN32
  return kind_ == Kind::Os && os_code_ == WSAECONNREFUSED;
#else
  return kind_ == Kind::Os && os_code_ == ECONNREFUSED;
#endif
}

bool SocketError::is_message_too_long() const {
#ifdef _WIN32
  return kind_ == Kind::Os && os_code_ == WSAEMSGSIZE;
#else
  return kind_ == Kind::Os && os_code_ == EMSGSIZE;
#endif
}

bool is_address_in_use_code(int os_code) {
#ifdef _WIN32
  return os_code == WSAEADDRINUSE;
#else
  return os_code == EADDRINUSE;
#endif
}

bool is_timed_out_code(int os_code) {
#ifdef _WIN32
  return os_code == WSAETIMEDOUT;
#else
  // A blocking socket whose SO_RCVTIMEO / SO_SNDTIMEO ran out reports EAGAIN; the layer's
  // sockets are blocking wherever a caller can see that code.
  return os_code == ETIMEDOUT || os_code == EAGAIN || os_code == EWOULDBLOCK;
#endif
}

int address_in_use_code() {
#ifdef _WIN32
  return WSAEADDRINUSE;
#else
  return EADDRINUSE;
#endif
}

int timed_out_code() {
#ifdef _WIN32
  return WSAETIMEDOUT;
#else
  return ETIMEDOUT;
#endif
}

}  // namespace brindlepot::net
