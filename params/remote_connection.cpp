// The nine messages of the remote facility's connection classes, over the
// transport of each class. A connection is a client end (connected, used for
// one request), a listener (its threads accept peers and hand each to the
// owner's "handleconnection") or an accepted end.
//
// Bytes are read ahead into the connection's own buffer, so a line costs a
// few system calls instead of one per byte; what follows a line's end stays
// in the buffer for the next "read". Every wait for the peer is bounded by
// the connection's limits, and a line may not grow past kMaxLineBytes.
//
// A listener's threads take turns: one waits for the next peer while the
// others serve theirs or wait for their turn, and the one that accepted a
// peer hands it to the owner itself once another has taken over the wait,
// so a request costs no hand-over between threads. At most kMaxConnections
// peers are being served at a time; further peers wait in the system's
// queue. "stoplistening" wakes the waiting thread and every peer's transport,
// then waits until every thread has left the owner, so the owner can be
// freed right after.
#include "params/remote_connection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "params/remote_limits.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

namespace tessel::params {

namespace {

using Clock = std::chrono::steady_clock;

// Read ahead in pieces of this size.
constexpr size_t kReadAheadBytes = 4096;
// A listener that failed to accept waits this long before trying again.
constexpr int kAcceptRetryMs = 5;

// The threads of one listener and what they share. Shared with them, so a
// thread that has just left the owner may still touch it while the stop
// that waited for it goes on.
struct HandoutGate {
    std::mutex lock;
    std::condition_variable turn; // the wait for a peer is free, or stopping
    std::condition_variable room; // a peer's service ended, or a thread left
    std::shared_ptr<RemoteListener> listener;
    t_class *connectionClass = nullptr;
    const char *className = "";
    t_object *owner = nullptr;
    bool waiting = false; // a thread waits for the next peer
    int serving = 0;      // peers accepted and not yet finished
    int threads = 0;      // threads alive
    int idle = 0;         // of those, waiting for their turn
    int spawning = 0;     // threads being started
    std::vector<t_systhread> started; // joined by the stop
    bool stopping = false;
    std::vector<std::weak_ptr<RemoteTransport>> handedOut;
};

struct ConnectionState {
    const ConnectionKind *kind = nullptr;
    std::shared_ptr<RemoteTransport> transport;
    std::string readAhead; // bytes received and not yet delivered, from readPos
    size_t readPos = 0;
    int idleMs = kResponseTimeoutMs;
    bool hasDeadline = false;
    Clock::time_point deadline;
    // As a listener:
    std::shared_ptr<HandoutGate> gate;
    // As an accepted end: the listener's owner.
    t_object *owner = nullptr;
};

struct Connection {
    t_object ob;
    ConnectionState *state;
};

ConnectionState *stateOf(t_object *x) { return x ? reinterpret_cast<Connection *>(x)->state : nullptr; }

// How long the next wait for the peer may last under the connection's limits.
int waitLimitMs(const ConnectionState *st) {
    if (!st->hasDeadline) return st->idleMs;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(st->deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return st->idleMs < 0 ? int(left) : int(std::min<int64_t>(left, st->idleMs));
}

size_t buffered(const ConnectionState *st) { return st->readAhead.size() - st->readPos; }

// Receives more into the read-ahead buffer; false once nothing more comes.
bool fill(ConnectionState *st) {
    if (st->readPos == st->readAhead.size()) {
        st->readAhead.clear();
        st->readPos = 0;
    }
    char piece[kReadAheadBytes];
    int64_t n = st->transport->receiveSome(piece, sizeof piece, waitLimitMs(st));
    if (n <= 0) return false;
    st->readAhead.append(piece, size_t(n));
    return true;
}

// Hands a line out as a new zero-terminated block; false when none can be had.
bool handOut(const std::string &line, char **text, t_atom_long *length) {
    if (length) *length = t_atom_long(line.size());
    if (!text) return true;
    *text = static_cast<char *>(sysmem_newptr(line.size() + 1));
    if (!*text) return false;
    std::memcpy(*text, line.data(), line.size());
    (*text)[line.size()] = 0;
    return true;
}

bool connected(ConnectionState *st) { return st && st->transport && st->transport->isOpen(); }

t_atom_long connectionConnect(t_object *x, t_symbol *address) {
    ConnectionState *st = stateOf(x);
    if (!st || !address) return -1;
    if (st->transport) st->transport->close();
    st->readAhead.clear();
    st->readPos = 0;
    st->transport = st->kind->connect(address);
    return st->transport ? 0 : -1;
}

t_atom_long connectionDisconnect(t_object *x) {
    ConnectionState *st = stateOf(x);
    if (!st || !st->transport) return -1;
    st->transport->close();
    return 0;
}

t_atom_long connectionIsConnected(t_object *x) { return connected(stateOf(x)) ? 1 : 0; }

t_atom_long connectionWrite(t_object *x, const char *bytes, t_atom_long count) {
    ConnectionState *st = stateOf(x);
    if (!st || !st->transport) return 0;
    if (count < 0 || (count > 0 && !bytes)) return -1;
    return st->transport->sendAll(bytes, size_t(count), kWriteTimeoutMs) ? count : -1;
}

// Delivers the whole count, from the read-ahead first: the count, what came
// before the peer stopped, or -1 when nothing came.
t_atom_long connectionRead(t_object *x, char *buffer, t_atom_long count) {
    ConnectionState *st = stateOf(x);
    if (!connected(st) || count < 0 || (count > 0 && !buffer)) return -1;
    size_t want = size_t(count), got = std::min(buffered(st), want);
    std::memcpy(buffer, st->readAhead.data() + st->readPos, got);
    st->readPos += got;
    while (got < want) {
        int64_t n = st->transport->receiveSome(buffer + got, want - got, waitLimitMs(st));
        if (n <= 0) break;
        got += size_t(n);
    }
    return got == 0 && want > 0 ? -1 : t_atom_long(got);
}

// One line: every CR dropped, a LF ends it (0). Without a LF (peer gone,
// time-out, a line past the limit) the text so far is handed out and the
// result is -1.
t_atom_long connectionReadLine(t_object *x, char **text, t_atom_long *length) {
    if (text) *text = nullptr;
    if (length) *length = 0;
    ConnectionState *st = stateOf(x);
    if (!connected(st)) return -1;
    std::string line;
    for (;;) {
        if (buffered(st) == 0 && !fill(st)) {
            handOut(line, text, length);
            return -1;
        }
        const char *begin = st->readAhead.data() + st->readPos;
        const char *end = begin + buffered(st);
        const char *lf = static_cast<const char *>(std::memchr(begin, '\n', size_t(end - begin)));
        const char *stop = lf ? lf : end;
        for (const char *p = begin; p < stop; ++p)
            if (*p != '\r') line += *p;
        st->readPos += size_t(stop - begin) + (lf ? 1 : 0);
        if (line.size() > kMaxLineBytes) {
            line.resize(kMaxLineBytes);
            handOut(line, text, length);
            return -1;
        }
        if (lf) return handOut(line, text, length) ? 0 : -1;
    }
}

// Reads and drops what the peer sends until it closes, for at most
// kDisconnectTimeoutMs.
void connectionWaitForClientDisconnect(t_object *x) {
    ConnectionState *st = stateOf(x);
    if (!connected(st)) return;
    st->readAhead.clear();
    st->readPos = 0;
    auto end = Clock::now() + std::chrono::milliseconds(kDisconnectTimeoutMs);
    char drop[kReadAheadBytes];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || st->transport->receiveSome(drop, sizeof drop, int(left)) <= 0) return;
    }
}

void handOver(HandoutGate *gate, t_object *accepted) {
    static t_symbol *const handleconnection = gensym("handleconnection");
    t_object *owner = gate->owner;
    if (owner && gate->listener->admit(accepted) && object_getmethod(owner, handleconnection))
        object_method(owner, handleconnection, accepted); // the owner frees it
    else
        object_free(accepted);
}

void *listenThread(std::shared_ptr<HandoutGate> *start);

// Starts one more thread of the listener (the gate locked); false when it
// cannot be had.
bool addThread(const std::shared_ptr<HandoutGate> &gate, std::unique_lock<std::mutex> &g) {
    auto *share = new std::shared_ptr<HandoutGate>(gate);
    ++gate->threads;
    ++gate->spawning;
    g.unlock();
    tesselremote_trace(0, "%s_listenthread: calling systhread_create\n", gate->className);
    t_systhread id = 0;
    t_max_err err = systhread_create(reinterpret_cast<method>(listenThread), share, 0, 0, 0, &id);
    g.lock();
    --gate->spawning;
    gate->room.notify_all();
    if (err) {
        tesselremote_trace(0, "%s_listenthread: systhread_create returned error %x\n", gate->className, unsigned(err));
        delete share;
        --gate->threads;
        return false;
    }
    gate->started.push_back(id);
    return true;
}

void *listenThread(std::shared_ptr<HandoutGate> *start) {
    std::shared_ptr<HandoutGate> gate = std::move(*start);
    delete start;
    std::unique_lock<std::mutex> g(gate->lock);
    for (;;) {
        ++gate->idle;
        gate->turn.wait(g, [&] { return gate->stopping || (!gate->waiting && gate->serving < kMaxConnections); });
        --gate->idle;
        if (gate->stopping) break;
        gate->waiting = true;
        g.unlock();
        std::shared_ptr<RemoteTransport> peer = gate->listener->accept();
        tesselremote_trace(0, "%s_listenthread: returned %p from waitForNextConnection\n", gate->className,
                           static_cast<void *>(peer.get()));
        t_object *accepted = peer ? connectionWrap(gate->connectionClass, peer) : nullptr;
        g.lock();
        gate->waiting = false;
        if (!accepted) {
            if (gate->stopping) break;
            g.unlock();
            systhread_sleep(kAcceptRetryMs);
            g.lock();
            continue;
        }
        connectionSetLimits(accepted, kIdleTimeoutMs, kRequestTimeoutMs);
        stateOf(accepted)->owner = gate->owner;
        ++gate->serving;
        std::erase_if(gate->handedOut, [](const std::weak_ptr<RemoteTransport> &w) { return w.expired(); });
        gate->handedOut.push_back(peer);
        // Someone else waits for the next peer meanwhile.
        if (gate->idle > 0) gate->turn.notify_one();
        else if (gate->threads < kMaxConnections) addThread(gate, g);
        g.unlock();
        handOver(gate.get(), accepted);
        g.lock();
        --gate->serving;
        gate->turn.notify_one();
        gate->room.notify_all();
    }
    --gate->threads;
    gate->room.notify_all();
    return nullptr;
}

t_atom_long connectionStopListening(t_object *x) {
    ConnectionState *st = stateOf(x);
    if (!st || !st->gate) return 0;
    std::shared_ptr<HandoutGate> gate = std::move(st->gate);
    std::unique_lock<std::mutex> g(gate->lock);
    gate->stopping = true;
    gate->turn.notify_all();
    gate->listener->wake();
    // The peers being served: their waits end now, and the owner is not
    // called again once the last thread has left.
    for (auto &w : gate->handedOut)
        if (auto t = w.lock()) t->wake();
    gate->handedOut.clear();
    gate->room.wait(g, [&] { return gate->threads == 0 && gate->spawning == 0; });
    // Closed here, so its name or port is free when this call returns.
    std::shared_ptr<RemoteListener> listener = std::move(gate->listener);
    std::vector<t_systhread> started = std::move(gate->started);
    g.unlock();
    for (t_systhread id : started) systhread_join(id, nullptr);
    listener.reset();
    return 0;
}

t_atom_long connectionStartListening(t_object *x, t_atom_long argc, t_atom *argv) {
    ConnectionState *st = stateOf(x);
    if (!st || argc < 2 || !argv) return -1;
    connectionStopListening(x);
    std::shared_ptr<RemoteListener> listener = st->kind->listen(argv[0]);
    if (!listener) return -1;
    auto gate = std::make_shared<HandoutGate>();
    gate->listener = std::move(listener);
    gate->connectionClass = object_class(x);
    gate->className = st->kind->className;
    gate->owner = atom_gettype(&argv[1]) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(&argv[1])) : nullptr;
    std::unique_lock<std::mutex> g(gate->lock);
    if (!addThread(gate, g)) return -1;
    st->gate = gate;
    return 0;
}

void connectionFree(Connection *x) {
    if (!x->state) return;
    connectionStopListening(&x->ob);
    if (x->state->transport) x->state->transport->close();
    delete x->state;
    x->state = nullptr;
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

// Each kind's class.
struct KindEntry {
    t_class *c;
    const ConnectionKind *kind;
};
std::vector<KindEntry> &kinds() {
    static std::vector<KindEntry> k;
    return k;
}

t_class *classOf(const ConnectionKind *kind) {
    for (const KindEntry &e : kinds())
        if (e.kind == kind) return e.c;
    return nullptr;
}

const ConnectionKind *kindOf(t_class *c) {
    for (const KindEntry &e : kinds())
        if (e.c == c) return e.kind;
    return nullptr;
}

t_object *makeConnection(t_class *c, const ConnectionKind *kind) {
    if (!c || !kind) return nullptr;
    auto *x = static_cast<Connection *>(object_alloc(c));
    if (!x) return nullptr;
    x->state = new ConnectionState;
    x->state->kind = kind;
    return &x->ob;
}

} // namespace

t_class *connectionClassNew(const ConnectionKind *kind, method constructor) {
    if (t_class *known = classOf(kind)) return known;
    t_class *c = class_new(kind->className, constructor, fn(connectionFree), int32_t(sizeof(Connection)), nullptr, 0);
    if (!c) return nullptr;
    class_addmethod(c, fn(connectionConnect), "connect", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(connectionDisconnect), "disconnect", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(connectionStartListening), "startlistening", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(connectionStopListening), "stoplistening", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(connectionIsConnected), "isconnected", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(connectionWrite), "write", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(connectionRead), "read", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(connectionReadLine), "readline", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(connectionWaitForClientDisconnect), "waitforclientdisconnect", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    kinds().push_back({c, kind});
    return c;
}

t_object *connectionNew(const ConnectionKind *kind) { return makeConnection(classOf(kind), kind); }

t_object *connectionWrap(t_class *c, std::shared_ptr<RemoteTransport> transport) {
    t_object *x = makeConnection(c, kindOf(c));
    if (!x) return nullptr;
    stateOf(x)->transport = std::move(transport);
    return x;
}

void connectionSetLimits(t_object *connection, int idleMs, int totalMs) {
    ConnectionState *st = stateOf(connection);
    if (!st) return;
    st->idleMs = idleMs;
    st->hasDeadline = totalMs >= 0;
    if (st->hasDeadline) st->deadline = Clock::now() + std::chrono::milliseconds(totalMs);
}

} // namespace tessel::params
