// What the log's tests need of Windows: a temporary folder, the environment,
// a file held without sharing and loopback TCP.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "log_test_socket.h"
#include "log_test_support.h"

namespace logtest {
namespace {

// Socket and file handles carry 32 significant bits, so they fit the
// header's int fields.
SOCKET Sock(int fd) { return static_cast<SOCKET>(static_cast<unsigned>(fd)); }
int Fd(SOCKET socket) { return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket); }

void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

bool WaitReadable(int socket, int milliseconds) {
  WSAPOLLFD entry{Sock(socket), POLLRDNORM, 0};
  return WSAPoll(&entry, 1, milliseconds) == 1;
}

int ReceiveSome(int socket, char* buffer, std::size_t size) {
  return recv(Sock(socket), buffer, static_cast<int>(size), 0);
}

TempDir::TempDir() {
  // Process ids come round again, and a folder whose file a log still held
  // could not be removed: a name already taken is passed over.
  static std::atomic<unsigned> counter{0};
  const auto start = std::to_string(GetTickCount64());
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("veltrona-log-" + std::to_string(GetCurrentProcessId()) + "-" + start + "-" +
                                  std::to_string(counter++));
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) path_ = path.generic_string();
  }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    hadValue_ = true;
    oldValue_ = old;
  }
  _putenv_s(name, value.c_str());
}

ScopedEnv::~ScopedEnv() { _putenv_s(name_.c_str(), hadValue_ ? oldValue_.c_str() : ""); }

FileLockHolder::FileLockHolder(const std::string& path) {
  // Asks for writing and shares everything: a log's file refuses it only by
  // its own sharing, and a log refuses the file held this way.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  locked_ = file != INVALID_HANDLE_VALUE;
  fd_ = locked_ ? HandleToLong(file) : -1;
}

FileLockHolder::~FileLockHolder() {
  if (fd_ >= 0) CloseHandle(LongToHandle(fd_));
}

LoopbackClient::~LoopbackClient() { Close(); }

bool LoopbackClient::Connect(std::uint16_t port) {
  Close();
  StartWinsock();
  fd_ = Fd(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address = Loopback(port);
  return fd_ >= 0 && connect(Sock(fd_), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void LoopbackClient::Send(const std::string& text) { send(Sock(fd_), text.data(), static_cast<int>(text.size()), 0); }

void LoopbackClient::Close() {
  if (fd_ >= 0) closesocket(Sock(fd_));
  fd_ = -1;
}

TakenPort::TakenPort() {
  StartWinsock();
  fd_ = Fd(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address = Loopback(0);
  bind(Sock(fd_), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  listen(Sock(fd_), 1);
  int length = sizeof address;
  getsockname(Sock(fd_), reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

TakenPort::~TakenPort() {
  if (fd_ >= 0) closesocket(Sock(fd_));
}

}  // namespace logtest
