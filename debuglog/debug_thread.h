#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "debuglog/debug_entry.h"
#include "debuglog/log_file.h"
#include "debuglog/log_mirrors.h"
#include "debuglog/mirror_settings.h"
#include "debuglog/worker_control.h"
#include "platform/socket.h"

// The log's worker: takes entries off the queue one at a time, renders them
// and writes them to whichever outputs are on (text and data file, text and
// data TCP mirror). The object lives as long as its thread and deletes
// itself when the thread ends.
//
// Locks: m_outputLock guards the files, the sockets, the mirror states and
// the directory; the worker holds it for one entry at a time, so switching
// outputs waits for the entry in hand. m_csQueue guards the queue and its
// bookkeeping and is held for one queue step only, never around I/O. When
// both are needed, m_outputLock comes first. The switches, the highest level
// and the data format are atomics that producers read without a lock.
class C_Debug_Thread {
  friend class DebugLogProbe;  // test seam: stalls the worker on m_outputLock

 public:
  // Creates the worker and starts its thread. Null when the thread cannot be
  // started. `thread` receives the running thread.
  static C_Debug_Thread* Start(std::shared_ptr<WorkerControl> control, const MirrorSettings& mirrors,
                               std::thread& thread);

  // The worker's half of accepting an entry, and the append.
  void LogText(int level, const char* text, int source, std::string_view tag);
  void LogData(int level, const unsigned char* data, int length, int source, std::string_view tag);
  bool WouldAccept(int level) const;

  void SetMaxLevel(int level) { m_nMaxLevel.store(level, std::memory_order_relaxed); }
  void SetDataFormat(int mode) { m_nDataFormat.store(mode, std::memory_order_relaxed); }
  // -1 while a log file is open, -2 for a path shorter than 3 characters.
  int SetDirectory(const std::string& path);
  int GetQueueCount();
  void GetOutputs(bool& textFile, bool& dataFile, bool& textSocket, bool& dataSocket) const;

  // Closes both log files and opens those requested: 0, or -2 when the text
  // log cannot be opened, -3 when the data log cannot (both stay closed).
  int OpenLogFiles(bool textFile, bool dataFile);
  // Stops both mirrors and starts those requested; always 0.
  int EnableMirrors(bool textSocket, bool dataSocket);

  // Returns once everything queued before the call has been written and the
  // mirrors have been looked at once more; false after `timeout`.
  bool WaitUntilWritten(std::chrono::milliseconds timeout);

  // Test seams.
  // Appends an entry as it is, past every acceptance rule.
  void AppendUnchecked(std::unique_ptr<DebugEntry> entry);
  // While paused the worker takes nothing off the queue (it still serves
  // the mirrors), so tests can look at what was queued.
  void SetPaused(bool paused);
  // Waits until the text (or data) mirror reaches `state`.
  bool WaitForMirrorState(bool textMirror, int state, std::chrono::milliseconds timeout);
  // The port a mirror listens on (the system's pick when it was 0).
  std::uint16_t MirrorPort(bool textMirror);

 private:
  C_Debug_Thread(std::shared_ptr<WorkerControl> control, const MirrorSettings& mirrors);
  ~C_Debug_Thread() = default;

  static void ThreadMain(C_Debug_Thread* self);
  void Run();
  void Append(std::unique_ptr<DebugEntry> entry);
  // Takes the first entry off the queue; on an empty queue marks the worker
  // as waiting.
  std::unique_ptr<DebugEntry> TakeFirstEntry();
  // Tells WaitUntilWritten that everything asked for before the pass that
  // saw `writeRequestSeen` has reached the system.
  void ReportWritten(std::uint64_t writeRequestSeen);
  void WaitForWork();
  void WriteEntry(const DebugEntry& entry);
  void DiscardQueueIfAllOff();
  // After the mirrors may have changed state: wakes WaitForMirrorState.
  void MirrorStateChanged() { m_mirrorStateChanged.notify_all(); }

  // Log files (log_files.cpp).
  void CloseLogFiles();
  void WriteExceptionRecord(const std::string& text);
  std::string LogFilePath(const char* name) const;

  const std::shared_ptr<WorkerControl> m_control;

  std::atomic<bool> m_bTextFile{false};
  std::atomic<bool> m_bDataFile{false};
  std::atomic<int> m_nMaxLevel{0};
  std::atomic<int> m_nDataFormat{1};

  std::mutex m_outputLock;
  std::condition_variable m_mirrorStateChanged;  // with m_outputLock
  std::string m_strDirectory = "/";
  LogFile m_fileText;
  LogFile m_fileData;
  LogMirrors m_mirrors;
  std::string m_rendering;  // reused by the worker for each entry

  std::mutex m_csQueue;
  std::condition_variable m_passFinished;  // with m_csQueue
  std::deque<std::unique_ptr<DebugEntry>> m_queue;
  bool m_bWorkerWaiting = false;
  bool m_bPaused = false;
  std::uint64_t m_nWriteRequests = 0;
  std::uint64_t m_nWriteRequestsDone = 0;
};
