// What the remote-object tests share: a private runtime folder for the test
// program (its sockets and tokens never meet another program's), the global
// object's server messages, the main thread served while other threads wait
// for it, a connected pair of which one end is a connection object, and a
// class of objects to drive remotely.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::platform {
struct LocalConnection;
}

namespace tessel::test {

// The runtime folder this program uses ($XDG_RUNTIME_DIR, set at load).
const std::string &remoteRuntimeFolder();

// "starttesselserver" with the atoms, then the queue run, so the server
// listens; "stoptesselserver".
void startServer(const std::vector<t_atom> &args);
void stopServer();
// The address a client of this process reaches the running server at (the
// one it listens on, not the peer's it publishes).
std::string pipeServerAddress();
std::string tcpServerAddress(int port);
// A TCP port nothing listens on at the moment.
int freePort();

// Runs the main thread's queue until done() holds or the time is up; false
// on time-out.
bool serveUntil(const std::function<bool()> &done, int timeoutMs = 20000);

// A socket pair: `object` is a connection object around one end, `raw` the
// other end. Frees both.
struct WrappedPair {
    WrappedPair();
    ~WrappedPair();
    WrappedPair(const WrappedPair &) = delete;
    WrappedPair &operator=(const WrappedPair &) = delete;
    // Everything the object end has written so far, up to `count` bytes or
    // until nothing more comes within a short time.
    std::string rawRead(size_t count = 1 << 20);
    void rawWrite(const std::string &bytes);
    void rawClose();
    t_object *object = nullptr;
    platform::LocalConnection *raw = nullptr;
};

// "remotetestobject" (nobox), bound to the name for object_get. Attribute
// "size" (up to eight atoms); methods with a result: "echo" (its first
// argument back), "makedict" (a new dictionary holding "answer" 42),
// "content" (the served request's content as a symbol, "none" outside one),
// "stopserver" (the global object's "stoptesselserver"), "nothing" (a result
// of the empty type), "failing" (error 7).
t_object *newRemoteTestObject(const char *boundName);
// How many remote test objects are alive.
int remoteTestObjectsAlive();

// The text of atoms, each as its own word ("1 2.5 foo").
std::string atomsText(t_atom_long argc, const t_atom *argv);

} // namespace tessel::test
