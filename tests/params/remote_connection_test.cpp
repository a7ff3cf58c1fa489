/*
 * Runs the connection classes over real sockets, TCP on the loopback address and Unix sockets in a
 * private folder, and checks line reading, limits, listener lifetime and which peers are let in. A
 * test with a listener makes an owner, starts the listener through listen, and reaches it with
 * connectTo or with raw system calls. ownerHandle serves the accepted peers on other threads and
 * reports through counters under ownerLock, which waitFor watches. newOwner resets those counters,
 * so one owner is in use at a time, and the tests free the listener before the owner it hands
 * peers to.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "params/remote_connection.h"
#include "params/remote_endpoints.h"
#include "params/remote_limits.h"
#include "params/remote_support.h"
#include "support/atom_makers.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;
using namespace std::chrono_literals;

namespace {

// Methods answer with a value as wide as a pointer, which is turned back into an integer here;
// unused arguments go along as null.
t_atom_long call(t_object *x, const char *selector, void *a = nullptr, void *b = nullptr) {
    return reinterpret_cast<t_atom_long>(object_method(x, gensym(selector), a, b));
}

// Copies the line out and frees the text the method handed over. The text is returned even when
// the read failed, so a caller that must tell an empty line from a failure passes err.
std::string readLine(t_object *connection, t_atom_long *err = nullptr) {
    char *text = nullptr;
    t_atom_long length = 0;
    t_atom_long r = call(connection, "readline", &text, &length);
    if (err) *err = r;
    std::string line = text ? std::string(text, size_t(length)) : std::string();
    sysmem_freeptr(text);
    return line;
}

t_atom_long write(t_object *connection, const std::string &bytes) {
    return call(connection, "write", const_cast<char *>(bytes.data()), reinterpret_cast<void *>(t_atom_long(bytes.size())));
}

// The owner a listener hands its peers to: it answers each peer's first line
// with the line and "!", holding peers whose line is "hold" until released.
struct Owner {
    t_object ob;
};
// Guards the counters and the flag below. Whoever changes one notifies ownerCond, or a waitFor
// would sleep on.
std::mutex ownerLock;
std::condition_variable ownerCond;
// entered rises when a peer is handed over and handled when its connection has been freed; holding
// is the number held now and mostHolding its peak.
int entered = 0, handled = 0, holding = 0, mostHolding = 0;
bool released = false;

void *ownerHandle(Owner *, t_object *connection) {
    {
        std::lock_guard<std::mutex> g(ownerLock);
        // Counted before the first read, so that a test can see a peer that never sends anything.
        ++entered;
        ownerCond.notify_all();
    }
    // Comes back empty if the peer or the listener ends the connection first; the handler then
    // still runs on to its end and is counted.
    std::string line = readLine(connection);
    if (line == "hold") {
        std::unique_lock<std::mutex> g(ownerLock);
        ++holding;
        // Raised under the same lock as holding, so no short peak is missed.
        mostHolding = std::max(mostHolding, holding);
        ownerCond.notify_all();
        // Gives up the lock while it waits, so other peers can be counted. Once released is set,
        // later "hold" peers pass without stopping.
        ownerCond.wait(g, [] { return released; });
        --holding;
    }
    write(connection, line + "!\n");
    call(connection, "waitforclientdisconnect");
    // The owner frees the connections it is given, and does so before handled rises: handled == 3
    // means three connections are done with.
    object_free(connection);
    std::lock_guard<std::mutex> g(ownerLock);
    ++handled;
    ownerCond.notify_all();
    return nullptr;
}

t_object *newOwner() {
    static t_class *c = [] {
        t_class *k = class_new("remotetestowner", nullptr, nullptr, int32_t(sizeof(Owner)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerHandle), "handleconnection", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    {
        // Clears what an earlier test left. No handler of that test may still be running, which
        // the freeing of its listener sees to.
        std::lock_guard<std::mutex> g(ownerLock);
        entered = handled = holding = mostHolding = 0;
        released = false;
    }
    return static_cast<t_object *>(object_alloc(c));
}

// Evaluates done with ownerLock held, so the condition may read the plain counters but must not
// lock again. Returns false if it still does not hold when the limit runs out.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = 10s) {
    std::unique_lock<std::mutex> g(ownerLock);
    return ownerCond.wait_for(g, limit, done);
}

// A listener of the class at the place, handing peers to the owner.
t_object *listen(const char *className, t_atom where, t_object *owner) {
    auto *l = static_cast<t_object *>(object_new(gensym("nobox"), gensym(className)));
    // The place is a port number for "tcpconnection" and a name for "namedpipeconnection".
    t_atom av[2] = {where, {}};
    atom_setobj(&av[1], owner);
    EXPECT_EQ(call(l, "startlistening", reinterpret_cast<void *>(t_atom_long(2)), av), 0);
    return l;
}

t_object *connectTo(const char *className, const std::string &address) {
    auto *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym(className)));
    // A refused connection gives null and leaves nothing for the caller to free.
    if (call(c, "connect", gensym(address.c_str())) != 0) {
        object_free(c);
        return nullptr;
    }
    return c;
}

std::string roundTrip(t_object *client, const std::string &line) {
    // Sends the line with "\r\n" and returns the answer without its line end: "hello 0" comes back
    // as "hello 0!".
    write(client, line + "\r\n");
    return readLine(client);
}

TEST(RemoteConnection, ReadLineDropsEveryCarriageReturnAndKeepsWhatFollowsForRead) {
    WrappedPair pair;
    std::string longLine(1000, 'x');
    // One write carries two lines and seven bytes without a line end. Bytes readline has taken in
    // beyond its line must be kept, or the read below would miss "CONTENT".
    pair.rawWrite("a\rb\r\n" + longLine + "\nCONTENT");
    EXPECT_EQ(readLine(pair.object), "ab");
    EXPECT_EQ(readLine(pair.object), longLine);
    // Eight zeroed bytes for a read of seven leave a terminator for the string comparison.
    char buffer[8] = {};
    EXPECT_EQ(call(pair.object, "read", buffer, reinterpret_cast<void *>(t_atom_long(7))), 7);
    EXPECT_STREQ(buffer, "CONTENT");
    pair.rawClose();
    // With the peer closed and the bytes used up, both ways of reading report -1 rather than an
    // empty success.
    t_atom_long err = 0;
    EXPECT_EQ(readLine(pair.object, &err), "");
    EXPECT_EQ(err, -1);
    EXPECT_EQ(call(pair.object, "read", buffer, reinterpret_cast<void *>(t_atom_long(1))), -1);
}

TEST(RemoteConnection, ALineWithoutEndPastTheLimitFailsWithWhatCame) {
    WrappedPair pair;
    // Writes from its own thread, because so many bytes may not fit in the socket's buffer and the
    // write would then block until someone reads.
    std::thread feeder([&] { pair.rawWrite(std::string(tessel::params::kMaxLineBytes + 100, 'y')); });
    t_atom_long err = 0;
    std::string line = readLine(pair.object, &err);
    feeder.join();
    EXPECT_EQ(err, -1);
    // The line stops exactly at the limit; the other 100 bytes are not part of it.
    EXPECT_EQ(line.size(), tessel::params::kMaxLineBytes);
}

TEST(RemoteConnection, WaitingForThePeerIsBounded) {
    WrappedPair pair;
    // The peer stays open and silent, so nothing but this limit can end the read. The bound of 2 s
    // below leaves room for a slow machine.
    tessel::params::connectionSetLimits(pair.object, 50, -1);
    auto start = std::chrono::steady_clock::now();
    t_atom_long err = 0;
    readLine(pair.object, &err);
    EXPECT_EQ(err, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(RemoteConnection, TcpAddressesMustNameALoopbackPortWithAListenerOfThisUser) {
    // In order: no port, port 0, an address outside loopback, a host name that is not loopback,
    // and a port that is not a number.
    for (const char *address : {"tesselremote://127.0.0.1", "tesselremote://127.0.0.1:0", "tesselremote://10.1.2.3:7400",
                                "tesselremote://example.com:7400", "tesselremote://127.0.0.1:x"})
        EXPECT_EQ(connectTo("tcpconnection", address), nullptr) << address;
    // A port of the loopback address without this session's token file.
    EXPECT_EQ(connectTo("tcpconnection", tcpServerAddress(freePort())), nullptr);
    t_symbol *host = nullptr, *name = nullptr;
    t_atom_long port = 0;
    EXPECT_TRUE(tessel::params::tesselremote_parseaddress("tesselremote://localhost:7401", &host, &port, &name));
    EXPECT_EQ(host, gensym("localhost"));
    EXPECT_EQ(port, 7401);
    // Text without the scheme is taken as a pipe name and comes back through name instead of host
    // and port.
    EXPECT_TRUE(tessel::params::tesselremote_parseaddress("tfl64_735", &host, &port, &name));
    EXPECT_EQ(name, gensym("tfl64_735"));
}

TEST(RemoteConnection, TcpListenerNamedIsRefusedAndPeersGetTheirAnswer) {
    t_object *owner = newOwner();
    auto *named = static_cast<t_object *>(object_new(gensym("nobox"), gensym("tcpconnection")));
    // A name where the TCP class needs a port number: the start fails and no listener is left
    // running.
    t_atom av[2] = {symAtom("tfl64_735"), {}};
    atom_setobj(&av[1], owner);
    EXPECT_EQ(call(named, "startlistening", reinterpret_cast<void *>(t_atom_long(2)), av), -1);
    object_free(named);

    int port = freePort();
    t_object *listener = listen("tcpconnection", longAtom(port), owner);
    for (int i = 0; i < 3; ++i) {
        t_object *client = connectTo("tcpconnection", tcpServerAddress(port));
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(call(client, "isconnected"), 1);
        EXPECT_EQ(roundTrip(client, "hello " + std::to_string(i)), "hello " + std::to_string(i) + "!");
        object_free(client);
    }
    // A client is gone before its handler has finished, so the count is waited for and not read at
    // once.
    EXPECT_TRUE(waitFor([] { return handled == 3; }));
    object_free(listener);
    // The token file goes with the listener.
    EXPECT_TRUE(tessel::params::tokenRead(port).empty());
    object_free(owner);
}

// A raw TCP peer: connects, sends the bytes, and tells whether anything came
// back before the server closed (no answer: "").
std::string rawTcpExchange(int port, const std::string &bytes) {
    // Goes round the client class, so that the bytes on the wire are exactly those of the test,
    // with no token line added.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
        (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Ends a receive that would otherwise block for good. After an answer the handler waits
        // for this side to close, so the loop can also end through this timeout, with the answer
        // already collected.
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[256];
        ssize_t n;
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, size_t(n));
    }
    close(fd);
    return answer;
}

TEST(RemoteConnection, TcpPeersWithoutThisSessionsTokenAreClosedUnserved) {
    t_object *owner = newOwner();
    int port = freePort();
    t_object *listener = listen("tcpconnection", longAtom(port), owner);
    // Read back from the file the listener wrote for its port, as a client of the same user would
    // do.
    std::string token = tessel::params::tokenRead(port);
    ASSERT_EQ(token.size(), 64u);
    EXPECT_EQ(rawTcpExchange(port, "remote message object_get \"tessel\"\r\n"), "");
    EXPECT_EQ(rawTcpExchange(port, "remote token " + std::string(64, '0') + "\r\nping\r\n"), "");
    EXPECT_EQ(rawTcpExchange(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), "");
    // The token line is used up before the owner sees the connection: the first line ownerHandle
    // reads, and answers, is "ping".
    EXPECT_EQ(rawTcpExchange(port, "remote token " + token + "\r\nping\r\n"), "ping!\n");
    EXPECT_TRUE(waitFor([] { return handled == 1; }));
    // The three refused peers never got as far as the owner, so only the last one counts.
    EXPECT_EQ(handled, 1);
    object_free(listener);
    object_free(owner);
}

TEST(RemoteConnection, PipeEndpointsLiveInThePrivateFolderNamedByTheUser) {
    t_object *owner = newOwner();
    t_object *listener = listen("namedpipeconnection", symAtom("conntest"), owner);
    std::string path = tessel::params::localSocketPath("conntest");
    ASSERT_FALSE(path.empty());
    // Finding the prefix at position 0, with the search starting there, means the path begins with
    // it.
    EXPECT_EQ(path.rfind(remoteRuntimeFolder() + "/tessel/", 0), 0u) << path;
    struct stat st;
    // lstat does not follow links, so the folder itself is examined and not something it points
    // to.
    ASSERT_EQ(lstat((remoteRuntimeFolder() + "/tessel").c_str(), &st), 0);
    // The mask keeps the permission bits alone: everything for the owner, nothing for group and
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // A second listener of the name, as another process of the user would
    // start, cannot take the name over.
    auto *second = static_cast<t_object *>(object_new(gensym("nobox"), gensym("namedpipeconnection")));
    t_atom av[2] = {symAtom("conntest"), {}};
    atom_setobj(&av[1], owner);
    EXPECT_EQ(call(second, "startlistening", reinterpret_cast<void *>(t_atom_long(2)), av), -1);
    object_free(second);

    t_object *client = connectTo("namedpipeconnection", "conntest");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(roundTrip(client, "over the socket"), "over the socket!");
    object_free(client);
    EXPECT_EQ(connectTo("namedpipeconnection", "nobodylistens"), nullptr);
    // A name that would climb out of the private folder is refused.
    EXPECT_EQ(connectTo("namedpipeconnection", "../escape"), nullptr);
    EXPECT_TRUE(waitFor([] { return handled == 1; }));
    object_free(listener);
    // The socket file is removed with its listener, which frees the name for a later one.
    EXPECT_NE(lstat(path.c_str(), &st), 0);
    object_free(owner);
}

TEST(RemoteConnection, StartingAgainRestartsAndStoppingEndsHeldPeers) {
    t_object *owner = newOwner();
    t_object *listener = listen("namedpipeconnection", symAtom("conntest2"), owner);
    t_atom av[2] = {symAtom("conntest3"), {}};
    atom_setobj(&av[1], owner);
    // Starting a running listener moves it: it now answers to "conntest3", and "conntest2" has no
    // one behind it.
    EXPECT_EQ(call(listener, "startlistening", reinterpret_cast<void *>(t_atom_long(2)), av), 0);
    EXPECT_EQ(connectTo("namedpipeconnection", "conntest2"), nullptr);
    // A peer that never sends its line: stopping does not wait for it.
    t_object *silent = connectTo("namedpipeconnection", "conntest3");
    ASSERT_NE(silent, nullptr);
    // Makes sure the handler has the peer before the stop; otherwise the stop might find nothing
    // to end.
    ASSERT_TRUE(waitFor([] { return entered == 1; }));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call(listener, "stoplistening"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Read without waiting: stoplistening returns only after it has broken off the blocked read
    // and the handler has run to its end.
    EXPECT_EQ(handled, 1);
    object_free(silent);
    object_free(listener);
    object_free(owner);
}

TEST(RemoteConnection, AListenerHandsOutAtMostItsLimitAtOnce) {
    t_object *owner = newOwner();
    t_object *listener = listen("namedpipeconnection", symAtom("conntest4"), owner);
    // Eight peers more than the limit, so some must wait until others have left.
    constexpr int kPeers = tessel::params::kMaxConnections + 8;
    std::vector<std::thread> peers;
    std::atomic<int> answered{0};
    for (int i = 0; i < kPeers; ++i)
        peers.emplace_back([&] {
            t_object *c = connectTo("namedpipeconnection", "conntest4");
            // A failed connection is not reported here but shows as a missing answer in the total.
            if (!c) return;
            if (roundTrip(c, "hold") == "hold!") ++answered;
            object_free(c);
        });
    EXPECT_TRUE(waitFor([] { return holding == tessel::params::kMaxConnections; }));
    // Time for a peer over the limit to slip in, which the peak would then record.
    std::this_thread::sleep_for(100ms);
    {
        std::lock_guard<std::mutex> g(ownerLock);
        EXPECT_EQ(mostHolding, tessel::params::kMaxConnections);
        // Lets the held peers go. The flag stays set, so the eight still waiting are answered as
        // soon as their turn comes.
        released = true;
        ownerCond.notify_all();
    }
    // The threads are joined before the total is read and before the listener they talk to is
    // freed.
    for (auto &t : peers) t.join();
    EXPECT_EQ(answered, kPeers);
    object_free(listener);
    object_free(owner);
}

// As another user (root can become one here): the child reaches the
// endpoint with raw system calls, since a forked child of a threaded program
// may not take the runtime's locks.
TEST(RemoteConnection, PeersOfAnotherUserAreRefused) {
    // Only root can give the child another user's identity.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    t_object *owner = newOwner();
    t_object *pipeListener = listen("namedpipeconnection", symAtom("conntest5"), owner);
    int port = freePort();
    t_object *tcpListener = listen("tcpconnection", longAtom(port), owner);
    // The paths are put together before the fork, so the child has no need to ask the runtime for
    // them.
    std::string folder = remoteRuntimeFolder() + "/tessel";
    std::string path = tessel::params::localSocketPath("conntest5");
    std::string tokenFile = folder + "/tcp-" + std::to_string(port) + ".token";
    // Open the way to the socket as a careless system might; the check of
    // the peer's user must still refuse it.
    chmod(remoteRuntimeFolder().c_str(), 0711);
    chmod(folder.c_str(), 0711);
    chmod(path.c_str(), 0666);
    pid_t child = fork();
    // The child reports through its exit code, with a number of its own for each step that can
    // fail. _exit leaves without running the exit handlers copied from the parent.
    if (child == 0) {
        // The group changes first: once the user is no longer root, setgid would be denied.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        // The token stays unreadable to another user.
        if (open(tokenFile.c_str(), O_RDONLY) >= 0) _exit(11);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The extra byte is the terminating zero. The path must fit in sun_path with it.
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        // Connecting has to work, since the file permissions now allow it; the refusal is looked
        // for in the read that follows.
        if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) _exit(12);
        const char request[] = "hello\r\n";
        (void)!send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Closed unread: no answer, an end of stream (or a reset, for the
        // bytes it left unread).
        auto closedUnanswered = [](int s) {
            char b;
            // A receive that times out gives another errno, so a server that just stays silent
            // does not pass as one that closed.
            ssize_t r = recv(s, &b, 1, 0);
            return r == 0 || (r < 0 && errno == ECONNRESET);
        };
        if (!closedUnanswered(fd)) _exit(13);
        // Over TCP it cannot know the token.
        int tcp = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(uint16_t(port));
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(tcp, reinterpret_cast<sockaddr *>(&in), sizeof in) != 0) _exit(14);
        // A valid request in form, but sent without the token line that has to come first.
        const char tcpRequest[] = "remote message object_get \"tessel\"\r\n";
        (void)!send(tcp, tcpRequest, sizeof tcpRequest - 1, MSG_NOSIGNAL);
        setsockopt(tcp, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (!closedUnanswered(tcp)) _exit(15);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Permissions are put back before the assertion, which would leave the test at once if it
    // failed.
    chmod(path.c_str(), 0600);
    chmod(folder.c_str(), 0700);
    chmod(remoteRuntimeFolder().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    // Another value names the failed step: 11 means the token file could be opened, 13 that the
    // socket peer was not closed unanswered.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(handled, 0);
    object_free(pipeListener);
    object_free(tcpListener);
    object_free(owner);
}

} // namespace
