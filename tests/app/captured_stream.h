#pragma once

// A temporary file to hand to code that writes to a FILE*, read back as
// text afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class CapturedStream {
 public:
  CapturedStream() : file_(std::tmpfile()) {
    if (!file_) ADD_FAILURE() << "no temporary file for the output";
  }
  ~CapturedStream() {
    if (file_) std::fclose(file_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* File() { return file_; }  // null after the failure above
  // Everything written so far.
  std::string Text() {
    if (!file_) return "";
    std::rewind(file_);
    std::string text;
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* file_;
};
