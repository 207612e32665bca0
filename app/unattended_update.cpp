#include "app/unattended_update.h"

#include <optional>

#include "app/batch_update.h"
#include "app/fixture_display.h"
#include "app/multi_port_update.h"
#include "app/port_list.h"
#include "app/terminal_progress.h"
#include "app/update_report.h"
#include "platform/com_ports.h"
#include "platform/console_text.h"
#include "platform/port_adapter.h"
#include "platform/terminal.h"
#include "platform/termination.h"

namespace {

constexpr std::size_t kShortestFileName = 8;

void SayOnStandardError(const std::string& line) { platform::WriteText(stderr, "veltrona: " + line + "\n"); }

// Where the record's facts about the run come from, and where it goes.
class DeviceRecords {
 public:
  DeviceRecords(UpdateReport* report, const BatchParameters& parameters) : report_(report), parameters_(parameters) {
    if (report_ == nullptr) return;
    file_ = ExamineUpdateFile(parameters.file);
  }

  // Before the device is switched off and on: an adapter that sits on the
  // device may be gone by the end (or only there by then).
  std::string AdapterBefore(int port) const {
    return report_ ? platform::SerialAdapterName(platform::ComPortDevicePath(port)) : std::string();
  }

  void Write(int port, const BatchOutcome& outcome, const std::string& adapterBefore) {
    if (report_ == nullptr) return;
    std::string adapter = platform::SerialAdapterName(outcome.devicePath);
    if (adapter.empty()) adapter = adapterBefore;
    report_->Append(port, DeviceRecordLine(port, parameters_, file_, outcome, adapter));
  }

  bool Failed() const { return report_ && report_->HasFailed(); }
  std::string FailureText() const { return Failed() ? report_->FailureText() : std::string(); }

 private:
  UpdateReport* report_;
  const BatchParameters& parameters_;
  UpdateFileFacts file_;
};

// A termination request outranks everything else a run ends with.
int StoppedCode() {
  const int signal = platform::TerminationRequested();
  return signal != 0 ? kBatchStoppedBySignalBase + signal : 0;
}

int UpdateOnePort(C_Debug_Log& log, BatchParameters parameters, int port, DeviceRecords& records) {
  parameters.port = port;
  const std::string adapterBefore = records.AdapterBefore(port);
  TerminalProgress terminal(stderr, platform::StandardErrorIsTerminal());
  BatchOutcome outcome = BatchUpdate(log, parameters, &terminal);
  if (outcome.code != kBatchOk) SayOnStandardError(outcome.cause);
  records.Write(port, outcome, adapterBefore);
  if (!records.Failed()) return outcome.code;
  SayOnStandardError(records.FailureText());
  return StoppedCode() != 0 ? StoppedCode() : kBatchIncomplete;
}

int UpdateFixture(C_Debug_Log& log, const BatchParameters& parameters, const std::vector<int>& ports,
                  DeviceRecords& records) {
  std::vector<std::string> adaptersBefore;
  for (int port : ports) adaptersBefore.push_back(records.AdapterBefore(port));
  FixtureDisplay display(stderr, platform::StandardErrorIsTerminal());
  FixtureWatch watch;
  watch.show = [&](const std::vector<PortView>& views) { display.Show(views); };
  // Records are written as each port ends, so a run cut short keeps the
  // records of the ports that ended before.
  watch.finished = [&](const PortView& view) {
    std::string adapterBefore;
    for (std::size_t i = 0; i < ports.size(); ++i) {
      if (ports[i] == view.port) adapterBefore = adaptersBefore[i];
    }
    records.Write(view.port, view.outcome, adapterBefore);
  };
  const std::vector<PortView> views = UpdatePortsAtOnce(log, parameters, ports, watch);
  display.End(views, platform::TerminationRequested(), records.FailureText());
  if (StoppedCode() != 0) return StoppedCode();
  for (const PortView& view : views) {
    if (view.outcome.code != kBatchOk) return kBatchIncomplete;
  }
  return records.Failed() ? kBatchIncomplete : kBatchOk;
}

}  // namespace

int RunUnattendedUpdate(C_Debug_Log& log, const std::string& commandLine) {
  const BatchParameters parameters = ParseCommandLine(commandLine);
  if (parameters.file.size() < kShortestFileName) {
    // No window in unattended mode, and exit code 0 would tell the calling
    // script that the update succeeded.
    platform::WriteText(stderr, "Dateiname zu kurz oder unvollständig!\n");
    return kBatchFileNameTooShort;
  }
  const PortList ports = PortsToUpdate(parameters);
  if (!ports.ok()) {
    SayOnStandardError(ports.refusal);
    return kBatchPortFailed;
  }
  // Opened before any port is touched: nobody power-cycles a fixture for
  // updates whose records would be lost.
  std::optional<UpdateReport> report;
  if (parameters.reportPath) {
    std::string failure;
    if (report.emplace().Open(*parameters.reportPath, failure) != 0) {
      SayOnStandardError(failure);
      return kBatchIncomplete;
    }
  }
  // Ctrl+C or a kill stops the update at its next wait; the port is closed
  // and released and the log drained before the process ends.
  platform::CatchTerminationRequests();
  DeviceRecords records(report ? &*report : nullptr, parameters);
  if (ports.ports.size() == 1) return UpdateOnePort(log, parameters, ports.ports.front(), records);
  return UpdateFixture(log, parameters, ports.ports, records);
}
