// Inside the local object server: its record, the context of one request
// and the table of served objects, shared by the server's life and
// connections (remote_server.cpp) and its request handlers
// (remote_server_handlers.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <unordered_map>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::params {

struct ServerContext;

// One served object: the object is the one bound to `symbol` (a unique
// symbol for an object the server made, the name itself for one it found).
struct ServerObject {
    t_object ob;
    t_symbol *symbol;
    t_atom_long id;
    int32_t owned; // 1: made by the server, freed with the entry
};

struct ServerState {
    std::unordered_map<t_atom_long, ServerObject *> table; // main thread only
    t_atom_long nextid = 1;                                // never reused
    // Under remoteWake().lock:
    std::deque<ServerContext *> pending; // waiting for the main thread, oldest first
    std::vector<ServerContext *> live;   // neither answered nor let go yet
    std::vector<ServerContext *> retired; // last reference dropped on a connection thread
    bool accepting = false;               // a listener is up and requests are taken
};

struct TesselServer {
    t_object ob;
    t_object *connection; // the listening connection, or null
    t_atom startparam;    // the attribute "startparam": the port, or the pipe's name
    t_symbol *url;        // the peer's address
    t_qelem *qelem;       // runs a service pass on the main thread
    ServerState *state;
};

// A request on its way: read on the connection thread, answered on the main
// thread. Two references (the connection thread's and the main thread's);
// the last one let go frees it, always on the main thread.
struct ContextState {
    std::condition_variable cond; // with remoteWake().lock: done or released
    std::atomic<int> references{2};
    bool done = false;      // answered (under the lock)
    bool released = false;  // let go unanswered by a stopping server (under the lock)
    bool inService = false; // being answered on the main thread (under the lock)
};

struct ServerContext {
    t_object ob;
    TesselServer *server;
    t_object *connection; // owned: freed with the context
    t_symbol *selector;
    t_atom_long argc;
    t_atom *argv;
    int32_t flags;
    int32_t contentlength;
    char *content;
    ContextState *state;
};

// The served object of an id in the current server; null when there is none
// or it is no longer a live object.
t_object *tesselserver_getobjectfromid(t_atom_long id);
// Enters an object in the server's table under the next id: 0 and the id,
// or -1 (the id is spent all the same).
t_max_err serverStore(TesselServer *x, t_symbol *symbol, bool owned, t_atom_long *id);
// Frees the entry of an id (and, when the server made it, its object); -1
// when there is none.
t_max_err serverDelete(TesselServer *x, t_atom_long id);

// The request handlers' class set-up (on the context class) and the
// served-object class.
void tesselservercontext_addhandlers(t_class *c);
bool tesselservercontext_ishandler(t_symbol *selector);
t_class *serverobject_initclass();

} // namespace tessel::params
