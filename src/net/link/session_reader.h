#pragma once

#include <cstdint>

#include "core/wire/message.h"
#include "net/link/link_shared.h"
#include "net/link/session_stream.h"

namespace brindlepot::net {

// Why a session's reader stopped.
enum class ReaderEnd {
  Reading,           // not ended: read_one read a message and the loop goes on
  Cut,               // the session was dropped elsewhere (or the link is stopping)
  PeerClosed,        // the peer ended the connection between frames
  TimedOut,          // nothing arrived within the socket's receive time-out
  ReadFailed,        // any other read failure
  Undecodable,       // a frame that is not a valid message
  PeerDisconnected,  // the peer said goodbye
  RuntimeGone,       // nobody takes the link's events any more
};

// Takes one frame from the peer and acts on it: heartbeats are answered through the outbound
// queue, acknowledgements become clock samples and the round trip, Disconnect ends the session,
// and every other message goes to the runtime (waiting while its channel is full). Every
// decoded message refreshes last_rx.
ReaderEnd read_one(SessionStream& stream, LinkShared& shared);

// The body of "brindlepot-reader": read_one while the session is established; then drops the
// session, so the writer returns and the supervisor ends it (unless the link is stopping: the
// writer is then saying goodbye and ends the session itself).
ReaderEnd run_reader(SessionStream& stream, LinkShared& shared);

}  // namespace brindlepot::net
