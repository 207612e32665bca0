#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The built veltrona-sim executable run as a child process. Start() returns
// once the child has printed its slave path; the child is ended (SIGTERM,
// then SIGKILL) if the test leaves it running.
class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  static std::string ExecutablePath();

  // False (with the reason in Stderr()) if the child did not start or did
  // not print a path. With `expectPath` false only the start is checked, for
  // runs that end before serving (a bad command line).
  bool Start(const std::vector<std::string>& arguments, bool expectPath = true);
  const std::string& SlavePath() const { return slavePath_; }

  // The exit code once the child has ended, or nullopt after `max`.
  std::optional<int> WaitForExit(std::chrono::milliseconds max = std::chrono::seconds(20));
  void Signal(int signal);
  const std::string& Stdout() const { return stdout_; }
  const std::string& Stderr() const { return stderr_; }

 private:
  // Collects output until `done` or `deadline`; false on the deadline.
  template <typename Done>
  bool Pump(std::chrono::steady_clock::time_point deadline, Done done);
  void Reap(bool force);

  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
  std::optional<int> exitCode_;
  std::string stdout_;
  std::string stderr_;
  std::string slavePath_;
};

}  // namespace test_support
