#include "debuglog/debug_log_probe.h"

#include <cstring>

#include "debuglog/debug_thread.h"

bool DebugLogProbe::WaitUntilWritten(C_Debug_Log& log, std::chrono::milliseconds timeout) {
  return log.m_pThread != nullptr && log.m_pThread->WaitUntilWritten(timeout);
}

void DebugLogProbe::QueueDamagedEntry(C_Debug_Log& log) {
  if (log.m_pThread == nullptr) return;
  auto entry = std::make_unique<DebugEntry>();
  entry->stTime = LocalTimeNow();
  entry->stTime.wHour = 24;
  entry->nLevel = 1;
  entry->nSource = 9;
  entry->bText = true;
  entry->pszText.reset(new char[8]);
  std::strcpy(entry->pszText.get(), "damaged");
  log.m_pThread->AppendUnchecked(std::move(entry));
}

int DebugLogProbe::QueueCount(C_Debug_Log& log) { return log.m_pThread ? log.m_pThread->GetQueueCount() : -1; }

void DebugLogProbe::PauseWorker(C_Debug_Log& log) {
  if (log.m_pThread) log.m_pThread->SetPaused(true);
}

void DebugLogProbe::ResumeWorker(C_Debug_Log& log) {
  if (log.m_pThread) log.m_pThread->SetPaused(false);
}

bool DebugLogProbe::WaitForMirrorState(C_Debug_Log& log, bool textMirror, int state,
                                       std::chrono::milliseconds timeout) {
  return log.m_pThread != nullptr && log.m_pThread->WaitForMirrorState(textMirror, state, timeout);
}

std::uint16_t DebugLogProbe::MirrorPort(C_Debug_Log& log, bool textMirror) {
  return log.m_pThread ? log.m_pThread->MirrorPort(textMirror) : 0;
}

std::unique_lock<std::mutex> DebugLogProbe::StallWorker(C_Debug_Log& log) {
  if (log.m_pThread == nullptr) return {};
  return std::unique_lock<std::mutex>(log.m_pThread->m_outputLock);
}
