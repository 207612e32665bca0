#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>

class C_Debug_Thread;
class WorkerControl;

// The diagnostic log's front end. Every module reports through it; it filters
// an entry, stamps it and queues it for the worker thread, which renders and
// writes it. A call never blocks the caller and never fails towards it.
//
// Levels 0 to 5 (an entry is taken when its level is at most the highest
// level); sources name the caller: 9 the update page, 20 and 30 the serial
// link's texts, 31 bytes sent, 32 bytes received.
class C_Debug_Log {
 public:
  C_Debug_Log();
  ~C_Debug_Log();
  C_Debug_Log(const C_Debug_Log&) = delete;
  C_Debug_Log& operator=(const C_Debug_Log&) = delete;

  int SetMaxLevel(int level);
  void SetDataFormat(int mode);
  // `tag` names the device an entry belongs to when several run at once
  // ("COM3"); the line shows it after the source. Without one the line
  // reads as it always has.
  void LogText(int level, const char* text, int source, std::string_view tag = {});
  void LogText(int level, const std::string& text, int source, std::string_view tag = {}) {
    LogText(level, text.c_str(), source, tag);
  }
  void LogData(int level, const unsigned char* data, int length, int source, std::string_view tag = {});
  int EnableOutputs(bool textFile, bool dataFile, bool textSocket, bool dataSocket);
  int GetOutputs(bool& textFile, bool& dataFile, bool& textSocket, bool& dataSocket);
  int SetDirectory(const std::string& path);

  // True when an entry of `level` would be taken now; lets a caller skip
  // formatting a text that would be refused anyway.
  bool WouldAccept(int level) const;

 private:
  friend class DebugLogProbe;  // test seam: waits for the worker, queues damaged entries

  std::string m_strProgramDir;
  // Shared with the worker: the stop request, its wake-up and the end event.
  std::shared_ptr<WorkerControl> m_control;
  // The worker deletes itself when its thread ends; never deleted here.
  C_Debug_Thread* m_pThread = nullptr;
  std::thread m_workerThread;
};
