#include "net/socket_net_error.h"

#include <system_error>

namespace brindlepot::net {

NetError to_net_error(const SocketError& error) {
  std::error_code code;
  switch (error.kind()) {
    case SocketError::Kind::Os: code = std::error_code(error.os_code(), std::system_category()); break;
    case SocketError::Kind::Resolve: code = std::make_error_code(std::errc::address_not_available); break;
    case SocketError::Kind::InvalidAddress:
    case SocketError::Kind::InvalidInput: code = std::make_error_code(std::errc::invalid_argument); break;
    case SocketError::Kind::UnexpectedEof:
    case SocketError::Kind::WriteZero: code = std::make_error_code(std::errc::io_error); break;
  }
  return NetError(IoError{code, error.message()});
}

bool is_address_in_use(const NetError& error) {
  if (error.kind() != NetError::Kind::Io) return false;
  const std::error_code& code = error.io_error().code;
  return code.category() == std::system_category() && is_address_in_use_code(code.value());
}

}  // namespace brindlepot::net
