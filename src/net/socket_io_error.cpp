#include "net/socket_io_error.h"

#include <system_error>

namespace brindlepot::net {

NetError io_error_from(const SocketError& error) {
  std::error_code code;
  switch (error.kind()) {
    case SocketError::Kind::Os: code = std::error_code(error.os_code(), std::system_category()); break;
    case SocketError::Kind::Resolve: code = std::make_error_code(std::errc::host_unreachable); break;
    case SocketError::Kind::InvalidAddress:
    case SocketError::Kind::InvalidInput: code = std::make_error_code(std::errc::invalid_argument); break;
    case SocketError::Kind::UnexpectedEof:
    case SocketError::Kind::WriteZero: code = std::make_error_code(std::errc::io_error); break;
  }
  return NetError(IoError{code, error.message()});
}

}  // namespace brindlepot::net
