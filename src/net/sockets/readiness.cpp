#include "net/sockets/readiness.h"

#include <algorithm>
#include <limits>

#include "net/sockets/detail/os.h"

namespace brindlepot::net {

std::expected<std::vector<bool>, SocketError> wait_readable(std::span<const Socket* const> sockets,
                                                            std::chrono::milliseconds timeout) {
  if (auto started = detail::ensure_started(); !started) return std::unexpected(started.error());
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds::zero());
#ifdef _WIN32
  std::vector<WSAPOLLFD> entries(sockets.size());
#else
  std::vector<pollfd> entries(sockets.size());
#endif
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    entries[i].fd = detail::to_os(sockets[i]->native());
    // POLLIN's priority-band half is refused by WSAPoll.
    entries[i].events = POLLRDNORM;
  }
  for (;;) {
    const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                               std::chrono::milliseconds::zero());
    const int wait_ms = static_cast<int>(std::min<long long>(left.count(), std::numeric_limits<int>::max()));
#ifdef _WIN32
    const int ready = WSAPoll(entries.data(), static_cast<ULONG>(entries.size()), wait_ms);
    if (ready == SOCKET_ERROR) return std::unexpected(SocketError::last_os_error());
#else
    const int ready = ::poll(entries.data(), entries.size(), wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SocketError::last_os_error());
    }
#endif
    std::vector<bool> readable(sockets.size(), false);
    // A hang-up or an error also makes the next read return at once (0 or the error).
    for (std::size_t i = 0; i < entries.size(); ++i) readable[i] = entries[i].revents != 0;
    return readable;
  }
}

}  // namespace brindlepot::net
