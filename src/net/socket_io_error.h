#pragma once

#include "net/net_error.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// A socket layer failure as the link's Io error. The display text is the socket layer's own
// (with " (os error N)" for system failures), so both read the same in logs.
NetError io_error_from(const SocketError& error);

}  // namespace brindlepot::net
