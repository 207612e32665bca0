// The worker thread's life and its loop.
#include "debuglog/debug_thread.h"

#include <new>
#include <system_error>

#include "debuglog/log_format.h"
#include "debuglog/worker_thread_setup.h"
#include "platform/clock.h"

C_Debug_Thread::C_Debug_Thread(std::shared_ptr<WorkerControl> control, const MirrorSettings& mirrors)
    : m_control(std::move(control)), m_mirrors(mirrors.scope, mirrors.textPort, mirrors.dataPort) {}

C_Debug_Thread* C_Debug_Thread::Start(std::shared_ptr<WorkerControl> control, const MirrorSettings& mirrors,
                                      std::thread& thread) {
  C_Debug_Thread* worker = new (std::nothrow) C_Debug_Thread(std::move(control), mirrors);
  if (worker == nullptr) return nullptr;
  try {
    thread = std::thread(&C_Debug_Thread::ThreadMain, worker);
  } catch (const std::system_error&) {
    delete worker;
    return nullptr;
  }
  return worker;
}

void C_Debug_Thread::ThreadMain(C_Debug_Thread* self) {
  PrepareWorkerThread();
  // Kept on this stack: the worker object is gone before the end is signalled,
  // so a front end that saw the signal never races the deletion.
  std::shared_ptr<WorkerControl> control = self->m_control;
  self->Run();
  delete self;
  control->SignalEnd();
}

void C_Debug_Thread::Run() {
  while (!m_control->StopRequested()) {
    std::uint64_t writeRequestSeen;
    {
      std::lock_guard queueLock(m_csQueue);
      m_bWorkerWaiting = false;
      writeRequestSeen = m_nWriteRequests;
    }
    std::unique_ptr<DebugEntry> entry;
    {
      std::lock_guard outputLock(m_outputLock);
      if (m_mirrors.Poll()) MirrorStateChanged();
      entry = TakeFirstEntry();
      if (entry) {
        WriteEntry(*entry);
      } else {
        // Nothing more waits: what has gathered goes to the system now.
        m_fileText.HandOver();
        m_fileData.HandOver();
        ReportWritten(writeRequestSeen);
      }
    }
    if (!entry) WaitForWork();
  }

  {
    std::lock_guard outputLock(m_outputLock);
    m_mirrors.CloseAll();
    CloseLogFiles();  // all four outputs are off now: whatever is queued goes
  }
  std::lock_guard queueLock(m_csQueue);
  m_queue.clear();
  // Nobody waits for writes any more.
  m_nWriteRequestsDone = m_nWriteRequests;
  m_passFinished.notify_all();
}

void C_Debug_Thread::WaitForWork() {
  platform::SocketHandle listeners[2] = {platform::kNoSocket, platform::kNoSocket};
  platform::SocketHandle clients[2] = {platform::kNoSocket, platform::kNoSocket};
  {
    std::lock_guard outputLock(m_outputLock);
    m_mirrors.WatchedSockets(listeners, clients);
  }
  // A socket switched off meanwhile only ends the wait early: the next pass
  // looks at the mirrors again under the lock.
  platform::WaitForActivity(m_control->wake, listeners, 2, clients, 2);
  // Cleared before the next look at the queue, so a wake-up for an entry
  // appended after that look stays pending; a busy worker makes no system
  // call for it.
  m_control->wake.Consume();
}

void C_Debug_Thread::WriteEntry(const DebugEntry& entry) {
  if (HasImpossibleTime(entry)) {
    WriteExceptionRecord(FormatExceptionText(platform::MillisecondsSinceStart(), this, &entry));
    return;
  }
  const bool textFile = m_bTextFile.load(std::memory_order_relaxed);
  const bool textMirror = m_mirrors.IsOn(LogMirrors::kText);
  if (entry.bText && (textFile || textMirror)) {
    FormatTextLine(entry, m_rendering);
    if (textFile) m_fileText.Write(m_rendering);
    if (textMirror) m_mirrors.Send(LogMirrors::kText, m_rendering);
  }
  const bool dataFile = m_bDataFile.load(std::memory_order_relaxed);
  const bool dataMirror = m_mirrors.IsOn(LogMirrors::kData);
  if (entry.bData && (dataFile || dataMirror)) {
    FormatDataBlock(entry, m_nDataFormat.load(std::memory_order_relaxed), m_rendering);
    if (dataFile) m_fileData.Write(m_rendering);
    if (dataMirror) {
      m_rendering.push_back('\n');  // the network copy ends its last line
      m_mirrors.Send(LogMirrors::kData, m_rendering);
    }
  }
}

bool C_Debug_Thread::WaitUntilWritten(std::chrono::milliseconds timeout) {
  std::uint64_t request;
  {
    std::lock_guard queueLock(m_csQueue);
    request = ++m_nWriteRequests;
    m_bWorkerWaiting = false;
  }
  m_control->wake.Notify();
  std::unique_lock queueLock(m_csQueue);
  return m_passFinished.wait_for(queueLock, timeout, [&] { return m_nWriteRequestsDone >= request; });
}

int C_Debug_Thread::EnableMirrors(bool textSocket, bool dataSocket) {
  {
    std::lock_guard outputLock(m_outputLock);
    m_mirrors.CloseAll();
    DiscardQueueIfAllOff();  // as every switch that leaves all four outputs off
    m_mirrors.Enable(textSocket, dataSocket);
    MirrorStateChanged();
  }
  // The worker waits on the old sockets; let it look at the new ones.
  m_control->wake.Notify();
  return 0;
}

bool C_Debug_Thread::WaitForMirrorState(bool textMirror, int state, std::chrono::milliseconds timeout) {
  const LogMirrors::Kind kind = textMirror ? LogMirrors::kText : LogMirrors::kData;
  std::unique_lock outputLock(m_outputLock);
  return m_mirrorStateChanged.wait_for(outputLock, timeout, [&] { return m_mirrors.State(kind) == state; });
}

std::uint16_t C_Debug_Thread::MirrorPort(bool textMirror) {
  std::lock_guard outputLock(m_outputLock);
  return m_mirrors.Port(textMirror ? LogMirrors::kText : LogMirrors::kData);
}
