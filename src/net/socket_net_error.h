#pragma once

#include "net/net_error.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// A socket failure as the link's I/O error. An operating-system failure keeps its native code
// (in the system category) beside the socket layer's text, so callers further up can still
// recognise it, for example "address already in use".
NetError to_net_error(const SocketError& error);

// Whether `error` is an I/O error that the system reported as "address already in use".
bool is_address_in_use(const NetError& error);

}  // namespace brindlepot::net
