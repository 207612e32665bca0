#pragma once

#include <cstddef>

namespace logtest {

// What the loopback client needs of each system's sockets.
// True when data, or the end of the stream, arrives within `milliseconds`.
bool WaitReadable(int socket, int milliseconds);
// Bytes received (at most `size`); 0 at the end of the stream, below 0 on
// an error.
int ReceiveSome(int socket, char* buffer, std::size_t size);

}  // namespace logtest
