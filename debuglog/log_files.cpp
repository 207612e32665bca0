// The text and data log files, the exception file and the log directory.
#include "debuglog/debug_thread.h"

namespace {
constexpr const char* kTextLogName = "debug_log.txt";
constexpr const char* kDataLogName = "debug_log.bin";
constexpr const char* kExceptionName = "_exception.txt";
constexpr std::size_t kShortestDirectory = 3;
}  // namespace

std::string C_Debug_Thread::LogFilePath(const char* name) const {
  // Joined as given: a directory ending in "/" gives "//", which the file
  // system reads as one.
  return m_strDirectory + "/" + name;
}

int C_Debug_Thread::SetDirectory(const std::string& path) {
  std::lock_guard outputLock(m_outputLock);
  if (m_bTextFile || m_bDataFile) return -1;
  if (path.size() < kShortestDirectory) return -2;
  m_strDirectory = path;
  return 0;
}

int C_Debug_Thread::OpenLogFiles(bool textFile, bool dataFile) {
  std::lock_guard outputLock(m_outputLock);
  CloseLogFiles();
  if (!textFile && !dataFile) return 0;
  CreateLogDirectory(m_strDirectory);
  if (textFile) {
    if (!m_fileText.Open(LogFilePath(kTextLogName))) return -2;
    // Ends a last line an earlier run left open, else leaves an empty line
    // between runs.
    m_fileText.Write("\n", 1);
    m_fileText.HandOver();
    m_bTextFile = true;
  }
  if (dataFile) {
    if (!m_fileData.Open(LogFilePath(kDataLogName))) {
      m_fileText.Close();
      m_bTextFile = false;
      return -3;
    }
    m_fileData.Write("\n", 1);
    m_fileData.HandOver();
    m_bDataFile = true;
  }
  return 0;
}

void C_Debug_Thread::CloseLogFiles() {
  if (m_bTextFile) {
    m_fileText.Close();
    m_bTextFile = false;
  }
  if (m_bDataFile) {
    m_fileData.Close();
    m_bDataFile = false;
  }
  DiscardQueueIfAllOff();
}

void C_Debug_Thread::WriteExceptionRecord(const std::string& text) {
  // Opened for this record only; if it cannot be opened the record is lost.
  LogFile file;
  if (!file.Open(LogFilePath(kExceptionName))) return;
  file.Write(text);
  file.Write("\n", 1);
  file.Close();
}
