#include "app/port_list.h"

#include <algorithm>
#include <cctype>

#include "platform/com_ports.h"

namespace {

// A port number in a list: digits only, 1 to 64. -1 when it is none.
int ListedPort(const std::string& text) {
  if (text.empty() || text.size() > 2) return -1;
  if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) return -1;
  const int number = std::stoi(text);
  return number >= platform::kFirstComPort && number <= platform::kLastComPort ? number : -1;
}

bool IsList(const std::string& value) {
  // A leading minus is a negative number, as it has always been read.
  return value.find(',') != std::string::npos || value.find('-', 1) != std::string::npos;
}

}  // namespace

PortList PortsToUpdate(const BatchParameters& parameters) {
  PortList list;
  const std::string& value = parameters.portText;
  if (!IsList(value)) {
    list.ports.push_back(parameters.port);
    return list;
  }
  const std::string example = " (give /C:3,4,7-10 for COM3, COM4 and COM7 to COM10)";
  const auto refuse = [&](std::string why) {
    list.ports.clear();
    list.refusal = std::move(why);
    return list;
  };
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(value.find(',', start), value.size());
    const std::string item = value.substr(start, end - start);
    const std::size_t dash = item.find('-');
    const int first = ListedPort(item.substr(0, dash));
    const int last = dash == std::string::npos ? first : ListedPort(item.substr(dash + 1));
    if (first < 0 || last < 0) {
      return refuse("'" + item + "' in the port list " + value +
                    " is not a port number from 1 to 64 or a range of them" + example);
    }
    if (last < first) {
      return refuse("the range " + item + " in the port list " + value + " runs backwards; give it as " +
                    std::to_string(last) + "-" + std::to_string(first));
    }
    for (int port = first; port <= last; ++port) {
      if (std::find(list.ports.begin(), list.ports.end(), port) != list.ports.end()) {
        return refuse(PortTag(port) + " is named twice in the port list " + value);
      }
      list.ports.push_back(port);
    }
    if (end == value.size()) break;
    start = end + 1;
  }
  return list;
}

std::string PortTag(int port) { return "COM" + std::to_string(port); }

std::string PortTags(const std::vector<int>& ports) {
  std::string tags;
  for (int port : ports) tags += (tags.empty() ? "" : ", ") + PortTag(port);
  return tags;
}
