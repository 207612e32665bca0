#include "app/fixture_display.h"

#include <algorithm>

#include "app/port_list.h"
#include "platform/console_text.h"
#include "platform/termination.h"

namespace {

// Lines longer than the terminal would wrap and break the redrawing.
constexpr std::size_t kWidestLine = 79;

bool Stopped(int code) { return code > kBatchStoppedBySignalBase; }

// The result in a few words; the whole cause comes in the lines at the end.
const char* ResultWords(int code) {
  switch (code) {
    case kBatchOk: return "updated";
    case kBatchPortFailed: return "the port could not be opened or was lost";
    case kBatchNoHandshake: return "no answer from the bootloader";
    case kBatchFileTooShort:
    case kBatchFileUnreadable:
    case kBatchTransferReadFailed:
    case kBatchFileMalformed: return "the update file was refused";
    case kBatchSendFailed: return "sending to the port failed";
    case kBatchNoResponse: return "no or wrong response from the device";
    case kBatchNotValidDevice: return "not a valid target for this update";
    case kBatchNotReady: return "the bootloader is not ready";
    default: return Stopped(code) ? "stopped" : "the transfer failed";
  }
}

// Cut to the width at a character boundary (UTF-8 continuation bytes are
// never the first of a character).
std::string FitWidth(std::string line) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    if (++characters > kWidestLine) {
      line.resize(i);
      break;
    }
  }
  return line;
}

}  // namespace

bool PortFailed(const PortView& port) {
  return port.phase == PortView::Phase::Finished && port.outcome.code != kBatchOk && !Stopped(port.outcome.code);
}

std::string PortStatusLine(const PortView& port) {
  std::string name = PortTag(port.port);
  name.resize(std::max<std::size_t>(name.size() + 2, 7), ' ');
  switch (port.phase) {
    case PortView::Phase::Opening: return name + "opening the port";
    case PortView::Phase::Waiting:
      return name + "waiting for the bootloader: " + std::to_string(port.secondsLeft) + " s left";
    case PortView::Phase::PortGone:
      return name + "vanished, waiting for it to come back: " + std::to_string(port.secondsLeft) + " s left";
    case PortView::Phase::Transferring: return name + "sending: " + std::to_string(port.percent) + " %";
    case PortView::Phase::Finished: break;
  }
  const int code = port.outcome.code;
  if (code == kBatchOk || Stopped(code)) return name + ResultWords(code);
  return name + "failed (" + std::to_string(code) + "): " + ResultWords(code);
}

void FixtureDisplay::Show(const std::vector<PortView>& ports) {
  if (!terminal_) return;
  std::string drawing;
  for (const PortView& port : ports) drawing += "\r" + FitWidth(PortStatusLine(port)) + "\033[K\n";
  if (drawing == lastDrawing_) return;
  lastDrawing_ = drawing;
  // Back to the first line of the last drawing, then over it.
  std::string text;
  if (linesDrawn_ > 0) text = "\r\033[" + std::to_string(linesDrawn_) + "A";
  platform::WriteText(out_, text + drawing);
  linesDrawn_ = ports.size();
}

void FixtureDisplay::End(const std::vector<PortView>& ports, int stopSignal, const std::string& reportFailure) {
  Show(ports);
  std::vector<const PortView*> failed;
  std::vector<int> failedPorts;
  std::size_t updated = 0;
  for (const PortView& port : ports) {
    if (PortFailed(port)) {
      failed.push_back(&port);
      failedPorts.push_back(port.port);
    }
    if (port.phase == PortView::Phase::Finished && port.outcome.code == kBatchOk) ++updated;
  }
  std::string text;
  for (const PortView* port : failed) text += "veltrona: " + PortTag(port->port) + ": " + port->outcome.cause + "\n";
  if (!reportFailure.empty()) text += "veltrona: " + reportFailure + "\n";
  const std::string counts = std::to_string(updated) + " of " + std::to_string(ports.size()) + " devices updated";
  if (stopSignal != 0) {
    text += "veltrona: stopped by " + platform::TerminationSignalName(stopSignal) +
            "; every port was closed and released (" + counts + ")\n";
  } else if (failed.empty()) {
    text += "veltrona: " + counts + "\n";
  } else {
    text += "veltrona: " + counts + ", " + std::to_string(failed.size()) + " failed (" + PortTags(failedPorts) + ")\n";
  }
  platform::WriteText(out_, text);
}
