#include "tools/sim/command_line.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>

namespace sim {
namespace {

// Decimal, or hexadecimal with 0x.
std::optional<long> ParseNumber(const std::string& text, long min, long max) {
  if (text.empty()) return std::nullopt;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace

const char* const kUsageText = R"(Usage: veltrona-sim [options]

Plays a serial bootloader on a pseudo-terminal, so Veltrona can be run
without a device. Prints the pty's slave path (e.g. /dev/pts/5) as the first
line on stdout, then serves until the tool closes the port.

Port
  --com N               also make the link comN in the port-map folder, so
                        the tool finds the simulator as COMN; removed at exit
  --port-map DIR        port-map folder (default: $VELTRONA_PORTS, else
                        ~/.config/veltrona/ports); created if missing

Handshake (request 0xF0, answer FE major minor id FF, confirmation 0xF1)
  --power-cycle N       ignore the first N requests, as while the device is
                        still off (default 0: answer the first)
  --major X             bootloader version, major part (default 1)
  --minor X             bootloader version, minor part (default 0)
  --device-id X         device id (default 1); numbers decimal or 0x..
  --answer "BYTES"      answer with exactly these bytes instead, e.g.
                        "FE 01 05 0B 00" or "FE 01 00 01" (4 bytes)
  --no-answer           never answer a request
  --answer-delay MS     wait MS ms before each answer (the tool looks after 50)

Frames (2-byte big-endian length L, then L bytes; one response each)
  --script STEPS        comma-separated responses, one per received frame,
                        resends included; after the last step every frame
                        gets 11. A step is hex bytes separated by blanks,
                        or - for silence, optionally after a delay dMS:
                          11 accepted      33 accepted, not a valid device
                          22 CRC error     FE not ready
                          55 unexpected    FF FF 11 (FF is skipped)
                          11 11 (stray second byte)   d500:11 (late)
                        A frame counts as accepted when the step's first
                        byte other than FF is 11 or 33.

Outcome
  --expect-bytes N      succeed once N bytes of accepted frames arrived
  --expect-file FILE    succeed once the image of this update file (hex
                        text) arrived, byte for byte
                        (without either: succeed when the tool closes the
                        port after at least one accepted frame)
  --image-out FILE      write the accepted frames, in order, to FILE (binary)
  --timeout S           give up after S seconds (default 120)

Faults to rehearse with
  --vanish-after-requests N   the device and its port vanish (as an adapter
                        pulled out) once N handshake requests came
  --vanish-after-frames N     ... once N frames came after the handshake
                        (0: 10 ms after it, before the first frame),
                        resends included; the Nth frame goes unanswered
                        and the port 200 ms after it
  --return-after MS     with a vanish: the port comes back MS ms later (a
                        device powered over its USB cable, switched off and
                        on): a new pseudo-terminal behind the same link comN
                        (give --com; the link is gone meanwhile), its path
                        printed again on stdout, the device just switched on
                        (its bootloader answers the first request)
  --late MS             every frame's reply goes out MS ms late
  --double-reply        every frame's reply goes out twice
  --power-cycle-after-frames N  switched off and on once N frames came: the
                        Nth frame gets no reply, the device waits for 0xF0
  --storm BYTE          from the confirmation on, send BYTE (e.g. FF or 00)
                        without end, as fast as the tool takes it
  --noise               ... the same with random bytes

Timing (always reported on stderr)
  --check-timing        a pause of the tool shorter than the bootloader needs
                        fails the run with exit code 8: less than 50 ms
                        between two requests, 25 ms after the confirmation,
                        10 ms after a frame

Other
  --pace BAUD           send and receive at the pace of a real line at BAUD
                        (10 bits per byte), so timings include wire time
  --log                 print every byte exchanged and each step to stderr
  --help                this text
  --version             the version

Exit codes
  0 success   1 bad command line   2 pty, link or file failure
  3 image differs from the expectation   4 the tool closed the port before
  the image was complete   5 timeout   6 interrupted by a signal
  7 the device vanished as asked (and did not come back)   8 with
  --check-timing: a pause too short

Examples
  veltrona-sim --com 7 --expect-file update.enc
      then: veltrona /C:7 /B:115200 /F:update.enc
  veltrona-sim --com 7 --power-cycle 5 --script "11,22,11,d3000:11,-,33" --log
  veltrona-sim --com 7 --answer "FE 01 00 01 FF 00"     (6-byte answer)
  port=$(veltrona-sim --expect-bytes 1200 --pace 115200 | head -n1)
  veltrona-sim --com 7 --power-cycle 1000 --vanish-after-requests 3 --return-after 1000
      (pulled during the wait, plugged in again a second later)
)";

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error) {
  CommandLine line;
  bool haveExpectBytes = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      line.help = true;
      continue;
    }
    if (option == "--version") {
      line.version = true;
      continue;
    }
    if (option == "--log") {
      line.sim.logBytes = true;
      continue;
    }
    if (option == "--check-timing") {
      line.checkTiming = true;
      continue;
    }
    if (option == "--double-reply" || option == "--noise") {
      (option == "--noise" ? line.sim.noise : line.sim.doubleReply) = true;
      continue;
    }
    if (option == "--no-answer") {
      line.sim.silentHandshake = true;
      continue;
    }
    static const char* const kValueOptions[] = {"--com",    "--port-map",     "--power-cycle",  "--major",
                                                "--minor",  "--device-id",    "--answer",       "--answer-delay",
                                                "--script", "--expect-bytes", "--expect-file",  "--image-out",
                                                "--timeout", "--pace", "--vanish-after-requests",
                                                "--vanish-after-frames", "--late", "--power-cycle-after-frames",
                                                "--storm", "--return-after"};
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), option) == std::end(kValueOptions)) {
      error = "unknown option " + option + " (see --help)";
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      error = option + " needs a value";
      return std::nullopt;
    }
    std::string value = argv[++i];
    auto number = [&](long min, long max) -> std::optional<long> {
      std::optional<long> parsed = ParseNumber(value, min, max);
      if (!parsed) error = option + ": expected a number from " + std::to_string(min) + " to " + std::to_string(max) + ", got \"" + value + "\"";
      return parsed;
    };
    // The options whose value is a whole number in a range, stored as int.
    auto integer = [&](long min, long max, int& field) {
      std::optional<long> parsed = number(min, max);
      if (parsed) field = static_cast<int>(*parsed);
      return parsed.has_value();
    };
    std::optional<long> n;
    if (option == "--com") {
      if (!integer(1, 64, line.comNumber)) return std::nullopt;
    } else if (option == "--port-map") {
      line.portMapFolder = value;
    } else if (option == "--power-cycle") {
      if (!integer(0, 1000000, line.sim.powerCycleRequests)) return std::nullopt;
    } else if (option == "--major" || option == "--minor" || option == "--device-id") {
      if (!(n = number(0, 255))) return std::nullopt;
      std::uint8_t& field = option == "--major" ? line.sim.major : option == "--minor" ? line.sim.minor : line.sim.deviceId;
      field = static_cast<std::uint8_t>(*n);
    } else if (option == "--answer") {
      line.sim.rawAnswer = ParseHexByteList(value);
      if (!line.sim.rawAnswer) {
        error = "--answer: expected hex bytes separated by blanks, e.g. \"FE 01 00 01 FF\"";
        return std::nullopt;
      }
    } else if (option == "--answer-delay") {
      if (!integer(0, 3600000, line.sim.answerDelayMs)) return std::nullopt;
    } else if (option == "--script") {
      std::string reason;
      if (!ResponseScript::Parse(value, &reason)) {
        error = "--script: " + reason;
        return std::nullopt;
      }
      line.sim.responseScript = value;
    } else if (option == "--expect-bytes") {
      if (!(n = number(1, LONG_MAX))) return std::nullopt;
      line.expectation.byteCount = static_cast<std::size_t>(*n);
      haveExpectBytes = true;
    } else if (option == "--expect-file") {
      line.expectFile = value;
    } else if (option == "--image-out") {
      line.imageOut = value;
    } else if (option == "--timeout") {
      if (!integer(1, 86400, line.timeoutSeconds)) return std::nullopt;
    } else if (option == "--vanish-after-requests") {
      if (!integer(1, 1000000, line.sim.vanishAfterRequests)) return std::nullopt;
    } else if (option == "--vanish-after-frames") {
      int frames = 0;
      if (!integer(0, 1000000, frames)) return std::nullopt;
      line.sim.vanishAfterFrames = frames;
    } else if (option == "--return-after") {
      int ms = 0;
      if (!integer(0, 3600000, ms)) return std::nullopt;
      line.sim.returnAfterMs = ms;
    } else if (option == "--late") {
      if (!integer(0, 3600000, line.sim.lateReplyMs)) return std::nullopt;
    } else if (option == "--power-cycle-after-frames") {
      if (!integer(1, 1000000, line.sim.powerCycleAfterFrames)) return std::nullopt;
    } else if (option == "--storm") {
      std::optional<std::vector<std::uint8_t>> byte = ParseHexByteList(value);
      if (!byte || byte->size() != 1) {
        error = "--storm: expected one hex byte, e.g. FF";
        return std::nullopt;
      }
      line.sim.stormByte = byte->front();
    } else if (option == "--pace") {
      if (!integer(1, 100000000, line.sim.paceBaud)) return std::nullopt;
    }
  }
  if (line.sim.returnAfterMs && line.sim.vanishAfterRequests == 0 && !line.sim.vanishAfterFrames) {
    error = "--return-after needs --vanish-after-requests or --vanish-after-frames";
    return std::nullopt;
  }
  if (haveExpectBytes && !line.expectFile.empty()) {
    error = "--expect-bytes and --expect-file exclude each other";
    return std::nullopt;
  }
  return line;
}

}  // namespace sim
