// The connections of the remote facility: the classes "tcpconnection" and
// "namedpipeconnection" answer the same nine messages ("connect",
// "disconnect", "startlistening", "stoplistening", "isconnected", "write",
// "read", "readline", "waitforclientdisconnect"), written once here over a
// transport that each class provides. The protocol, the client and the
// server reach a connection only through those messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tessel/kernel/types.h"

namespace juce {
class StreamingSocket;
}
namespace tessel::platform {
struct LocalConnection;
}

namespace tessel::params {

// One connected stream to a peer.
class RemoteTransport {
public:
    virtual ~RemoteTransport() = default;
    // What has arrived, up to count bytes, waiting at most timeoutMs (< 0:
    // without limit) for the first: the count; 0 once the peer has closed;
    // -1 on failure or time-out.
    virtual int64_t receiveSome(void *bytes, size_t count, int timeoutMs) = 0;
    // Every byte within timeoutMs, or false.
    virtual bool sendAll(const void *bytes, size_t count, int timeoutMs) = 0;
    virtual bool isOpen() = 0;
    // On the thread that uses the transport.
    virtual void close() = 0;
    // From any thread: every wait on the transport ends at once.
    virtual void wake() = 0;
};

// Listens for peers at one place.
class RemoteListener {
public:
    virtual ~RemoteListener() = default;
    // The next peer; null when woken or on failure.
    virtual std::shared_ptr<RemoteTransport> accept() = 0;
    // From any thread: a waiting accept returns null.
    virtual void wake() = 0;
    // Whether an accepted peer may be handed to the owner; runs on the
    // peer's own thread before the hand-over.
    virtual bool admit(t_object *) { return true; }
};

// What makes one class of connection.
struct ConnectionKind {
    const char *className;
    // A connected client end; null when the address cannot be reached.
    std::shared_ptr<RemoteTransport> (*connect)(t_symbol *address);
    // A listener at the place the atom names (a port or a name); null when
    // it cannot be made.
    std::shared_ptr<RemoteListener> (*listen)(const t_atom &where);
};

// Registers the class of that kind in "nobox" with its constructor (which
// calls connectionNew); the kind outlives it.
t_class *connectionClassNew(const ConnectionKind *kind, method constructor);
// A new connection object of the kind, neither connected nor listening.
t_object *connectionNew(const ConnectionKind *kind);
// A new connection object of the class around a connected transport.
t_object *connectionWrap(t_class *c, std::shared_ptr<RemoteTransport> transport);
// Bounds the connection's waits for its peer: each at most idleMs, and all
// of them over by totalMs from now (< 0: no overall end).
void connectionSetLimits(t_object *connection, int idleMs, int totalMs);

// The two classes, registered by the facility's class set-up.
t_class *tcpconnection_initclass();
t_class *namedpipeconnection_initclass();

// Splits "tesselremote://host:port" (or "host:port") into host and port, or
// gives the whole text as a name when it holds no colon; false for a port
// that is not one of the port range.
bool tesselremote_parseaddress(const char *address, t_symbol **host, t_atom_long *port, t_symbol **name);

// Connection objects around an existing connected socket (taken over).
t_object *tcpconnection_wrap(juce::StreamingSocket *socket);
t_object *namedpipeconnection_wrap(platform::LocalConnection *connection);

} // namespace tessel::params
