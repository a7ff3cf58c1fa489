/*
 * Exercises the executable path, the process lock, local sockets and the user's runtime folder
 * against the real operating system. The socket tests keep the listener on the main thread and run
 * the peer, or the waker, in a second thread or a forked child. Where a peer is expected, accept
 * has a time limit, so one that never arrives fails the test instead of hanging it. Locks,
 * connections and listeners are raw handles that the tests hand back through the matching release
 * or close call.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/executable.h"
#include "platform/local_socket.h"
#include "support/temp_folder.h"

using namespace tessel::platform;

namespace {

TEST(Executable, PathNamesTheRunningTestProgram) {
    std::string path = executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("platform_tests"), std::string::npos);
}

TEST(ProcessLock, IsExclusiveUntilReleased) {
    tessel::test::TempFolder dir("tessel-lock");
    std::string path = dir.file("app.lock");
    // Starts as true so that the false expected after the first lock proves that the call wrote
    // it. A null result alone is ambiguous: the flag is true when the lock is held and false when
    // the path cannot be opened.
    bool elsewhere = true;
    ProcessLock *first = processLockTry(path, &elsewhere);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(elsewhere);
    // A second open file of the same lock conflicts as another process would.
    EXPECT_EQ(processLockTry(path, &elsewhere), nullptr);
    EXPECT_TRUE(elsewhere);
    processLockRelease(first);
    ProcessLock *again = processLockTry(path, &elsewhere);
    EXPECT_NE(again, nullptr);
    processLockRelease(again);
    EXPECT_EQ(processLockTry(dir.file("missing/app.lock"), &elsewhere), nullptr);
    EXPECT_FALSE(elsewhere);
}

TEST(LocalSocket, CarriesBytesBothWaysAndRemovesItsFile) {
    tessel::test::TempFolder dir("tessel-sock");
    std::string path = dir.file("s");
    int err = 0;
    LocalListener *l = localListen(path, &err);
    ASSERT_NE(l, nullptr) << err;
    // The client needs its own thread because each side waits for the other's bytes. The listener
    // already exists, so the connect cannot come too early.
    std::thread client([&] {
        LocalConnection *c = localConnect(path, nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(localSend(c, "hello", 5, 1000));
        char ack = 0;
        EXPECT_TRUE(localReceive(c, &ack, 1, 1000));
        EXPECT_EQ(ack, '!');
        localClose(c);
    });
    LocalConnection *server = localAccept(l, 5000);
    ASSERT_NE(server, nullptr);
    // Six zeroed bytes for five received ones leave the terminator that the string comparison
    // needs.
    char buf[6] = {};
    EXPECT_TRUE(localReceive(server, buf, 5, 1000));
    EXPECT_STREQ(buf, "hello");
    EXPECT_TRUE(localSend(server, "!", 1, 1000));
    // Once joined, the client has closed its end, which the next read depends on.
    client.join();
    // The peer has gone: a further read fails instead of waiting.
    EXPECT_FALSE(localReceive(server, buf, 1, 1000));
    localClose(server);
    localListenerClose(l);
    struct stat st;
    EXPECT_NE(lstat(path.c_str(), &st), 0);
}

TEST(LocalSocket, AcceptEndsOnTimeoutOrWake) {
    tessel::test::TempFolder dir("tessel-sock");
    LocalListener *l = localListen(dir.file("s"), nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(localAccept(l, 20), nullptr);
    std::thread waker([&] { localListenerWake(l); });
    // Without a time limit only the wake can end this accept. The waker may run before the accept
    // starts waiting, so an early wake has to be remembered.
    EXPECT_EQ(localAccept(l, -1), nullptr);
    waker.join();
    localListenerClose(l);
    EXPECT_EQ(localConnect(dir.file("s"), nullptr), nullptr);
    EXPECT_EQ(localListen(std::string(200, 'x'), nullptr), nullptr); // too long for a socket address
}

TEST(LocalSocket, PeersOfAnotherUserAreRefusedOnBothEnds) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    tessel::test::TempFolder dir("tessel-sock");
    // The folder and the socket file are opened to everybody so that file permissions do not stop
    // the child first; the refusal must then be EPERM from the check of the peer's user.
    chmod(dir.path().c_str(), 0777);
    std::string path = dir.file("s");
    LocalListener *l = localListen(path, nullptr);
    ASSERT_NE(l, nullptr);
    chmod(path.c_str(), 0666);
    pid_t child = fork();
    // The group is changed first, as a process that has given up root can no longer do so. The
    // child leaves by _exit, which skips the parent's cleanup and test reporting: 0 means refused
    // with EPERM, 1 any other outcome, 2 that the user could not be changed.
    if (child == 0) {
        // As another user: the listener is root's, so connecting must fail.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        int err = 0;
        LocalConnection *c = localConnect(path, &err);
        _exit(c == nullptr && err == EPERM ? 0 : 1);
    }
    // The child's connection reaches the listener, which drops it unread.
    EXPECT_EQ(localAccept(l, 1000), nullptr);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    localListenerClose(l);
}

TEST(LocalSocket, RuntimeFolderIsPrivate) {
    std::string folder = userRuntimeFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, getuid());
    // The mask covers the group and other bits: mode 0700 gives 0, while 0750 would give 050 and
    // fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

} // namespace
