// veltrona.exe started without options as Explorer and the Start menu
// start it (a console of its own, CREATE_NEW_CONSOLE) shows its window and
// keeps no console; started from a caller's console (cmd, a batch file,
// PowerShell) it stays on that console, where the caller waits for it and
// reads its lines. Runs under Wine on a display; VELTRONA_TEST_PROGRAM
// names veltrona.exe.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/wide_text.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

std::wstring Program() {
  const char* path = std::getenv("VELTRONA_TEST_PROGRAM");
  return path ? platform::win32::Widen(path) : std::wstring();
}

// A started program, ended on the way out whatever happened.
class Started {
 public:
  explicit Started(DWORD creationFlags) {
    std::wstring commandLine = L"\"" + Program() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    m_started = CreateProcessW(Program().c_str(), commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr,
                               nullptr, &startup, &m_process);
  }
  ~Started() {
    if (!m_started) return;
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 99);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool Ok() const { return m_started; }
  DWORD Id() const { return m_process.dwProcessId; }

  // Its visible main window, once it shows one; null after the patience.
  HWND WaitForMainWindow() const {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      struct Search {
        DWORD process;
        HWND found;
      } search{Id(), nullptr};
      EnumWindows(
          [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t caption[32] = {};
            GetWindowTextW(window, caption, 32);
            if (owner != s->process || !IsWindowVisible(window) || lstrcmpW(caption, L"Veltrona") != 0) return TRUE;
            s->found = window;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      if (WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  // Closes the window as its close box does; the exit code, or -1000 when
  // the program did not end.
  int CloseAndWait(HWND window) const {
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0) return -1000;
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  BOOL m_started = FALSE;
  PROCESS_INFORMATION m_process{};
};

class ConsoleStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Program().empty()) GTEST_SKIP() << "VELTRONA_TEST_PROGRAM names no program";
  }
};

TEST_F(ConsoleStart, AsExplorerStartsItTheWindowKeepsNoConsole) {
  Started program(CREATE_NEW_CONSOLE);
  ASSERT_TRUE(program.Ok()) << "error " << GetLastError();
  HWND window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << "no window";
  // Attaching to a process's console fails when it has none.
  FreeConsole();
  const bool attached = AttachConsole(program.Id());
  const DWORD error = GetLastError();
  if (attached) FreeConsole();
  EXPECT_FALSE(attached) << "the window kept the console it was started with";
  if (!attached) {
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  EXPECT_EQ(program.CloseAndWait(window), 0);
}

TEST_F(ConsoleStart, FromACallersConsoleItStaysOnIt) {
  DWORD ours[1];
  if (GetConsoleProcessList(ours, 1) == 0) {
    ASSERT_TRUE(AllocConsole()) << "error " << GetLastError();
  }
  Started program(0);
  ASSERT_TRUE(program.Ok()) << "error " << GetLastError();
  HWND window = program.WaitForMainWindow();
  ASSERT_TRUE(window) << "no window";
  std::vector<DWORD> processes(64);
  processes.resize(GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())));
  EXPECT_NE(std::find(processes.begin(), processes.end(), program.Id()), processes.end())
      << "the program left its caller's console";
  EXPECT_EQ(program.CloseAndWait(window), 0);
}

}  // namespace
