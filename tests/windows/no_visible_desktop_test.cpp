// veltrona.exe started with an empty command line where nobody can see a
// window (as a service, a task run while nobody is logged on or an SSH
// session starts it): on a window station of its own, which has no visible
// display. It must say so and end with status 1, not wait for ever on a
// window no one can close.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/wide_text.h"

namespace {

constexpr DWORD kPatienceMs = 30000;

TEST(NoVisibleDesktop, AnEmptyCommandLineSaysSoAndEndsWithStatusOne) {
  // A new window station is never visible; Wine, like Windows, makes the
  // windows of a program started on it without error.
  HWINSTA station = CreateWindowStationW(L"VeltronaUnseen", 0, WINSTA_ALL_ACCESS, nullptr);
  ASSERT_TRUE(station) << "error " << GetLastError();
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  ASSERT_TRUE(GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed));
  ASSERT_EQ(flags.dwFlags & WSF_VISIBLE, 0u) << "the station for the test is visible";

  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  wchar_t errors[MAX_PATH] = {};
  GetTempFileNameW(folder, L"vel", 0, errors);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE errorFile = CreateFileW(errors, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(errorFile, INVALID_HANDLE_VALUE);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  wchar_t desktop[] = L"VeltronaUnseen\\Default";
  startup.lpDesktop = desktop;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = errorFile;
  startup.hStdError = errorFile;
  std::wstring program = platform::win32::Widen(VELTRONA_EXE);
  std::wstring commandLine = L"\"" + program + L"\"";
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &process))
      << "error " << GetLastError();
  CloseHandle(errorFile);
  const DWORD waited = WaitForSingleObject(process.hProcess, kPatienceMs);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseWindowStation(station);

  std::ifstream in(errors, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  DeleteFileW(errors);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "still running after " << kPatienceMs << " ms: a window nobody can see";
  EXPECT_EQ(status, 1u);
  EXPECT_EQ(text.rfind("veltrona: no display to open the window on;", 0), 0u) << text;
}

}  // namespace
