// The log with all outputs off: every entry is refused at once. The worker,
// its files and mirrors come in their own files.
#include "debuglog/debug_log.h"

C_Debug_Log::C_Debug_Log() = default;
C_Debug_Log::~C_Debug_Log() = default;

int C_Debug_Log::SetMaxLevel(int level) { return (level >= 0 && level <= 5) ? 0 : -1; }
void C_Debug_Log::SetDataFormat(int) {}
void C_Debug_Log::LogText(int, const char*, int) {}
void C_Debug_Log::LogData(int, const unsigned char*, int, int) {}
int C_Debug_Log::EnableOutputs(bool, bool, bool, bool) { return 0; }
int C_Debug_Log::GetOutputs(bool&, bool&, bool&, bool&) { return -1; }
int C_Debug_Log::SetDirectory(const std::string& path) { return path.size() < 3 ? -2 : 0; }
bool C_Debug_Log::WouldAccept(int) const { return false; }
