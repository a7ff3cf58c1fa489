// A helper program with a private line to it: started with one end of a
// socket pair as its file descriptor 3, the other end kept here. The child
// is reaped when it ends; closing our end tells it to stop.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessel::platform {

struct ProcessChannel {
    int pid = 0;
    int fd = -1;
};

// False (nothing started) when the program cannot be started.
bool spawnWithChannel(const std::string &path, const std::vector<std::string> &args, ProcessChannel *out);
// Writes all the bytes; false when the line is broken.
bool channelWrite(int fd, const char *bytes, size_t length);
// Blocks until bytes arrive: their count, 0 at the end, -1 on an error.
long channelRead(int fd, char *buffer, size_t size);
// Ends the line both ways; a reader blocked on it returns 0.
void channelEnd(int fd);
// Frees our end, once no reader uses it.
void channelClose(int fd);

} // namespace tessel::platform
