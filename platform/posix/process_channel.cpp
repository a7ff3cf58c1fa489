// Helper programs with a socket to them (platform/process_channel.h).
#include "platform/process_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char **environ;

namespace tessel::platform {

// The child gets its end of the socket as descriptor 3. out is written only on success.
bool spawnWithChannel(const std::string &path, const std::vector<std::string> &args, ProcessChannel *out) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so the child keeps only it.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this copy stayed open, reads on pair[0] would not see end of stream after the child
    // exits.
    close(pair[1]);
    if (rc != 0 || pid <= 0) {
        close(pair[0]);
        return false;
    }
    // A waiting thread reaps the child, so it does not linger as a zombie; its exit status is
    // dropped.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    out->pid = int(pid);
    out->fd = pair[0];
    return true;
}

bool channelWrite(int fd, const char *bytes, size_t length) {
    while (length > 0) {
        // send may take only part of the bytes, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        ssize_t n = send(fd, bytes, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

// One recv's worth: a positive count that may be below size, 0 when the peer has ended, negative
// on error.
long channelRead(int fd, char *buffer, size_t size) {
    for (;;) {
        ssize_t n = recv(fd, buffer, size, 0);
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

// Wakes a thread blocked in channelRead, yet keeps the descriptor number taken until channelClose.
void channelEnd(int fd) {
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void channelClose(int fd) {
    if (fd >= 0) close(fd);
}

} // namespace tessel::platform
