#pragma once

#include <cstdio>

// Texts for --help, --version and --list-ports.
extern const char* const kVeltronaVersion;
void PrintUsage(std::FILE* out);
void PrintComPorts(std::FILE* out);
