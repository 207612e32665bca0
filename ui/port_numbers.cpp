#include "ui/port_numbers.h"

#include <utility>

namespace ui {

// An exchange sort: the list holds a few dozen numbers at most.
void SortPortNumbers(std::vector<unsigned>& ports) {
  for (std::size_t i = 0; i < ports.size(); ++i) {
    for (std::size_t j = i + 1; j < ports.size(); ++j) {
      if (ports[i] > ports[j]) std::swap(ports[i], ports[j]);
    }
  }
}

}  // namespace ui
