/*
 * Runs the TCP listener, the stream and the resolver against real sockets on the loopback
 * interface. Most stream tests share a fixture that binds a listener, connects a client and
 * accepts the server end, so each begins with an open pair. Failures come back as std::expected
 * errors, and the tests tell them apart by kind and by predicates such as is_timed_out. Waits that
 * should succeed get a long limit and waits that should run out get a short one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/sockets/resolve.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_listener.h"
#include "net/sockets/tcp_stream.h"
#include "support/wine.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;

// Generous limits for steps that succeed at once on loopback; they only keep a broken build
// from hanging.
constexpr auto kSafety = 10s;
// For waits that are meant to run out, so it is time the tests really spend.
constexpr auto kShort = 50ms;

// The span borrows the text, so the text must outlive it; the string literals passed here last for
// the whole program.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string text_of(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// A listener on an ephemeral loopback port and one connection to it, both ends open.
class TcpPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so tests don't collide with each other or with
    // running programs.
    auto bound = TcpListener::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
    ASSERT_TRUE(bound.has_value()) << bound.error().message();
    listener = std::move(*bound);
    // The chosen port is known only after binding, so it has to be read back before the client can
    // dial it.
    auto address = listener.local_address();
    ASSERT_TRUE(address.has_value());
    listen_address = *address;
    // One thread can connect before it accepts because the system completes the handshake and
    // queues the connection.
    auto dialed = TcpStream::connect(listen_address, kSafety);
    ASSERT_TRUE(dialed.has_value()) << dialed.error().message();
    client = std::move(*dialed);
    auto accepted = listener.accept_for(kSafety);
    ASSERT_TRUE(accepted.has_value()) << accepted.error().message();
    // Moving the stream out leaves the peer address in accepted untouched, so it can still be read
    // on the next line.
    server = std::move(accepted->stream);
    server_sees_peer = accepted->peer;
  }

  TcpListener listener;
  SocketAddress listen_address;
  TcpStream client;
  TcpStream server;
  SocketAddress server_sees_peer;
};

TEST_F(TcpPairTest, ExchangesBytesBothWaysAndReportsAddresses) {
  EXPECT_EQ(listen_address.ip(), core::IpAddress::v4_loopback());
  EXPECT_NE(listen_address.port(), 0);
  // Each end's peer must be the other end's local address, and the accepted socket keeps the
  // listener's address and port.
  EXPECT_EQ(client.peer_address(), listen_address);
  EXPECT_EQ(server.local_address(), listen_address);
  EXPECT_EQ(server.peer_address(), client.local_address());
  EXPECT_EQ(server_sees_peer, client.local_address());
  ASSERT_TRUE(client.set_nodelay(true).has_value());
  // With time-outs on both ends a lost byte ends in a failed assertion instead of an endless wait.
  ASSERT_TRUE(server.set_timeouts(kSafety).has_value());
  ASSERT_TRUE(client.set_timeouts(kSafety).has_value());

  ASSERT_TRUE(client.write_all(bytes_of("hello")).has_value());
  std::uint8_t hello[5] = {};
  // TCP keeps no message borders, so read_exact collects the five bytes however they arrive.
  ASSERT_TRUE(server.read_exact(hello).has_value());
  EXPECT_EQ(text_of(hello), "hello");

  ASSERT_TRUE(server.write_all(bytes_of("welcome")).has_value());
  std::uint8_t welcome[7] = {};
  ASSERT_TRUE(client.read_exact(welcome).has_value());
  EXPECT_EQ(text_of(welcome), "welcome");
}

// Far more than the socket buffers hold, so writes and reads are cut into pieces.
TEST_F(TcpPairTest, MovesALargeBufferWhole) {
  // 4 << 20 is 4,194,304 bytes. The byte counter wraps after 255, so the pattern repeats every 256
  // bytes and shows most lost or shifted pieces.
  std::vector<std::uint8_t> sent(4 << 20);
  std::iota(sent.begin(), sent.end(), std::uint8_t{0});
  ASSERT_TRUE(client.set_timeouts(kSafety).has_value());
  ASSERT_TRUE(server.set_timeouts(kSafety).has_value());
  std::optional<std::expected<void, SocketError>> written;
  // The write needs its own thread: once the buffers are full it blocks until the other end reads,
  // and on one thread that read would never start.
  std::thread writer([&] { written = client.write_all(sent); });
  std::vector<std::uint8_t> received(sent.size());
  const auto read = server.read_exact(received);
  // Joining comes before the assertions, since a failed ASSERT returns at once and destroying a
  // joinable thread ends the process. It also makes written readable without a lock.
  writer.join();
  ASSERT_TRUE(read.has_value()) << read.error().message();
  // The outer check shows that the thread stored a result, the inner one that the write succeeded.
  ASSERT_TRUE(written.has_value() && written->has_value());
  EXPECT_TRUE(received == sent);
}

TEST_F(TcpPairTest, EndOfStreamIsZeroForReadSomeAndAnErrorInsideReadExact) {
  ASSERT_TRUE(client.write_all(bytes_of("ab")).has_value());
  // Closes just the sending direction; the two bytes already written still arrive, followed by the
  // end of the stream.
  ASSERT_TRUE(client.shutdown(Shutdown::Write).has_value());
  ASSERT_TRUE(server.set_read_timeout(kSafety).has_value());

  std::uint8_t three[3] = {};
  const auto cut = server.read_exact(three);
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().kind(), SocketError::Kind::UnexpectedEof);
  EXPECT_EQ(cut.error().message(), "failed to fill whole buffer");
  // The bytes that came before the end are left in the buffer even though the call fails.
  EXPECT_EQ(text_of(std::span(three, 2)), "ab");

  // The failed read used up both bytes, so the next read meets the end of the stream, which
  // read_some reports as a count of 0.
  const auto after = server.read_some(three);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, 0u);
}

TEST_F(TcpPairTest, ReadTimesOutAfterTheReadTimeout) {
  ASSERT_TRUE(client.set_read_timeout(kShort).has_value());
  std::uint8_t byte[1] = {};
  // The steady clock can't jump when the system time is set, so the measured wait holds.
  const auto started = std::chrono::steady_clock::now();
  const auto read = client.read_some(byte);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().is_timed_out()) << read.error().message();
  // A time-out has no kind of its own here: it is an Os error that is_timed_out recognises.
  EXPECT_EQ(read.error().kind(), SocketError::Kind::Os);
  // Ten milliseconds below the 50 ms asked for, as timers may fire slightly early.
  EXPECT_GE(waited, 40ms);
  EXPECT_LT(waited, kSafety);
}

TEST_F(TcpPairTest, ZeroTimeoutsAreRefused) {
  // Socket options take zero as wait for ever, so each of the three setters has to refuse it.
  for (const auto& result : {client.set_timeouts(0ms), client.set_read_timeout(0ms), client.set_write_timeout(0ms)}) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), SocketError::Kind::InvalidInput);
  }
}

// The link's reader, writer and stop path each hold a clone: a shutdown through one must wake a
// read blocked on another, and closing one must leave the others working.
TEST_F(TcpPairTest, ShutdownThroughACloneWakesABlockedReader) {
  // Wine wakes the read only when the shutdown comes before it blocks, so there it passes by chance.
  if (test::running_under_wine()) {
    GTEST_SKIP() << "under Wine, shutting a connection down does not wake a read blocked in another thread";
  }
  auto clone = server.try_clone();
  ASSERT_TRUE(clone.has_value()) << clone.error().message();
  ASSERT_TRUE(server.set_read_timeout(kSafety).has_value());
  // Empty until the reader stores its result; it is read here after the join, so no lock is
  // needed.
  std::optional<std::expected<std::size_t, SocketError>> read;
  std::thread reader([&] {
    std::uint8_t byte[1] = {};
    read = server.read_some(byte);
  });
  ASSERT_TRUE(clone->shutdown(Shutdown::Both).has_value());
  reader.join();
  ASSERT_TRUE(read.has_value());
  // Running into the time-out would give an error, so a value of 0 shows that the shutdown ended
  // the read.
  ASSERT_TRUE(read->has_value()) << (*read).error().message();
  EXPECT_EQ(**read, 0u);
  // The shutdown acts on the connection and not on one handle, so writing through the original
  // fails too.
  EXPECT_FALSE(server.write_all(bytes_of("late")).has_value());
}

TEST_F(TcpPairTest, ACloneOutlivesTheOriginal) {
  auto clone = server.try_clone();
  ASSERT_TRUE(clone.has_value()) << clone.error().message();
  // Closes one of two handles; the connection itself stays up while the clone holds it.
  server.close();
  ASSERT_TRUE(clone->set_timeouts(kSafety).has_value());
  ASSERT_TRUE(client.write_all(bytes_of("still")).has_value());
  std::uint8_t still[5] = {};
  ASSERT_TRUE(clone->read_exact(still).has_value());
  EXPECT_EQ(text_of(still), "still");
  EXPECT_TRUE(clone->write_all(bytes_of("x")).has_value());
}

// Writing to a peer that has gone must be an error value, never a signal that ends the process.
TEST_F(TcpPairTest, WritingToAClosedPeerFails) {
  server.close();
  ASSERT_TRUE(client.set_write_timeout(kSafety).has_value());
  // A default-built expected<void> means success, so the loop below is entered.
  std::expected<void, SocketError> written;
  // The first writes may succeed because they just fill the local buffer; the error appears after
  // the peer's refusal has come back, hence the repeats.
  for (int i = 0; i < 1000 && written.has_value(); ++i) written = client.write_all(bytes_of("ping"));
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind(), SocketError::Kind::Os);
}

// An accept with a limit lets a loop look at its stop flag between slices, so no connection has to
// be made just to wake it.
TEST(TcpListenerTest, AcceptForReturnsOnTimeSoAStopFlagIsSeen) {
  auto listener = TcpListener::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
  ASSERT_TRUE(listener.has_value());

  const auto started = std::chrono::steady_clock::now();
  const auto none = listener->accept_for(kShort);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(none.has_value());
  EXPECT_TRUE(none.error().is_timed_out()) << none.error().message();
  EXPECT_GE(waited, 40ms);

  std::atomic<bool> stopping = false;
  std::atomic<int> slices = 0;
  std::thread acceptor([&] {
    while (!stopping) {
      auto accepted = listener->accept_for(kShort);
      // A time-out is the normal end of a slice; another error ends the loop.
      if (!accepted && !accepted.error().is_timed_out()) return;
      ++slices;
    }
  });
  while (slices == 0) std::this_thread::yield();
  // Set after at least one full slice, so the acceptor is known to be looping; it then leaves once
  // the current slice of about 50 ms is over.
  stopping = true;
  acceptor.join();
}

TEST(TcpListenerTest, AZeroWaitStillTakesAQueuedConnection) {
  auto listener = TcpListener::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
  ASSERT_TRUE(listener.has_value());
  auto address = listener->local_address();
  ASSERT_TRUE(address.has_value());
  auto client = TcpStream::connect(*address, kSafety);
  ASSERT_TRUE(client.has_value());
  // The connection is queued once connect returns; a few zero-length looks must find it.
  std::expected<TcpListener::Accepted, SocketError> accepted = std::unexpected(SocketError::from_os(0));
  // The result starts out as an error so that the loop runs, and it stops at the first connection.
  // Unlike connect and the stream time-outs, accept_for takes zero, meaning look without waiting.
  for (int i = 0; i < 100 && !accepted; ++i) accepted = listener->accept_for(0ms);
  ASSERT_TRUE(accepted.has_value()) << accepted.error().message();
  EXPECT_EQ(accepted->peer, client->local_address());
}

TEST(TcpListenerTest, APortInUseIsRecognised) {
  auto first = TcpListener::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
  ASSERT_TRUE(first.has_value());
  auto address = first->local_address();
  ASSERT_TRUE(address.has_value());

  // The first listener is still open and holds the port, so this bind has to fail.
  const auto second = TcpListener::bind(*address);
  ASSERT_FALSE(second.has_value());
  EXPECT_TRUE(second.error().is_address_in_use()) << second.error().message();
  EXPECT_EQ(second.error().os_code(), address_in_use_code());
  EXPECT_TRUE(is_address_in_use_code(second.error().os_code()));
  EXPECT_FALSE(second.error().is_timed_out());
  // The number differs by platform, 98 on Linux and 10048 on Windows, so the expected text is
  // built from address_in_use_code().
  EXPECT_NE(second.error().message().find(" (os error " + std::to_string(address_in_use_code()) + ")"),
            std::string::npos)
      << second.error().message();
}

TEST(TcpListenerTest, ServesIpv6Loopback) {
  auto listener = TcpListener::bind(SocketAddress(core::IpAddress::v6_loopback(), 0));
  // A machine without IPv6 can't bind here, which says nothing about the code, so the test is
  // skipped.
  if (!listener) GTEST_SKIP() << "no IPv6 loopback here: " << listener.error().message();
  auto address = listener->local_address();
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->ip(), core::IpAddress::v6_loopback());
  auto client = TcpStream::connect(*address, kSafety);
  ASSERT_TRUE(client.has_value()) << client.error().message();
  auto accepted = listener->accept_for(kSafety);
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(accepted->peer.ip(), core::IpAddress::v6_loopback());
  EXPECT_EQ(accepted->peer, client->local_address());
}

// Linux would otherwise accept IPv4 peers on [::] and report them as ::ffff:a.b.c.d, which the
// local-network rule refuses; Windows never takes them there.
TEST(TcpListenerTest, AnIpv6ListenerTakesNoIpv4Connections) {
  auto listener = TcpListener::bind(SocketAddress(core::IpAddress::v6_unspecified(), 0));
  if (!listener) GTEST_SKIP() << "no IPv6 here: " << listener.error().message();
  const auto port = listener->local_address()->port();
  // Dials the same port number over IPv4. The limit matters because a system may take a while to
  // report the refusal.
  const auto dialed = TcpStream::connect(SocketAddress(core::IpAddress::v4_loopback(), port), 500ms);
  EXPECT_FALSE(dialed.has_value());
  // Looks at the queue without waiting, to confirm that no IPv4 connection got through to the
  // listener.
  EXPECT_FALSE(listener->accept_for(0ms).has_value());
}

TEST(TcpConnectTest, AClosedPortIsRefused) {
  SocketAddress closed;
  {
    auto listener = TcpListener::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
    ASSERT_TRUE(listener.has_value());
    // The listener closes at the end of this block, which leaves a port number that was free a
    // moment ago and has nobody listening.
    closed = *listener->local_address();
  }
  // Windows retries a refused connect for about two seconds, so there it ends in the time-out.
  const auto dialed = TcpStream::connect(closed, 500ms);
  ASSERT_FALSE(dialed.has_value());
  EXPECT_TRUE(dialed.error().is_connection_refused() || dialed.error().is_timed_out()) << dialed.error().message();
}

// A listener that never accepts and has a full queue drops further handshakes, which leaves a
// connect unanswered until its time-out.
TEST(TcpConnectTest, AnUnansweredConnectTimesOut) {
  // The second argument asks for a queue of one, so that it fills after few connects.
  auto listener = TcpListener::bind(SocketAddress(core::IpAddress::v4_loopback(), 0), 1);
  ASSERT_TRUE(listener.has_value());
  const auto address = *listener->local_address();
  // Keeps the answered connections open while the loop goes on filling the queue.
  std::vector<TcpStream> queued;
  std::optional<SocketError> failure;
  // Systems may queue more connections than asked for, so the loop goes on until the first
  // failure, with 32 tries as its bound.
  for (int i = 0; i < 32 && !failure; ++i) {
    auto dialed = TcpStream::connect(address, kShort);
    if (dialed)
      queued.push_back(std::move(*dialed));
    else
      failure = dialed.error();
  }
  ASSERT_TRUE(failure.has_value()) << "every connect was answered";
  EXPECT_TRUE(failure->is_timed_out()) << failure->message();
}

TEST(TcpConnectTest, AZeroTimeoutIsRefused) {
  const auto dialed = TcpStream::connect(SocketAddress(core::IpAddress::v4_loopback(), 9), 0ms);
  ASSERT_FALSE(dialed.has_value());
  // The kind tells a refused argument from a network failure, which would be Os, so it doesn't
  // matter whether anything listens on the port.
  EXPECT_EQ(dialed.error().kind(), SocketError::Kind::InvalidInput);
}

// Text that already is a socket address gives exactly one result, equal to the input.
TEST(ResolveTest, SocketAddressTextNeedsNoLookup) {
  const struct {
    const char* text;
    const char* address;
  } cases[] = {{"192.168.1.20:5000", "192.168.1.20:5000"}, {"[fe80::1]:5000", "[fe80::1]:5000"}};
  for (const auto& [text, address] : cases) {
    const auto resolved = resolve_socket_addresses(text);
    ASSERT_TRUE(resolved.has_value()) << text;
    ASSERT_EQ(resolved->size(), 1u);
    EXPECT_EQ(resolved->front().to_string(), address);
  }
}

TEST(ResolveTest, HostNamesGoThroughTheResolver) {
  const auto resolved = resolve_socket_addresses("localhost:47921");
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
  ASSERT_FALSE(resolved->empty());
  // localhost may give an IPv4 address, an IPv6 one or both, so the test asks for loopback and the
  // right port in each instead of a fixed list.
  for (const auto& address : *resolved) {
    EXPECT_TRUE(address.ip().is_loopback()) << address.to_string();
    EXPECT_EQ(address.port(), 47921);
  }
}

TEST(ResolveTest, APortIsRequired) {
  // Service names such as http don't count as ports, 65536 is one too high, and a port without a
  // host is refused too. The kind is InvalidInput, not the InvalidAddress that parse_ip_address
  // gives.
  for (const char* text : {"localhost", "localhost:", "localhost:http", "localhost:65536", ":80"}) {
    const auto resolved = resolve_socket_addresses(text);
    ASSERT_FALSE(resolved.has_value()) << text;
    EXPECT_EQ(resolved.error().kind(), SocketError::Kind::InvalidInput) << text;
  }
}

}  // namespace
}  // namespace brindlepot::net
