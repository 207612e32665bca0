#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A thin TCP layer for the log mirrors: one listening socket per port, one
// client at a time, server to client only. Nothing here blocks except
// WaitForActivity, and nothing here raises a signal.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

enum class ListenScope { Loopback, AnyInterface };

// Creates an IPv4 stream socket, binds it to `port` (0 lets the system pick)
// and listens with a backlog of 5. The address may be reused while an old
// connection on the port lingers, but never by two listeners.
// Returns 0 when listening, -1 when no socket could be created, -2 when
// binding failed, -3 when listening failed. On -2 and -3 the socket is
// still handed back in `listener`, so the caller decides when to close it.
int ListenTcp(ListenScope scope, std::uint16_t port, SocketHandle& listener);

// The port a bound socket listens on; 0 when it cannot be told.
std::uint16_t LocalPort(SocketHandle socket);

// True when a read on `socket` would not block (data, end of stream or an
// error waiting): a readiness test with a zero timeout.
bool IsReadable(SocketHandle socket);

// Accepts one waiting client and makes it non-blocking; kNoSocket when the
// client went away in between or the accept failed otherwise.
SocketHandle AcceptClient(SocketHandle listener);

// True when the client ended the connection or it broke (reset, timed
// out). Reads nothing: what a client sends stays unread, so TCP's flow
// control holds a talkative client back at no cost to us.
bool ClientHasLeft(SocketHandle client);

// Hands as much of the block to the system as fits without waiting; the rest
// is dropped. A peer that has gone makes this fail quietly.
void SendWithoutWaiting(SocketHandle client, const char* data, std::size_t length);

// Closes the socket if there is one and marks it none.
void CloseSocket(SocketHandle& socket);

// Wakes a thread that blocks in WaitForActivity from any other thread.
class WakeUpSignal {
 public:
  WakeUpSignal();
  ~WakeUpSignal();
  WakeUpSignal(const WakeUpSignal&) = delete;
  WakeUpSignal& operator=(const WakeUpSignal&) = delete;

  bool IsValid() const { return readEnd_ != kNoSocket; }
  // Safe from any thread; several calls before the wait count as one.
  void Notify();
  // Clears pending notifications; called by the waiting thread.
  void Consume();

 private:
  friend void WaitForActivity(const WakeUpSignal&, const SocketHandle*, std::size_t, const SocketHandle*,
                              std::size_t);
  SocketHandle readEnd_ = kNoSocket;
  SocketHandle writeEnd_ = kNoSocket;
};

// Blocks until the signal is notified, a client knocks at one of the
// listeners, or one of the clients leaves (its input does not count).
// Returns at once when a notification is pending. A socket closed meanwhile
// by another thread only ends the wait early; callers recheck their state.
// kNoSocket entries are skipped.
void WaitForActivity(const WakeUpSignal& wake, const SocketHandle* listeners, std::size_t listenerCount,
                     const SocketHandle* clients, std::size_t clientCount);

}  // namespace platform
