// The mirrors' TCP layer on Windows Sockets 2.
#include "platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

namespace platform {
namespace {

SOCKET Sock(SocketHandle socket) { return static_cast<SOCKET>(socket); }

// Windows Sockets is started on first use and shut down at process end.
class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }

 private:
  bool started_ = false;
};

void EnsureWinsock() { static WinsockSession session; }

void MakeNonBlocking(SOCKET socket) {
  u_long on = 1;
  ioctlsocket(socket, FIONBIO, &on);
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// What the client sent and nobody read yet.
u_long UnreadBytes(SocketHandle client) {
  u_long count = 0;
  return ::ioctlsocket(Sock(client), FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace

int ListenTcp(ListenScope scope, std::uint16_t port, SocketHandle& listener) {
  EnsureWinsock();
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) return -1;
  listener = static_cast<SocketHandle>(socket);
  SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
  // Windows lets a second socket with SO_REUSEADDR take over a port that is
  // listening; exclusive use keeps the mirror's port ours.
  BOOL exclusive = TRUE;
  ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
  MakeNonBlocking(socket);
  sockaddr_in address = LoopbackAddress(port);
  if (scope == ListenScope::AnyInterface) address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -2;
  if (::listen(socket, 5) != 0) return -3;
  return 0;
}

std::uint16_t LocalPort(SocketHandle socket) {
  sockaddr_in address{};
  int length = sizeof address;
  if (::getsockname(Sock(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

bool IsReadable(SocketHandle socket) {
  if (socket == kNoSocket) return false;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(Sock(socket), &readable);
  fd_set failed = readable;
  timeval zero{0, 0};
  return ::select(0, &readable, nullptr, &failed, &zero) > 0;
}

SocketHandle AcceptClient(SocketHandle listener) {
  SOCKET client = ::accept(Sock(listener), nullptr, nullptr);
  if (client == INVALID_SOCKET) return kNoSocket;
  SetHandleInformation(reinterpret_cast<HANDLE>(client), HANDLE_FLAG_INHERIT, 0);
  MakeNonBlocking(client);
  return static_cast<SocketHandle>(client);
}

bool ClientHasLeft(SocketHandle client) {
  WSAPOLLFD entry{Sock(client), POLLRDNORM, 0};
  if (::WSAPoll(&entry, 1, 0) < 0) return true;
  if ((entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  if ((entry.revents & POLLRDNORM) == 0 || UnreadBytes(client) > 0) return false;
  // Readable with nothing to read: the end of stream, or a broken
  // connection. A look without taking tells which, and reads nothing.
  char byte;
  int peeked = ::recv(Sock(client), &byte, 1, MSG_PEEK);
  return peeked == 0 || (peeked < 0 && WSAGetLastError() != WSAEWOULDBLOCK);
}

void SendWithoutWaiting(SocketHandle client, const char* data, std::size_t length) {
  while (length > 0) {
    int chunk = static_cast<int>(std::min<std::size_t>(length, 1 << 20));
    int sent = ::send(Sock(client), data, chunk, 0);
    if (sent <= 0) return;  // full (would block) or gone: the rest is dropped
    data += sent;
    length -= static_cast<std::size_t>(sent);
  }
}

void CloseSocket(SocketHandle& socket) {
  if (socket == kNoSocket) return;
  ::closesocket(Sock(socket));
  socket = kNoSocket;
}

// Windows has no pipe that select can wait on: the signal is a pair of UDP
// sockets on loopback, each connected to the other, so no datagram from
// anyone else reaches the reading end.
WakeUpSignal::WakeUpSignal() {
  EnsureWinsock();
  SOCKET reader = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  SOCKET writer = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  readEnd_ = reader == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(reader);
  writeEnd_ = writer == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(writer);
  sockaddr_in any = LoopbackAddress(0);
  bool ready = readEnd_ != kNoSocket && writeEnd_ != kNoSocket &&
               ::bind(reader, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0 &&
               ::bind(writer, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
  if (ready) {
    sockaddr_in readerAddress = LoopbackAddress(LocalPort(readEnd_));
    sockaddr_in writerAddress = LoopbackAddress(LocalPort(writeEnd_));
    ready = ::connect(writer, reinterpret_cast<const sockaddr*>(&readerAddress), sizeof readerAddress) == 0 &&
            ::connect(reader, reinterpret_cast<const sockaddr*>(&writerAddress), sizeof writerAddress) == 0;
  }
  if (!ready) {
    CloseSocket(readEnd_);
    CloseSocket(writeEnd_);
    return;
  }
  MakeNonBlocking(reader);
  MakeNonBlocking(writer);
}

WakeUpSignal::~WakeUpSignal() {
  CloseSocket(readEnd_);
  CloseSocket(writeEnd_);
}

void WakeUpSignal::Notify() {
  if (!IsValid()) return;
  const char byte = 1;
  // A full queue already holds a pending notification; nothing is lost.
  ::send(Sock(writeEnd_), &byte, 1, 0);
}

void WakeUpSignal::Consume() {
  if (!IsValid()) return;
  char buffer[64];
  while (::recv(Sock(readEnd_), buffer, sizeof buffer, 0) > 0) {
  }
}

void WaitForActivity(const WakeUpSignal& wake, const SocketHandle* listeners, std::size_t listenerCount,
                     const SocketHandle* clients, std::size_t clientCount) {
  fd_set readable;
  FD_ZERO(&readable);
  if (wake.IsValid()) FD_SET(Sock(wake.readEnd_), &readable);
  for (std::size_t i = 0; i < listenerCount; ++i) {
    if (listeners[i] != kNoSocket) FD_SET(Sock(listeners[i]), &readable);
  }
  // Windows tells a client's end only once its input has been read, and its
  // input is never read: a client is waited on only while nothing of it is
  // unread, when readable means it left. One that left behind unread input
  // is found by ClientHasLeft on the next pass a log entry brings.
  for (std::size_t i = 0; i < clientCount; ++i) {
    if (clients[i] != kNoSocket && UnreadBytes(clients[i]) == 0) FD_SET(Sock(clients[i]), &readable);
  }
  fd_set failed = readable;
  // Without a wake-up signal a stop request could go unseen: look again
  // every 10 ms. An empty set is not allowed to select: sleep instead.
  timeval tenMs{0, 10000};
  if (readable.fd_count == 0) {
    Sleep(10);
    return;
  }
  ::select(0, &readable, nullptr, &failed, wake.IsValid() ? nullptr : &tenMs);
}

}  // namespace platform
