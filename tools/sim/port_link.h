#pragma once

#include <string>

namespace sim {

// A symbolic link comN in a port-map folder, so the tool finds the
// simulator under a port number. Removed again on destruction.
class PortLink {
 public:
  PortLink() = default;
  ~PortLink();
  PortLink(const PortLink&) = delete;
  PortLink& operator=(const PortLink&) = delete;

  // Creates the folder if needed and makes (or replaces) folder/comN
  // pointing at `target`. 0 or the system's error number.
  int Create(const std::string& folder, int number, const std::string& target);
  void Remove();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace sim
