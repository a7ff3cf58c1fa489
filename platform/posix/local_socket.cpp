// Local connections over Unix-domain stream sockets. Each end asks the
// system for the peer's credentials (SO_PEERCRED) and refuses a peer of
// another user, so neither a planted socket nor a stranger's process can
// take part in a hand-over.
#include "platform/local_socket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessel::platform {

struct ProcessLock {
    int fd;
};

struct LocalListener {
    int fd;
    int wakeRead;
    int wakeWrite;
    std::string path;
};

struct LocalConnection {
    int fd;
};

namespace {

// A folder of this user that no one else can enter.
bool isPrivateFolder(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

bool fillAddress(const std::string &path, sockaddr_un *addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsThisUser(int fd) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred && cred.uid == geteuid();
}

// Milliseconds left before the deadline; -1 for no deadline.
int remainingMs(std::chrono::steady_clock::time_point deadline, int timeoutMs) {
    if (timeoutMs < 0) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// A deadline timeoutMs from now (unused when timeoutMs < 0).
std::chrono::steady_clock::time_point deadlineAfter(int timeoutMs) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
}

} // namespace

std::string userLoginName() {
    // Asked of the user database once per user: every local connection
    // names its socket by it.
    static std::mutex lock;
    static uid_t known = uid_t(-1);
    static std::string name;
    uid_t uid = geteuid();
    std::lock_guard<std::mutex> g(lock);
    if (uid != known) {
        struct passwd pw;
        struct passwd *found = nullptr;
        char buf[4096];
        name = getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name ? found->pw_name : "";
        known = uid;
    }
    return name;
}

std::string userRuntimeFolder() {
    const char *xdg = getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/' && isPrivateFolder(xdg)) return xdg;
    std::string folder = "/tmp/tessel-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // An existing folder counts only when it is ours and closed to others:
    // anyone may make a folder of that name under /tmp first.
    return isPrivateFolder(folder) ? folder : std::string();
}

ProcessLock *processLockTry(const std::string &path, bool *heldElsewhere) {
    if (heldElsewhere) *heldElsewhere = false;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (heldElsewhere) *heldElsewhere = errno == EWOULDBLOCK;
        close(fd);
        return nullptr;
    }
    return new ProcessLock{fd};
}

void processLockRelease(ProcessLock *lock) {
    if (!lock) return;
    close(lock->fd); // closing the last descriptor releases the lock
    delete lock;
}

LocalListener *localListen(const std::string &path, int *error) {
    sockaddr_un addr;
    if (!fillAddress(path, &addr)) {
        if (error) *error = ENAMETOOLONG;
        return nullptr;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = errno;
        return nullptr;
    }
    unlink(path.c_str());
    int wake[2];
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, SOMAXCONN) != 0 ||
        pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = errno;
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }
    chmod(path.c_str(), 0600);
    return new LocalListener{fd, wake[0], wake[1], path};
}

LocalConnection *localAccept(LocalListener *listener, int timeoutMs) {
    if (!listener) return nullptr;
    auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        pollfd p[2] = {{listener->fd, POLLIN, 0}, {listener->wakeRead, POLLIN, 0}};
        int r = poll(p, 2, remainingMs(deadline, timeoutMs));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || (p[1].revents & POLLIN)) return nullptr;
        int fd = accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return nullptr;
        }
        if (peerIsThisUser(fd)) return new LocalConnection{fd};
        close(fd);
    }
}

void localListenerWake(LocalListener *listener) {
    if (!listener) return;
    char b = 1;
    (void)!write(listener->wakeWrite, &b, 1);
}

void localListenerClose(LocalListener *listener) {
    if (!listener) return;
    close(listener->fd);
    close(listener->wakeRead);
    close(listener->wakeWrite);
    unlink(listener->path.c_str());
    delete listener;
}

LocalConnection *localConnect(const std::string &path, int *error, int timeoutMs) {
    sockaddr_un addr;
    if (!fillAddress(path, &addr)) {
        if (error) *error = ENAMETOOLONG;
        return nullptr;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = errno;
        return nullptr;
    }
    if (timeoutMs >= 0) {
        // A local connect waits for room in the listener's queue for as long
        // as the send time-out allows; it applies to nothing after that.
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (timeoutMs == 0) tv.tv_usec = 1;
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    while (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        if (errno == EINTR) continue;
        if (error) *error = errno;
        close(fd);
        return nullptr;
    }
    if (!peerIsThisUser(fd)) {
        if (error) *error = EPERM;
        close(fd);
        return nullptr;
    }
    if (timeoutMs >= 0) {
        timeval none{0, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    }
    return new LocalConnection{fd};
}

bool localConnectionPair(LocalConnection **a, LocalConnection **b) {
    int fds[2];
    if (!a || !b || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    *a = new LocalConnection{fds[0]};
    *b = new LocalConnection{fds[1]};
    return true;
}

bool localSend(LocalConnection *c, const void *bytes, size_t count, int timeoutMs) {
    return c && socketSendAll(c->fd, bytes, count, timeoutMs);
}

bool socketSendAll(int handle, const void *bytes, size_t count, int timeoutMs) {
    if (handle < 0) return false;
    auto deadline = deadlineAfter(timeoutMs);
    auto *p = static_cast<const char *>(bytes);
    while (count) {
        if (!waitFor(handle, POLLOUT, remainingMs(deadline, timeoutMs))) return false;
        ssize_t n = send(handle, p, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        p += n;
        count -= size_t(n);
    }
    return true;
}

void socketShutdown(int handle) {
    if (handle >= 0) shutdown(handle, SHUT_RDWR);
}

int64_t localReceiveSome(LocalConnection *c, void *bytes, size_t count, int timeoutMs) {
    if (!c) return -1;
    if (count == 0) return 0;
    auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        if (!waitFor(c->fd, POLLIN, remainingMs(deadline, timeoutMs))) return -1;
        ssize_t n = recv(c->fd, bytes, count, MSG_DONTWAIT);
        if (n >= 0) return n;
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
}

void localShutdown(LocalConnection *c) {
    if (c) socketShutdown(c->fd);
}

bool localReceive(LocalConnection *c, void *bytes, size_t count, int timeoutMs) {
    if (!c) return false;
    auto deadline = deadlineAfter(timeoutMs);
    auto *p = static_cast<char *>(bytes);
    while (count) {
        if (!waitFor(c->fd, POLLIN, remainingMs(deadline, timeoutMs))) return false;
        ssize_t n = recv(c->fd, p, count, MSG_DONTWAIT);
        if (n == 0) return false; // the peer closed early
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        p += n;
        count -= size_t(n);
    }
    return true;
}

void localClose(LocalConnection *c) {
    if (!c) return;
    close(c->fd);
    delete c;
}

} // namespace tessel::platform
