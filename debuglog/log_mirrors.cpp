// The two TCP mirrors: one client each, server to client only.
#include "debuglog/log_mirrors.h"

#include "debuglog/log_format.h"

LogMirrors::LogMirrors(platform::ListenScope scope, std::uint16_t textPort, std::uint16_t dataPort)
    : m_listenScope(scope) {
  m_textMirror.nPort = textPort;
  m_dataMirror.nPort = dataPort;
}

int LogMirrors::StartListener(TcpMirror& mirror) {
  int result = platform::ListenTcp(m_listenScope, mirror.nPort, mirror.sockListen);
  if (result != 0) {
    // The mirror stays switched on without a listener until the next switch.
    platform::CloseSocket(mirror.sockListen);
    return result;
  }
  // Keep the system's pick, so a client that left can come back to the
  // same port.
  if (mirror.nPort == 0) mirror.nPort = platform::LocalPort(mirror.sockListen);
  mirror.nState = kListening;
  return 0;
}

bool LogMirrors::Poll() {
  const bool textChanged = PollMirror(m_textMirror);
  const bool dataChanged = PollMirror(m_dataMirror);
  return textChanged || dataChanged;
}

bool LogMirrors::PollMirror(TcpMirror& mirror) {
  const int before = mirror.nState;
  if (mirror.nState == kListening && platform::IsReadable(mirror.sockListen)) {
    platform::SocketHandle client = platform::AcceptClient(mirror.sockListen);
    // A client that gave up between the knock and the accept leaves the
    // mirror listening; there is no dead socket to send to.
    if (client != platform::kNoSocket) {
      mirror.sockClient = client;
      platform::CloseSocket(mirror.sockListen);  // one client at a time
      mirror.nState = kConnected;
    }
  }
  // What the client sends is never read; its end, or a broken connection,
  // frees the port for the next client.
  if (mirror.nState == kConnected && platform::ClientHasLeft(mirror.sockClient)) {
    platform::CloseSocket(mirror.sockClient);
    if (StartListener(mirror) != 0) mirror.nState = kIdle;
  }
  return mirror.nState != before;
}

void LogMirrors::Enable(bool text, bool data) {
  if (text) StartListener(m_textMirror);
  if (data) StartListener(m_dataMirror);
  // A mirror whose listener did not start is still reported on.
  if (text) m_textMirror.bOn = true;
  if (data) m_dataMirror.bOn = true;
}

void LogMirrors::CloseAll() {
  CloseMirror(m_textMirror);
  CloseMirror(m_dataMirror);
}

void LogMirrors::CloseMirror(TcpMirror& mirror) {
  if (!mirror.bOn) return;
  platform::CloseSocket(mirror.sockListen);
  platform::CloseSocket(mirror.sockClient);
  mirror.nState = kIdle;
  mirror.bOn = false;
}

void LogMirrors::Send(Kind kind, const std::string& rendering) {
  TcpMirror& target = mirror(kind);
  if (!target.bOn || target.nState != kConnected) return;
  ToNetworkLineEnds(rendering, m_networkCopy);
  platform::SendWithoutWaiting(target.sockClient, m_networkCopy.data(), m_networkCopy.size());
}

void LogMirrors::WatchedSockets(platform::SocketHandle listeners[2], platform::SocketHandle clients[2]) const {
  int index = 0;
  for (const TcpMirror* mirror : {&m_textMirror, &m_dataMirror}) {
    listeners[index] = mirror->nState == kListening ? mirror->sockListen : platform::kNoSocket;
    clients[index] = mirror->nState == kConnected ? mirror->sockClient : platform::kNoSocket;
    ++index;
  }
}
