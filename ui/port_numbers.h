#pragma once

#include <vector>

namespace ui {

// Ascending by value; equal numbers keep their places and duplicates stay.
void SortPortNumbers(std::vector<unsigned>& ports);

}  // namespace ui
