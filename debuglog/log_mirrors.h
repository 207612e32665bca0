#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/socket.h"

// The log's two TCP mirrors, text and data: one client each, server to
// client only. They know nothing of the queue or the worker; the worker
// calls them under its output lock, and only IsOn() is read without it (by
// the callers' threads deciding whether to take an entry at all).
class LogMirrors {
 public:
  enum Kind { kText = 0, kData = 1 };
  // 0 idle (switched off, or on without a listener), 1 listening, 2 connected.
  static constexpr int kIdle = 0;
  static constexpr int kListening = 1;
  static constexpr int kConnected = 2;

  LogMirrors(platform::ListenScope scope, std::uint16_t textPort, std::uint16_t dataPort);
  ~LogMirrors() { CloseAll(); }
  LogMirrors(const LogMirrors&) = delete;
  LogMirrors& operator=(const LogMirrors&) = delete;

  // Starts the mirrors requested. Both must be closed first (CloseAll): the
  // caller drops what is queued in between. A mirror whose listener does
  // not start is still reported on, and stays silent until the next call.
  void Enable(bool text, bool data);
  void CloseAll();
  // Takes a client that knocked and notices one that left; true when a
  // mirror's state changed.
  bool Poll();
  // Hands the rendering to the connected client, if any, with CR LF line ends.
  void Send(Kind kind, const std::string& rendering);

  bool IsOn(Kind kind) const { return mirror(kind).bOn.load(std::memory_order_relaxed); }
  int State(Kind kind) const { return mirror(kind).nState; }
  std::uint16_t Port(Kind kind) const { return mirror(kind).nPort; }
  // The sockets an idle worker waits on: each mirror's listener while it
  // listens, its client while one is connected; kNoSocket otherwise.
  void WatchedSockets(platform::SocketHandle listeners[2], platform::SocketHandle clients[2]) const;

 private:
  struct TcpMirror {
    std::atomic<bool> bOn{false};  // switched on
    std::uint16_t nPort = 0;
    platform::SocketHandle sockListen = platform::kNoSocket;
    platform::SocketHandle sockClient = platform::kNoSocket;
    int nState = kIdle;
  };

  TcpMirror& mirror(Kind kind) { return kind == kText ? m_textMirror : m_dataMirror; }
  const TcpMirror& mirror(Kind kind) const { return kind == kText ? m_textMirror : m_dataMirror; }
  int StartListener(TcpMirror& mirror);
  bool PollMirror(TcpMirror& mirror);
  void CloseMirror(TcpMirror& mirror);

  platform::ListenScope m_listenScope;
  TcpMirror m_textMirror;
  TcpMirror m_dataMirror;
  std::string m_networkCopy;  // reused for each send
};
