// "tcpconnection": the remote facility over the toolkit's TCP sockets, on the
// loopback address only. TCP cannot tell which user a peer runs as, so a
// listener makes a random token for the session, written to a file only this
// user can read, and an accepted peer is handed on only when its first line
// is that token ("remote token <hex>"). A client reads the token of the port
// it connects to and sends it first; it never connects beyond this machine,
// which would give the token away.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "params/remote_connection.h"
#include "params/remote_endpoints.h"
#include "params/remote_limits.h"
#include "platform/local_socket.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::params {

namespace {

constexpr const char *kLoopback = "127.0.0.1";
constexpr int kMaxPort = 65535;

class TcpTransport : public RemoteTransport {
public:
    explicit TcpTransport(juce::StreamingSocket *s) : socket(s) {}
    ~TcpTransport() override { close(); }

    int64_t receiveSome(void *bytes, size_t count, int timeoutMs) override {
        if (!isOpen() || count == 0) return -1;
        int ready = socket->waitUntilReady(true, timeoutMs);
        if (ready <= 0) return -1;
        int want = count > size_t(INT32_MAX) ? INT32_MAX : int(count);
        int n = socket->read(bytes, want, false);
        return n < 0 ? -1 : n; // readable and no byte: the peer has closed
    }
    bool sendAll(const void *bytes, size_t count, int timeoutMs) override {
        return isOpen() && platform::socketSendAll(socket->getRawSocketHandle(), bytes, count, timeoutMs);
    }
    bool isOpen() override {
        std::lock_guard<std::mutex> g(lock);
        return socket && !closed && socket->isConnected();
    }
    void close() override {
        std::lock_guard<std::mutex> g(lock);
        if (socket && !closed) socket->close();
        closed = true;
    }
    void wake() override {
        std::lock_guard<std::mutex> g(lock);
        if (socket && !closed) platform::socketShutdown(socket->getRawSocketHandle());
    }

private:
    std::unique_ptr<juce::StreamingSocket> socket;
    std::mutex lock; // close against a wake from another thread
    bool closed = false;
};

class TcpListener : public RemoteListener {
public:
    bool start(int port) {
        if (!socket.createListener(port, kLoopback)) return false;
        boundPort = socket.getBoundPort();
        token = tokenCreate(boundPort);
        return !token.empty();
    }
    ~TcpListener() override {
        tokenRemove(boundPort, token);
        socket.close();
    }
    std::shared_ptr<RemoteTransport> accept() override {
        juce::StreamingSocket *peer = socket.waitForNextConnection();
        if (!peer) return nullptr;
        return std::make_shared<TcpTransport>(peer);
    }
    // A listening socket shut down makes a waiting accept fail at once.
    void wake() override { platform::socketShutdown(socket.getRawSocketHandle()); }
    bool admit(t_object *accepted) override {
        connectionSetLimits(accepted, kTokenTimeoutMs, kTokenTimeoutMs);
        char *line = nullptr;
        t_atom_long length = 0;
        bool ok = reinterpret_cast<t_atom_long>(object_method(accepted, gensym("readline"), &line, &length)) == 0 &&
                  line && tokenLineMatches(std::string(line, size_t(length)), token);
        sysmem_freeptr(line);
        connectionSetLimits(accepted, kIdleTimeoutMs, kRequestTimeoutMs);
        return ok;
    }

private:
    juce::StreamingSocket socket;
    int boundPort = 0;
    std::string token;
};

bool isLoopbackHost(const std::string &host) { return host == kLoopback || host == "localhost"; }

std::shared_ptr<RemoteTransport> tcpConnect(t_symbol *address);

std::shared_ptr<RemoteListener> tcpListen(const t_atom &where) {
    // A name is no port; the empty symbol reads as port 0 (any free port).
    if (atom_gettype(&where) == ATOMTYPE_SYM && atom_getsym(&where) != gensym("")) return nullptr;
    t_atom_long port = atom_getlong(&where);
    if (port < 0 || port > kMaxPort) return nullptr;
    auto listener = std::make_shared<TcpListener>();
    return listener->start(int(port)) ? listener : nullptr;
}

const ConnectionKind kTcp = {"tcpconnection", tcpConnect, tcpListen};

} // namespace

bool tesselremote_parseaddress(const char *address, t_symbol **host, t_atom_long *port, t_symbol **name) {
    if (host) *host = nullptr;
    if (port) *port = 0;
    if (name) *name = nullptr;
    if (!address) return false;
    const char *scheme = std::strstr(address, "://");
    std::string text(scheme ? scheme + 3 : address);
    if (text.size() > kMaxSelectorBytes) text.resize(kMaxSelectorBytes);
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        if (name) *name = gensym(text.c_str());
        return true;
    }
    const char *digits = text.c_str() + colon + 1;
    char *end = nullptr;
    long p = std::strtol(digits, &end, 10);
    if (end == digits || *end || p <= 0 || p > kMaxPort) return false;
    if (host) *host = gensym(text.substr(0, colon).c_str());
    if (port) *port = p;
    return true;
}

namespace {

std::shared_ptr<RemoteTransport> tcpConnect(t_symbol *address) {
    t_symbol *host = nullptr;
    t_atom_long port = 0;
    if (!tesselremote_parseaddress(address->s_name, &host, &port, nullptr) || !host || !isLoopbackHost(host->s_name))
        return nullptr;
    std::string token = tokenRead(int(port));
    if (token.empty()) return nullptr; // no listener of this user on that port
    auto socket = std::make_unique<juce::StreamingSocket>();
    if (!socket->connect(kLoopback, int(port), kConnectTimeoutMs)) return nullptr;
    auto transport = std::make_shared<TcpTransport>(socket.release());
    std::string line = tokenLine(token) + "\r\n";
    if (!transport->sendAll(line.data(), line.size(), kWriteTimeoutMs)) return nullptr;
    return transport;
}

} // namespace

namespace {

void *tcpconnection_new() { return connectionNew(&kTcp); }

} // namespace

t_class *tcpconnection_initclass() { return connectionClassNew(&kTcp, reinterpret_cast<method>(tcpconnection_new)); }

t_object *tcpconnection_wrap(juce::StreamingSocket *socket) {
    if (!socket) return nullptr;
    t_class *c = tcpconnection_initclass();
    return c ? connectionWrap(c, std::make_shared<TcpTransport>(socket)) : nullptr;
}

} // namespace tessel::params
