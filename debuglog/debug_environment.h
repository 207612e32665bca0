#pragma once

class C_Debug_Log;

// VELTRONA_DEBUG=1 in the environment switches all four log outputs on, for
// service staff and production lines (the window's "Debug" box stays
// hidden). Called once at start-up, after the data format and the highest
// level are set. Returns true when it switched the outputs on.
bool ApplyDebugEnvironment(C_Debug_Log& log);
