// What the remote facility's files share inside: the class set-up, the
// symbols interned once, and the wake-ups between the local server's
// connection threads and a main-thread read.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "params/remote_setup.h"
#include "tessel/kernel/types.h"

namespace tessel::params {

// The symbols the facility compares and sends, interned once.
struct RemoteSymbols {
    t_symbol *object_new_typed, *object_new_typed_response, *object_get, *object_get_response, *object_free,
        *object_free_response, *object_method_typed, *object_method_typed_response, *object_attr_setvalueof,
        *object_attr_setvalueof_response, *object_attr_getvalueof, *object_attr_getvalueof_response;
    t_symbol *tcpconnection, *namedpipeconnection;
    t_symbol *readline, *read, *write, *isconnected, *deserializeblob, *serializeblob, *nobox, *empty;
};
const RemoteSymbols &remoteSymbols();

// A main-thread read waits, under this lock, for its own answer or for a
// request that the local server appended meanwhile (`requests` counts them).
// Process-wide, so a server freed during a read leaves nothing dangling.
struct RemoteWake {
    std::mutex lock;
    std::condition_variable cond;
    uint64_t requests = 0;
};
RemoteWake &remoteWake();

// The classes registered by the server's and the client's own files.
void tesselserver_initserverclasses();
void remoteobject_initclass();

// A service pass of the current server (main thread): from a read that waits
// (fromread true) requests flagged TESSELREMOTE_FLAG_NOT_NESTED stay
// pending. Nothing without a server.
void tesselserver_serviceconnections(bool fromread);

} // namespace tessel::params
