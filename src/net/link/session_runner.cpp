#include "net/link/session_runner.h"

#include <string>
#include <utility>

#include "core/base/named_thread.h"
#include "net/link/realtime_negotiation.h"
#include "net/link/session_reader.h"
#include "net/link/session_writer.h"

namespace brindlepot::net {

std::expected<void, NetError> run_session(SessionAttempt& attempt, EstablishedSession& session) {
  LinkShared& shared = *attempt.shared;
  ReaderEnd reader_end = ReaderEnd::Cut;
  auto reader = core::NamedThread::spawn(
      "brindlepot-reader", [&session, &shared, &reader_end] { reader_end = run_reader(*session.reader, shared); });
  if (!reader) {
    return std::unexpected(NetError::io(reader.error(), "spawn reader thread: " + reader.error().message()));
  }

  auto written = run_writer(
      shared, *session.writer, attempt.config.heartbeat_interval, attempt.config.heartbeat_timeout,
      [&attempt] {
        // Stop waits only briefly for the goodbye; a peer that reads nothing must not hold the
        // writer for a whole send time-out.
        (void)attempt.socket.set_write_timeout(kGoodbyeTimeout);
      },
      [&shared, &session] { settle_realtime(shared, session.realtime_pending); });

  shared.drop_session();
  (void)attempt.socket.shutdown(Shutdown::Both);
  reader->join();

  if (!written) return written;
  // The reader's receive time-out equals the heartbeat time-out, so a silent peer may end the
  // reader a moment before the writer's own silence check: that is still the heartbeat time-out.
  if (reader_end == ReaderEnd::TimedOut) return std::unexpected(NetError::heartbeat_timeout());
  return {};
}

SessionRunner make_session_runner() {
  return [](SessionAttempt& attempt) -> std::expected<void, NetError> {
    auto session = establish_session(attempt);
    if (!session) return std::unexpected(std::move(session.error()));
    return run_session(attempt, *session);
  };
}

}  // namespace brindlepot::net
