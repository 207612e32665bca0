// The two TCP mirrors: one client each, server to client only.
#include "debuglog/debug_thread.h"
#include "debuglog/log_format.h"

int C_Debug_Thread::StartListener(TcpMirror& mirror) {
  int result = platform::ListenTcp(m_listenScope, mirror.nPort, mirror.sockListen);
  if (result != 0) {
    // The mirror stays switched on without a listener until the next switch.
    platform::CloseSocket(mirror.sockListen);
    return result;
  }
  // Keep the system's pick, so a client that left can come back to the
  // same port.
  if (mirror.nPort == 0) mirror.nPort = platform::LocalPort(mirror.sockListen);
  SetMirrorState(mirror, 1);
  return 0;
}

void C_Debug_Thread::PollMirrors() {
  PollMirror(m_textMirror);
  PollMirror(m_dataMirror);
}

void C_Debug_Thread::PollMirror(TcpMirror& mirror) {
  if (mirror.nState == 1 && platform::IsReadable(mirror.sockListen)) {
    platform::SocketHandle client = platform::AcceptClient(mirror.sockListen);
    // A client that gave up between the knock and the accept leaves the
    // mirror listening; there is no dead socket to send to.
    if (client != platform::kNoSocket) {
      mirror.sockClient = client;
      platform::CloseSocket(mirror.sockListen);  // one client at a time
      SetMirrorState(mirror, 2);
    }
  }
  // What the client sends is never read; its end, or a broken connection,
  // frees the port for the next client.
  if (mirror.nState == 2 && platform::ClientHasLeft(mirror.sockClient)) {
    platform::CloseSocket(mirror.sockClient);
    if (StartListener(mirror) != 0) SetMirrorState(mirror, 0);
  }
}

int C_Debug_Thread::EnableMirrors(bool textSocket, bool dataSocket) {
  {
    std::lock_guard outputLock(m_outputLock);
    CloseMirrors();
    if (textSocket) StartTextListener();
    if (dataSocket) StartDataListener();
    // A mirror whose listener did not start is still reported on.
    if (textSocket) m_textMirror.bOn = true;
    if (dataSocket) m_dataMirror.bOn = true;
  }
  // The worker waits on the old sockets; let it look at the new ones.
  m_control->wake.Notify();
  return 0;
}

void C_Debug_Thread::CloseMirrors() {
  CloseMirror(m_textMirror);
  CloseMirror(m_dataMirror);
  DiscardQueueIfAllOff();
}

void C_Debug_Thread::CloseMirror(TcpMirror& mirror) {
  if (!mirror.bOn) return;
  platform::CloseSocket(mirror.sockListen);
  platform::CloseSocket(mirror.sockClient);
  SetMirrorState(mirror, 0);
  mirror.bOn = false;
}

void C_Debug_Thread::SetMirrorState(TcpMirror& mirror, int state) {
  mirror.nState = state;
  m_mirrorStateChanged.notify_all();
}

void C_Debug_Thread::SendToMirror(TcpMirror& mirror, const std::string& rendering) {
  ToNetworkLineEnds(rendering, m_networkCopy);
  platform::SendWithoutWaiting(mirror.sockClient, m_networkCopy.data(), m_networkCopy.size());
}

bool C_Debug_Thread::WaitForMirrorState(bool textMirror, int state, std::chrono::milliseconds timeout) {
  TcpMirror& mirror = textMirror ? m_textMirror : m_dataMirror;
  std::unique_lock outputLock(m_outputLock);
  return m_mirrorStateChanged.wait_for(outputLock, timeout, [&] { return mirror.nState == state; });
}

std::uint16_t C_Debug_Thread::MirrorPort(bool textMirror) {
  std::lock_guard outputLock(m_outputLock);
  return (textMirror ? m_textMirror : m_dataMirror).nPort;
}
