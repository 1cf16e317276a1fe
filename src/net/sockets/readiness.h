#pragma once

#include <chrono>
#include <expected>
#include <span>
#include <vector>

#include "net/sockets/socket.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// Waits at most `timeout` (zero only looks) until one of `sockets` can be read without waiting:
// data, the end of the stream or a reset on a connection, a connection to accept on a listener.
// Returns one flag per socket, in their order; all false when the time ran out. One thread serves
// many connections this way, each costing nothing but its descriptor while it is quiet.
std::expected<std::vector<bool>, SocketError> wait_readable(std::span<const Socket* const> sockets,
                                                            std::chrono::milliseconds timeout);

}  // namespace brindlepot::net
