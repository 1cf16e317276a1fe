#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace brindlepot::app {

// A failed HTTP request. Statuses of 400 and above are errors that carry their code; transport
// failures carry libcurl's own description.
class HttpError {
 public:
  enum class Kind : std::uint8_t {
    Setup,        // the client could not be made or configured
    Transport,    // no response: name, connection, TLS, time-out before the head arrived
    Status,       // a response with a status of 400 or more
    Interrupted,  // the body broke off (closed, stalled, TLS) after the head arrived
    TooLarge,     // the body would pass the caller's byte limit
    Stopped,      // the caller's writer or progress callback asked to stop
  };

  static HttpError setup(std::string text) { return {Kind::Setup, 0, std::move(text)}; }
  static HttpError transport(std::string text) { return {Kind::Transport, 0, std::move(text)}; }
  static HttpError status(long code) { return {Kind::Status, code, {}}; }
  static HttpError interrupted(std::string text) { return {Kind::Interrupted, 0, std::move(text)}; }
  static HttpError too_large(std::uint64_t limit) { return {Kind::TooLarge, static_cast<long>(limit), {}}; }
  static HttpError stopped() { return {Kind::Stopped, 0, {}}; }

  Kind kind() const { return kind_; }
  // The status code for Status; 0 otherwise.
  long status_code() const { return kind_ == Kind::Status ? number_ : 0; }
  // libcurl's description for Setup, Transport and Interrupted.
  const std::string& text() const { return text_; }

  // "HTTP status 413", "the response is larger than 1024 bytes", or libcurl's text.
  std::string message() const;
  std::string debug() const;

  bool operator==(const HttpError&) const = default;

 private:
  HttpError(Kind kind, long number, std::string text) : kind_(kind), number_(number), text_(std::move(text)) {}

  Kind kind_;
  long number_;
  std::string text_;
};

std::ostream& operator<<(std::ostream& out, const HttpError& error);

}  // namespace brindlepot::app
