// "namedpipeconnection": the remote facility's local transport. Its named
// endpoints are Unix-domain stream sockets in the user's private runtime
// folder, named by the user's login name and the pipe's name
// ("alicetfl64_735"): every accepted peer is a connection of its own, and
// both ends check with the system that the other runs as this user, so a
// process of another user is closed unread. A listener holds a lock beside
// its socket, so a second process of the user cannot take the name over.
#include <mutex>
#include <string>

#include "params/remote_connection.h"
#include "params/remote_endpoints.h"
#include "params/remote_limits.h"
#include "platform/local_socket.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"

namespace tessel::params {

namespace {

class PipeTransport : public RemoteTransport {
public:
    explicit PipeTransport(platform::LocalConnection *c) : connection(c) {}
    ~PipeTransport() override { close(); }

    int64_t receiveSome(void *bytes, size_t count, int timeoutMs) override {
        return connection ? platform::localReceiveSome(connection, bytes, count, timeoutMs) : -1;
    }
    bool sendAll(const void *bytes, size_t count, int timeoutMs) override {
        return connection && platform::localSend(connection, bytes, count, timeoutMs);
    }
    bool isOpen() override {
        std::lock_guard<std::mutex> g(lock);
        return connection != nullptr;
    }
    void close() override {
        std::lock_guard<std::mutex> g(lock);
        platform::localClose(connection);
        connection = nullptr;
    }
    void wake() override {
        std::lock_guard<std::mutex> g(lock);
        platform::localShutdown(connection);
    }

private:
    platform::LocalConnection *connection; // read and written by the owning thread only
    std::mutex lock;                       // close against a wake from another thread
};

class PipeListener : public RemoteListener {
public:
    bool start(const std::string &name) {
        std::string path = localSocketPath(name);
        if (path.empty()) return false;
        bool elsewhere = false;
        lock = platform::processLockTry(path + ".lock", &elsewhere);
        if (!lock) return false;
        listener = platform::localListen(path, nullptr);
        return listener != nullptr;
    }
    ~PipeListener() override {
        platform::localListenerClose(listener);
        platform::processLockRelease(lock);
    }
    std::shared_ptr<RemoteTransport> accept() override {
        platform::LocalConnection *peer = platform::localAccept(listener, -1);
        return peer ? std::make_shared<PipeTransport>(peer) : nullptr;
    }
    void wake() override { platform::localListenerWake(listener); }

private:
    platform::ProcessLock *lock = nullptr;
    platform::LocalListener *listener = nullptr;
};

std::shared_ptr<RemoteTransport> pipeConnect(t_symbol *address) {
    std::string path = localSocketPath(address->s_name);
    if (path.empty()) return nullptr;
    platform::LocalConnection *c = platform::localConnect(path, nullptr, kConnectTimeoutMs);
    return c ? std::make_shared<PipeTransport>(c) : nullptr;
}

std::shared_ptr<RemoteListener> pipeListen(const t_atom &where) {
    if (atom_gettype(&where) != ATOMTYPE_SYM) return nullptr;
    auto listener = std::make_shared<PipeListener>();
    return listener->start(atom_getsym(&where)->s_name) ? listener : nullptr;
}

const ConnectionKind kPipe = {"namedpipeconnection", pipeConnect, pipeListen};

} // namespace

namespace {

void *namedpipeconnection_new() { return connectionNew(&kPipe); }

} // namespace

t_class *namedpipeconnection_initclass() { return connectionClassNew(&kPipe, reinterpret_cast<method>(namedpipeconnection_new)); }

t_object *namedpipeconnection_wrap(platform::LocalConnection *connection) {
    if (!connection) return nullptr;
    t_class *c = namedpipeconnection_initclass();
    return c ? connectionWrap(c, std::make_shared<PipeTransport>(connection)) : nullptr;
}

} // namespace tessel::params
