#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace brindlepot::net {

// One failure of the socket layer. An operating-system failure keeps its native code (errno on
// POSIX, the WSAGetLastError value on Windows) and the system's text for it; the layer's own
// failures carry a kind and a fixed message.
class SocketError {
 public:
  enum class Kind {
    Os,              // a system call failed; `os_code` holds its code
    Resolve,         // the name resolver failed; `os_code` holds its EAI_* / WSA code
    InvalidAddress,  // a text that is not an IP address or socket address
    InvalidInput,    // an argument the system would refuse, found before calling it
    UnexpectedEof,   // the peer closed the stream before a whole buffer was read
    WriteZero,       // a send wrote nothing although bytes remained
  };

  // The failure of the last socket call on this thread (errno / WSAGetLastError).
  static SocketError last_os_error();
  static SocketError from_os(int code);
  static SocketError from_resolver(int code);
  static SocketError own(Kind kind, std::string message);

  Kind kind() const { return kind_; }
  // The native code of an Os or Resolve failure; 0 for the layer's own failures.
  int os_code() const { return os_code_; }
  // The system's text for an Os or Resolve failure, or the layer's own message.
  const std::string& text() const { return text_; }
  // The text followed by " (os error N)" for Os failures: the code stays visible in logs.
  std::string message() const;

  // A blocking call ran into its receive, send, connect or accept time-out.
  bool is_timed_out() const;
  bool is_address_in_use() const;
  bool is_connection_refused() const;
  // A datagram did not fit the receive buffer (its tail was discarded).
  bool is_message_too_long() const;

  friend bool operator==(const SocketError&, const SocketError&) = default;

 private:
  SocketError(Kind kind, int code, std::string text) : kind_(kind), os_code_(code), text_(std::move(text)) {}

  Kind kind_;
  int os_code_;
  std::string text_;
};

// Code tests for callers that keep only the native code, such as an error chain that recorded
// `os_code()` of a cause.
bool is_address_in_use_code(int os_code);
bool is_timed_out_code(int os_code);

// The native codes the layer itself reports (EADDRINUSE / WSAEADDRINUSE and so on), for tests
// and for callers that build an error of their own.
int address_in_use_code();
int timed_out_code();

}  // namespace brindlepot::net
