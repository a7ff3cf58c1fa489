// "ipcwrapper": a connection to a local process through the toolkit's
// interprocess connection over a socket to "localhost" at a port, sending
// text messages (with their terminating NUL) and handing each received one
// to the owner as "handlemessage" on the main thread.
#include <juce_events/juce_events.h>

#include <cstring>

#include "media/jurl.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::media {

namespace {

// Set once by ipcwrapper_initclass; ipcNew allocates from it, so the class must be registered
// before the first object is made.
t_class *ipcClass = nullptr;

class WrapperInterprocessConnection;

struct t_ipcwrapper {
    t_object ob;
    WrapperInterprocessConnection *connection;
};

// The toolkit's default for this base class is to deliver the callbacks on the message thread,
// which is why messageReceived can call the owner directly.
class WrapperInterprocessConnection : public juce::InterprocessConnection {
public:
    WrapperInterprocessConnection(t_ipcwrapper *wrapper, t_object *owner, int port)
        : wrapper_(wrapper), owner_(owner), port_(port) {}
    // Disconnecting here, while this class's overrides still exist, keeps the connection's thread
    // from calling back into a half-destroyed object.
    ~WrapperInterprocessConnection() override { disconnect(); }
    // Waits up to 2000 ms for the socket, so a caller on the main thread can be held that long.
    // The result is remembered for ipcSendmessage.
    bool connect() { return connected_ = connectToSocket("localhost", port_, 2000); }
    bool connected() const { return connected_; }
    void connectionMade() override {
        cpost("WrapperInterprocessConnection(%p): TESSEL SIDE connection made %d\n", static_cast<void *>(this), port_);
    }
    void connectionLost() override {
        cpost("WrapperInterprocessConnection(%p): TESSEL SIDE connection lost %d\n", static_cast<void *>(this), port_);
        connected_ = false;
    }
    // The owner gets the wrapper, the bytes and their count. The bytes belong to the toolkit's
    // block and last only for this call, so an owner that wants them later must copy them.
    void messageReceived(const juce::MemoryBlock &m) override {
        if (owner_)
            object_method(owner_, gensym("handlemessage"), wrapper_, m.getData(),
                          reinterpret_cast<void *>(intptr_t(m.getSize())));
    }

private:
    t_ipcwrapper *wrapper_;
    t_object *owner_;
    int port_;
    bool connected_ = false;
};

// A failed first connection still yields an object: connect, or the next sendmessage, tries again.
void *ipcNew(t_object *owner, intptr_t port) {
    auto *x = static_cast<t_ipcwrapper *>(object_alloc(ipcClass));
    if (!x) return nullptr;
    x->connection = new WrapperInterprocessConnection(x, owner, int(port));
    x->connection->connect();
    return x;
}

void ipcFree(t_ipcwrapper *x) {
    delete x->connection;
    x->connection = nullptr;
}

void *ipcConnect(t_ipcwrapper *x) {
    x->connection->connect();
    return nullptr;
}

void *ipcSendmessage(t_ipcwrapper *x, const char *text) {
    if (!text) return nullptr;
    // A lost or never made connection is tried once more before sending; if that fails too, the
    // text is dropped and the caller is not told.
    if (!x->connection->connected() && !x->connection->connect()) return nullptr;
    // The count takes in the NUL: "abc" goes out as 4 bytes, and the receiver can read the block
    // as a C string.
    x->connection->sendMessage(juce::MemoryBlock(text, std::strlen(text) + 1));
    return nullptr;
}

void *ipcDisconnect(t_ipcwrapper *x) {
    x->connection->disconnect();
    return nullptr;
}

} // namespace

void ipcwrapper_initclass() {
    if (ipcClass) return;
    t_class *c = class_new("ipcwrapper", reinterpret_cast<method>(ipcNew), reinterpret_cast<method>(ipcFree),
                           int32_t(sizeof(t_ipcwrapper)), nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ipcConnect), "connect", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ipcSendmessage), "sendmessage", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ipcDisconnect), "disconnect", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    ipcClass = c;
    jurl_initclass();
}

} // namespace tessel::media
