// The local object server "tesselserver": it listens on one connection (a
// TCP port on the loopback address, or the local socket "tfl64_735_LS"),
// reads each peer's request on the peer's own thread and answers it on the
// main thread, in the queue element's pass or, while the main thread waits
// for a remote answer of its own, in that wait's nested pass (which leaves
// requests flagged TESSELREMOTE_FLAG_NOT_NESTED for the queue's pass).
//
// Life of a request (ServerContext): the connection thread appends it to
// `pending` under remoteWake().lock and waits on its condition; the main
// thread takes it off, answers it and marks it done; the connection thread
// then waits (bounded) for the peer to close. Stopping the server lets every
// request it has not answered go (its peer sees the connection close) and
// then stops the listener, which returns once no connection thread is left
// in the server. A request whose handler stops its own server is let go
// too and finished by the main thread after the handler returns.
//
// Only processes of this user reach the server (the transports check), and
// the objects the server made are freed with it.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup_state.h"
#include "object/liveness.h"
#include "params/remote_connection.h"
#include "params/remote_internal.h"
#include "params/remote_limits.h"
#include "params/remote_server.h"
#include "platform/assertion.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"
#include "tessel/runtime/post.h"

namespace tessel::params {

namespace {

// The address the server publishes for its peer, and where it listens.
constexpr const char *kPipeAddress = "tfl64_735";
constexpr const char *kPipeListenName = "tfl64_735_LS";
constexpr const char *kTcpAddressFormat = "tesselremote://127.0.0.1:%ld";
constexpr const char *kCommandLineStart = "/sms ";
constexpr const char *kInstanceSymbol = "s_tesselserver_instance";
// The kernel atom reader's work area.
constexpr size_t kAtomReaderBytes = 32768;

t_class *serverClass = nullptr;
t_class *contextClass = nullptr;
TesselServer *current = nullptr;           // main thread
ServerContext *currentContext = nullptr;   // the request being answered (main thread)
int passCount = 0;

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

void contextFree(ServerContext *ctx) {
    tesselremote_trace(0, "tesselservercontext_free: x=%p\n", static_cast<void *>(ctx));
    sysmem_freeptr(ctx->argv);
    sysmem_freeptr(ctx->content);
    ctx->argv = nullptr;
    ctx->content = nullptr;
    if (ctx->connection) object_free(ctx->connection);
    ctx->connection = nullptr;
    delete ctx->state;
    ctx->state = nullptr;
}

// Drops one reference; the last one frees the context on the main thread
// (at once there, else through the server's queue element).
void contextRelease(ServerContext *ctx) {
    if (ctx->state->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (systhread_ismainthread()) {
        object_free(ctx);
        return;
    }
    TesselServer *x = ctx->server; // alive: its stop waits for this thread
    {
        std::lock_guard<std::mutex> g(remoteWake().lock);
        x->state->retired.push_back(ctx);
    }
    qelem_set(x->qelem);
}

void sweepRetired(TesselServer *x) {
    std::vector<ServerContext *> done;
    {
        std::lock_guard<std::mutex> g(remoteWake().lock);
        done.swap(x->state->retired);
    }
    for (ServerContext *ctx : done) object_free(ctx);
}

ServerContext *contextNew(TesselServer *x, t_object *connection) {
    auto *ctx = static_cast<ServerContext *>(object_alloc(contextClass));
    if (!ctx) return nullptr;
    ctx->server = x;
    ctx->connection = connection;
    ctx->state = new ContextState;
    return ctx;
}

// Answers one request and lets the connection thread go on.
void tesselservercontext_service(ServerContext *ctx) {
    ServerContext *previous = currentContext;
    currentContext = ctx;
    if (tesselservercontext_ishandler(ctx->selector)) {
        t_atom rv;
        atom_setlong(&rv, 0);
        object_method_typed(ctx, ctx->selector, ctx->argc, ctx->argv, &rv);
    }
    currentContext = previous;
    sysmem_freeptr(ctx->argv);
    sysmem_freeptr(ctx->content);
    ctx->argv = nullptr;
    ctx->argc = 0;
    ctx->content = nullptr;
    ctx->contentlength = 0;
    {
        std::lock_guard<std::mutex> g(remoteWake().lock);
        ctx->state->done = true;
        ctx->state->inService = false;
        // A server that stopped meanwhile has let it go already.
        if (!ctx->state->released) std::erase(ctx->server->state->live, ctx);
    }
    // Told after the lock is let go, so the connection thread need not wait
    // for it; this thread's reference keeps the context meanwhile.
    ctx->state->cond.notify_one();
    contextRelease(ctx);
}

// Lets every request not answered yet go; requests arriving from now on are
// refused until the server listens again.
void releaseRequests(TesselServer *x) {
    std::vector<ServerContext *> unanswered;
    {
        std::lock_guard<std::mutex> g(remoteWake().lock);
        ServerState *st = x->state;
        st->accepting = false;
        for (ServerContext *ctx : st->live) {
            ctx->state->released = true;
            if (!ctx->state->inService) unanswered.push_back(ctx);
            ctx->state->cond.notify_all();
        }
        st->live.clear();
        st->pending.clear();
    }
    // The main thread's references of those never taken off the list.
    for (ServerContext *ctx : unanswered) contextRelease(ctx);
}

t_atom_long tesselserver_stop(TesselServer *x) {
    releaseRequests(x);
    if (!x->connection) return -1;
    static t_symbol *const stoplistening = gensym("stoplistening");
    auto result = reinterpret_cast<t_atom_long>(object_method(x->connection, stoplistening));
    object_free(x->connection);
    x->connection = nullptr;
    sweepRetired(x);
    return result;
}

void startListeningDeferred(t_object *connection, t_symbol *, int16_t argc, t_atom *argv) {
    static t_symbol *const startlistening = gensym("startlistening");
    auto err = reinterpret_cast<t_atom_long>(
        object_method(connection, startlistening, reinterpret_cast<void *>(t_atom_long(argc)), argv));
    if (err != 0 && argc > 0) {
        char where[64];
        if (atom_gettype(argv) == ATOMTYPE_LONG)
            std::snprintf(where, sizeof where, "port %lld", static_cast<long long>(atom_getlong(argv)));
        else
            std::snprintf(where, sizeof where, "%s", atom_getsym(argv)->s_name);
        error("tesselserver: cannot listen at %s", where);
    }
}

t_atom_long tesselserver_start(TesselServer *x, t_atom_long argc, t_atom *argv) {
    if (x->connection) tesselserver_stop(x);
    const RemoteSymbols &sym = remoteSymbols();
    t_atom where;
    if (argc > 0 && argv && atom_gettype(argv) == ATOMTYPE_LONG) {
        auto port = int32_t(atom_getlong(argv));
        x->startparam = argv[0];
        x->connection = static_cast<t_object *>(object_new(sym.nobox, sym.tcpconnection));
        char url[64];
        // The peer listens one port up (a 32-bit addition, as published).
        std::snprintf(url, sizeof url, kTcpAddressFormat, long(int32_t(uint32_t(port) + 1u)));
        x->url = gensym(url);
        atom_setlong(&where, port);
    } else {
        atom_setsym(&x->startparam, gensym(kPipeAddress));
        x->connection = static_cast<t_object *>(object_new(sym.nobox, sym.namedpipeconnection));
        x->url = gensym(kPipeAddress);
        atom_setsym(&where, gensym(kPipeListenName));
    }
    if (!x->connection) return -1;
    {
        std::lock_guard<std::mutex> g(remoteWake().lock);
        x->state->accepting = true;
    }
    t_atom av[2] = {where, {}};
    atom_setobj(&av[1], &x->ob);
    defer_low(x->connection, fn(startListeningDeferred), nullptr, 2, av);
    return -1;
}

// On the connection thread of one accepted peer.
t_atom_long tesselserver_handleconnection(TesselServer *x, t_object *connection) {
    tesselremote_trace(0, "tesselserver_handleconnection: x=%p connection=%p\n", static_cast<void *>(x),
                       static_cast<void *>(connection));
    ServerContext *ctx = contextNew(x, connection);
    if (!ctx) {
        object_free(connection);
        return -1;
    }
    static t_symbol *const disconnect = gensym("disconnect");
    if (tesselremote_readmessage(connection, &ctx->selector, &ctx->argc, &ctx->argv, &ctx->flags,
                                 &ctx->contentlength, &ctx->content) != 0) {
        // The peer learns at once; the context goes with the queue's pass.
        object_method(connection, disconnect);
        ctx->state->references = 1;
        contextRelease(ctx);
        return -1;
    }
    bool taken = false;
    {
        std::lock_guard<std::mutex> g(remoteWake().lock);
        RemoteWake &w = remoteWake();
        if (x->state->accepting) {
            x->state->pending.push_back(ctx);
            x->state->live.push_back(ctx);
            ++w.requests;
            taken = true;
        }
    }
    if (taken) remoteWake().cond.notify_all();
    if (!taken) {
        object_method(connection, disconnect);
        ctx->state->references = 1;
        contextRelease(ctx);
        return -1;
    }
    qelem_set(x->qelem);
    bool answered = false, inService = false;
    {
        std::unique_lock<std::mutex> g(remoteWake().lock);
        ctx->state->cond.wait(g, [&] { return ctx->state->done || ctx->state->released; });
        answered = ctx->state->done;
        inService = ctx->state->inService;
    }
    tesselremote_trace(0, "tesselserver_handleconnection: x=%p connection=%p msc=%p waitcompletion returned\n",
                       static_cast<void *>(x), static_cast<void *>(connection), static_cast<void *>(ctx));
    static t_symbol *const waitforclientdisconnect = gensym("waitforclientdisconnect");
    if (answered) {
        object_method(connection, waitforclientdisconnect);
        tesselremote_trace(0,
                           "tesselserver_handleconnection: x=%p connection=%p msc=%p waitforclientdisconnect "
                           "returned\n",
                           static_cast<void *>(x), static_cast<void *>(connection), static_cast<void *>(ctx));
    }
    // A request still being answered keeps its connection for the answer.
    if (answered || !inService) object_method(connection, disconnect);
    contextRelease(ctx);
    return 0;
}

void servePass(TesselServer *x, bool fromread);

void tesselserver_qtask(TesselServer *x) { servePass(x, false); }

void serverQuitTask(TesselServer *x) { object_free(x); }

void *tesselserver_new() {
    tesselremote_initclasses();
    auto *x = static_cast<TesselServer *>(object_alloc(serverClass));
    if (!x) return nullptr;
    x->state = new ServerState;
    atom_setlong(&x->startparam, 0);
    x->qelem = qelem_new(x, fn(tesselserver_qtask));
    current = x;
    quittask_install(fn(serverQuitTask), x);
    gensym(kInstanceSymbol)->s_thing = &x->ob;
    return x;
}

void tesselserver_free(TesselServer *x) {
    if (!x->state) return;
    tesselserver_stop(x);
    sweepRetired(x);
    // Entries go with the server, and with them the objects it made.
    auto table = std::move(x->state->table);
    for (auto &[id, entry] : table) object_free(entry);
    if (x->qelem) qelem_free(x->qelem);
    x->qelem = nullptr;
    delete x->state;
    x->state = nullptr;
    if (current == x) {
        current = nullptr;
        t_symbol *instance = gensym(kInstanceSymbol);
        if (instance->s_thing == &x->ob) instance->s_thing = nullptr;
    }
    quittask_remove2(fn(serverQuitTask), x);
}

void contextClassFree(ServerContext *ctx) {
    if (ctx->state) contextFree(ctx);
}

void servePass(TesselServer *x, bool fromread) {
    tesselremote_trace(0, "tesselserver_serviceconnections: fromread=%s entercount=%d\n", fromread ? "true" : "false",
                       ++passCount);
    sweepRetired(x);
    for (;;) {
        ServerContext *ctx = nullptr;
        {
            std::lock_guard<std::mutex> g(remoteWake().lock);
            auto &pending = x->state->pending;
            auto it = std::find_if(pending.begin(), pending.end(), [&](ServerContext *c) {
                return !fromread || !(c->flags & TESSELREMOTE_FLAG_NOT_NESTED);
            });
            if (it != pending.end()) {
                ctx = *it;
                pending.erase(it);
                ctx->state->inService = true;
            }
        }
        if (!ctx) return;
        bool wasCurrent = x == current;
        tesselservercontext_service(ctx);
        if (wasCurrent && current != x) return; // the request freed its own server
    }
}

} // namespace

void tesselserver_serviceconnections(bool fromread) {
    if (current) servePass(current, fromread);
}

t_object *tesselserver_getobjectfromid(t_atom_long id) {
    ServerObject *entry = nullptr;
    if (current) {
        auto it = current->state->table.find(id);
        if (it != current->state->table.end()) entry = it->second;
    }
    auto *o = entry && entry->symbol ? static_cast<t_object *>(entry->symbol->s_thing) : nullptr;
    // A name may since be bound to something else than a live object.
    if (o && object::isLiveObject(o)) return o;
    tesselremote_trace(0, "tesselserver_getobjectfromid: NULL object: so=%p bound_symbol=%s\n",
                       static_cast<void *>(entry), entry && entry->symbol ? entry->symbol->s_name : "");
    return nullptr;
}

t_max_err serverStore(TesselServer *x, t_symbol *symbol, bool owned, t_atom_long *id) {
    *id = x->state->nextid++;
    auto *entry = static_cast<ServerObject *>(object_alloc(serverobject_initclass()));
    if (!entry) return -1;
    entry->symbol = symbol;
    entry->id = *id;
    entry->owned = owned ? 1 : 0;
    x->state->table[*id] = entry;
    return 0;
}

t_max_err serverDelete(TesselServer *x, t_atom_long id) {
    auto it = x->state->table.find(id);
    if (it == x->state->table.end()) return -1;
    ServerObject *entry = it->second;
    x->state->table.erase(it);
    object_free(entry);
    return 0;
}

void tesselserver_initserverclasses() {
    if (serverClass) return;
    t_class *c = class_new("tesselserver", fn(tesselserver_new), fn(tesselserver_free), int32_t(sizeof(TesselServer)),
                           nullptr, 0);
    class_addmethod(c, fn(tesselserver_start), "start", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(tesselserver_stop), "stop", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(tesselserver_handleconnection), "handleconnection", ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_new("startparam", gensym("atom"), 0, nullptr, nullptr,
                                     int32_t(offsetof(TesselServer, startparam))));
    class_register(remoteSymbols().nobox, c);
    serverClass = c;
    t_class *ctx = class_new("tesselservercontext", nullptr, fn(contextClassFree), int32_t(sizeof(ServerContext)),
                             nullptr, 0);
    tesselservercontext_addhandlers(ctx);
    class_register(remoteSymbols().nobox, ctx);
    contextClass = ctx;
    serverobject_initclass();
}

} // namespace tessel::params

using namespace tessel::params;

t_symbol *tesselserver_getremoteurl(void) {
    if (current) return current->url;
    const std::string &commandLine = tessel::app::commandLineText();
    size_t at = commandLine.find(kCommandLineStart);
    if (at != std::string::npos) {
        std::string rest = commandLine.substr(at + std::strlen(kCommandLineStart));
        t_atom token;
        atom_setlong(&token, 0);
        std::string work(kAtomReaderBytes, '\0');
        char *text = rest.data();
        t_atom_long position = 0;
        t_atom read;
        if (readatom(work.data(), &text, &position, t_atom_long(rest.size()), &read)) token = read;
        auto *global = static_cast<t_object *>(gensym("tessel")->s_thing);
        if (global) object_method_typed(global, gensym("starttesselserver"), 1, &token, nullptr);
    }
    return current ? current->url : nullptr;
}

t_max_err tesselserver_getcontent(int32_t *contentlength, char **content) {
    if (!contentlength || !content) return -1;
    if (!currentContext) {
        *contentlength = 0;
        *content = nullptr;
        return -1;
    }
    *contentlength = currentContext->contentlength;
    *content = currentContext->content;
    return 0;
}
