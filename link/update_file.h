#pragma once

#include <string>

#include "link/update_image.h"

// The largest update file taken: 64 MiB of text, an image of 32 MiB, a
// hundred times the flash of the largest AVR. A larger file is refused from
// its size, before any of it is read, so memory stays bounded by this cap
// and not by the file.
constexpr long long kMaxUpdateFileBytes = 64LL * 1024 * 1024;

// What reading an update file into its image found. The transfer reads the
// file this way, and the unattended update checks it this way before it asks
// the operator to power-cycle the device.
struct UpdateFileLoad {
  enum class Outcome { Ok, CannotOpen, TooLarge, OddLength, NoMemory, ReadFailed, Malformed };
  Outcome outcome = Outcome::Ok;
  long long length = 0;  // the file's length in bytes, once it is open
  int systemError = 0;   // for CannotOpen, ReadFailed (0: the file ended early) and NoMemory
  ImageCheck check;      // for Malformed: the first defect
  bool ok() const { return outcome == Outcome::Ok; }
};

// Opens the file without waiting (a named pipe is not waited on), decodes all
// of it and checks every frame.
UpdateFileLoad LoadUpdateFile(const std::string& path, UpdateImage& image);
