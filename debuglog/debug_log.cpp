// The log's front end: filters on the caller's thread, hands the rest to the
// worker, and ends the worker at program exit.
#include "debuglog/debug_log.h"

#include <cstdio>
#include <cstdlib>

#include "debuglog/debug_thread.h"
#include "debuglog/worker_thread_setup.h"

namespace {
constexpr int kLevelAtStart = 2;
constexpr std::chrono::milliseconds kDrainTime{1000};
constexpr std::chrono::milliseconds kEndWaitTime{500};
}  // namespace

C_Debug_Log::C_Debug_Log() {
  m_strProgramDir = ProgramDirectory();
  m_control = std::make_shared<WorkerControl>();
  m_pThread = C_Debug_Thread::Start(m_control, MirrorSettingsFromEnvironment(), m_workerThread);
  if (m_pThread == nullptr) {
    // No window exists yet and this module shows none: the message goes to
    // the error stream, and the program carries on without a log.
    std::fputs("Unable to Create Debug thread!\n", stderr);
    return;
  }
  // An installed program's folder is often not writable.
  const char* directory = std::getenv("VELTRONA_LOG_DIR");
  m_pThread->SetDirectory(directory != nullptr && *directory != '\0' ? std::string(directory) : m_strProgramDir);
  m_pThread->SetMaxLevel(kLevelAtStart);
}

C_Debug_Log::~C_Debug_Log() {
  if (m_pThread == nullptr) return;
  // The outputs stay as they are meanwhile, so the worker keeps writing.
  if (m_pThread->GetQueueCount() > 0) m_pThread->WaitUntilWritten(kDrainTime);
  m_control->RequestStop();
  // From here on the worker may delete itself at any moment.
  m_pThread = nullptr;
  if (m_control->WaitForEnd(kEndWaitTime)) {
    m_workerThread.join();
  } else {
    // Stuck in a write that does not return: left to itself. It holds what it
    // needs and ends, or the process ends with it.
    m_workerThread.detach();
  }
}

int C_Debug_Log::SetMaxLevel(int level) {
  if (m_pThread == nullptr || level < 0 || level > 5) return -1;
  m_pThread->SetMaxLevel(level);
  return 0;
}

void C_Debug_Log::SetDataFormat(int mode) {
  if (m_pThread == nullptr || mode < 0 || mode > 2) return;
  m_pThread->SetDataFormat(mode);
}

void C_Debug_Log::LogText(int level, const char* text, int source, std::string_view tag) {
  if (m_pThread != nullptr) m_pThread->LogText(level, text, source, tag);
}

void C_Debug_Log::LogData(int level, const unsigned char* data, int length, int source, std::string_view tag) {
  if (m_pThread != nullptr) m_pThread->LogData(level, data, length, source, tag);
}

bool C_Debug_Log::WouldAccept(int level) const { return m_pThread != nullptr && m_pThread->WouldAccept(level); }

int C_Debug_Log::EnableOutputs(bool textFile, bool dataFile, bool textSocket, bool dataSocket) {
  if (m_pThread == nullptr) return -1;
  // A file that cannot be opened shows in GetOutputs; the mirrors are
  // switched either way.
  m_pThread->OpenLogFiles(textFile, dataFile);
  m_pThread->EnableMirrors(textSocket, dataSocket);
  return 0;
}

int C_Debug_Log::GetOutputs(bool& textFile, bool& dataFile, bool& textSocket, bool& dataSocket) {
  if (m_pThread == nullptr) return -1;
  m_pThread->GetOutputs(textFile, dataFile, textSocket, dataSocket);
  return 0;
}

int C_Debug_Log::SetDirectory(const std::string& path) {
  if (m_pThread == nullptr) return -1;
  return m_pThread->SetDirectory(path);
}
