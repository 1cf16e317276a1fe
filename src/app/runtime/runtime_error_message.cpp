#include "app/runtime/runtime_error_message.h"

#include <cerrno>

#include "net/net_error.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::app {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool code_is_address_in_use(const std::error_code& code) {
  if (code == std::errc::address_in_use) return true;
  return (code.category() == std::system_category() || code.category() == std::generic_category()) &&
         net::is_address_in_use_code(code.value());
}

bool says_address_in_use(std::string_view text) {
  return contains(text, "Address already in use") || contains(text, "address already in use") ||
         contains(text, "Only one usage of each socket address");
}

bool address_in_use_in_chain(const AppError& error) {
  if (auto code = error.error_code(); code && code_is_address_in_use(*code)) return true;
  if (const auto* link = error.cause_if<net::NetError>(); link != nullptr && link->is_address_in_use()) {
    return true;
  }
  for (const std::string& text : error.chain()) {
    if (says_address_in_use(text)) return true;
  }
  return false;
}

}  // namespace

std::string runtime_error_message(std::string_view text) {
  if (contains(text, "protocol version")) return std::string(kProtocolVersionSentence);
  if (contains(text, "missing a required permission")) return std::string(kPermissionsSentence);
  if (contains(text, "address") && contains(text, "use")) return std::string(kPortInUseSentence);
  const auto feed = text.find('\n');
  if (feed == std::string_view::npos) return std::string(text);
  std::string_view line = text.substr(0, feed);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

std::string runtime_error_message(const AppError& error) {
  const std::string& outermost = error.message();
  // The two sentences tested before the port's keep their precedence.
  if (!contains(outermost, "protocol version") && !contains(outermost, "missing a required permission") &&
      address_in_use_in_chain(error)) {
    return std::string(kPortInUseSentence);
  }
  return runtime_error_message(outermost);
}

}  // namespace brindlepot::app
