// Accepting entries on the caller's thread, and the queue between the
// callers and the worker.
#include <algorithm>
#include <cstring>
#include <new>

#include "debuglog/debug_thread.h"

namespace {
constexpr int kLowestLevel = 0;
constexpr int kHighestLevel = 5;
}  // namespace

bool C_Debug_Thread::WouldAccept(int level) const {
  if (level < kLowestLevel || level > kHighestLevel) return false;
  // Plain flag tests: with every output off (the normal case) nothing else runs.
  if (!m_bTextFile.load(std::memory_order_relaxed) && !m_bDataFile.load(std::memory_order_relaxed) &&
      !m_mirrors.IsOn(LogMirrors::kText) && !m_mirrors.IsOn(LogMirrors::kData)) {
    return false;
  }
  return level <= m_nMaxLevel.load(std::memory_order_relaxed);
}

void SetEntryTag(DebugEntry& entry, std::string_view tag) {
  // An empty view may hold no pointer at all, which memcpy must not get.
  const std::size_t length = std::min(tag.size(), sizeof entry.szTag - 1);
  if (length > 0) std::memcpy(entry.szTag, tag.data(), length);
  entry.szTag[length] = '\0';
}

void C_Debug_Thread::LogText(int level, const char* text, int source, std::string_view tag) {
  if (!WouldAccept(level)) return;
  if (text == nullptr) text = "";
  // Logging never fails towards the caller: without memory the entry is dropped.
  std::unique_ptr<DebugEntry> entry(new (std::nothrow) DebugEntry);
  if (!entry) return;
  const std::size_t length = std::strlen(text);
  entry->pszText.reset(new (std::nothrow) char[length + 1]);
  if (!entry->pszText) return;
  std::memcpy(entry->pszText.get(), text, length + 1);
  entry->stTime = LocalTimeNow();
  entry->nLevel = level;
  entry->nSource = source;
  entry->bText = true;
  SetEntryTag(*entry, tag);
  Append(std::move(entry));
}

void C_Debug_Thread::LogData(int level, const unsigned char* data, int length, int source, std::string_view tag) {
  if (data == nullptr || length < 1) return;
  if (!WouldAccept(level)) return;
  std::unique_ptr<DebugEntry> entry(new (std::nothrow) DebugEntry);
  if (!entry) return;
  entry->pData.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(length)]);
  if (!entry->pData) return;
  std::memcpy(entry->pData.get(), data, static_cast<std::size_t>(length));
  entry->stTime = LocalTimeNow();
  entry->nLevel = level;
  entry->nSource = source;
  entry->nLength = length;
  entry->bData = true;
  SetEntryTag(*entry, tag);
  Append(std::move(entry));
}

void C_Debug_Thread::Append(std::unique_ptr<DebugEntry> entry) {
  bool wakeWorker = false;
  try {
    std::lock_guard queueLock(m_csQueue);
    m_queue.push_back(std::move(entry));
    // Only an idle worker needs waking; a busy one finds the entry itself.
    wakeWorker = m_bWorkerWaiting;
    m_bWorkerWaiting = false;
  } catch (const std::bad_alloc&) {
    return;  // the queue could not grow: the entry is dropped
  }
  if (wakeWorker) m_control->wake.Notify();
}

void C_Debug_Thread::AppendUnchecked(std::unique_ptr<DebugEntry> entry) { Append(std::move(entry)); }

std::unique_ptr<DebugEntry> C_Debug_Thread::TakeFirstEntry() {
  std::lock_guard queueLock(m_csQueue);
  if (m_bPaused) return nullptr;  // resuming wakes the worker; entries need not
  if (m_queue.empty()) {
    // Set in the same hold as the look at the queue: an entry appended from
    // here on wakes the worker.
    m_bWorkerWaiting = true;
    return nullptr;
  }
  std::unique_ptr<DebugEntry> entry = std::move(m_queue.front());
  m_queue.pop_front();
  return entry;
}

void C_Debug_Thread::ReportWritten(std::uint64_t writeRequestSeen) {
  std::lock_guard queueLock(m_csQueue);
  if (m_nWriteRequestsDone >= writeRequestSeen || (m_bPaused && !m_queue.empty())) return;
  m_nWriteRequestsDone = writeRequestSeen;
  m_passFinished.notify_all();
}

void C_Debug_Thread::SetPaused(bool paused) {
  {
    std::lock_guard queueLock(m_csQueue);
    m_bPaused = paused;
  }
  m_control->wake.Notify();
}

int C_Debug_Thread::GetQueueCount() {
  std::lock_guard queueLock(m_csQueue);
  return static_cast<int>(m_queue.size());
}

void C_Debug_Thread::DiscardQueueIfAllOff() {
  if (m_bTextFile || m_bDataFile || m_mirrors.IsOn(LogMirrors::kText) || m_mirrors.IsOn(LogMirrors::kData)) return;
  // One entry per hold of the lock, freed outside it, so the worker taking
  // entries meanwhile never meets a half-discarded queue.
  for (;;) {
    std::unique_ptr<DebugEntry> entry;
    {
      std::lock_guard queueLock(m_csQueue);
      if (m_queue.empty()) return;
      entry = std::move(m_queue.front());
      m_queue.pop_front();
    }
  }
}

void C_Debug_Thread::GetOutputs(bool& textFile, bool& dataFile, bool& textSocket, bool& dataSocket) const {
  textFile = m_bTextFile;
  dataFile = m_bDataFile;
  textSocket = m_mirrors.IsOn(LogMirrors::kText);
  dataSocket = m_mirrors.IsOn(LogMirrors::kData);
}
