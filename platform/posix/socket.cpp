#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

int Fd(SocketHandle socket) { return static_cast<int>(socket); }

}  // namespace

int ListenTcp(ListenScope scope, std::uint16_t port, SocketHandle& listener) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  listener = fd;
  // Without this a mirror could not listen again on its port for a minute
  // after it dropped a client (the old connection waits in TIME_WAIT).
  int reuse = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(scope == ListenScope::Loopback ? INADDR_LOOPBACK : INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -2;
  if (::listen(fd, 5) != 0) return -3;
  return 0;
}

std::uint16_t LocalPort(SocketHandle socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

bool IsReadable(SocketHandle socket) {
  if (socket == kNoSocket) return false;
  pollfd entry{Fd(socket), POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

SocketHandle AcceptClient(SocketHandle listener) {
  int client;
  do {
    client = ::accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  } while (client < 0 && errno == EINTR);
  return client < 0 ? kNoSocket : client;
}

bool ClientHasLeft(SocketHandle client) {
  // POLLRDHUP: the client's end of stream, seen even while unread input
  // waits in front of it.
  pollfd entry{Fd(client), POLLRDHUP, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 1 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void SendWithoutWaiting(SocketHandle client, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t sent = ::send(Fd(client), data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    data += sent;
    length -= static_cast<std::size_t>(sent);
  }
}

void CloseSocket(SocketHandle& socket) {
  if (socket == kNoSocket) return;
  ::close(Fd(socket));
  socket = kNoSocket;
}

WakeUpSignal::WakeUpSignal() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
  }
}

WakeUpSignal::~WakeUpSignal() {
  CloseSocket(readEnd_);
  CloseSocket(writeEnd_);
}

void WakeUpSignal::Notify() {
  const char byte = 1;
  // A full pipe already holds a pending notification; nothing is lost.
  while (::write(Fd(writeEnd_), &byte, 1) < 0 && errno == EINTR) {
  }
}

void WakeUpSignal::Consume() {
  char buffer[64];
  while (::read(Fd(readEnd_), buffer, sizeof buffer) > 0) {
  }
}

void WaitForActivity(const WakeUpSignal& wake, const SocketHandle* listeners, std::size_t listenerCount,
                     const SocketHandle* clients, std::size_t clientCount) {
  std::vector<pollfd> entries;
  entries.reserve(listenerCount + clientCount + 1);
  entries.push_back({Fd(wake.readEnd_), POLLIN, 0});
  for (std::size_t i = 0; i < listenerCount; ++i) {
    if (listeners[i] != kNoSocket) entries.push_back({Fd(listeners[i]), POLLIN, 0});
  }
  // Not POLLIN: a client's input is never read, so it would keep the wait
  // from ever blocking.
  for (std::size_t i = 0; i < clientCount; ++i) {
    if (clients[i] != kNoSocket) entries.push_back({Fd(clients[i]), POLLRDHUP, 0});
  }
  // Without a wake-up pipe a stop request could go unseen: fall back to
  // looking again every 10 ms.
  const int timeout = wake.IsValid() ? -1 : 10;
  while (::poll(entries.data(), entries.size(), timeout) < 0 && errno == EINTR) {
  }
}

}  // namespace platform
