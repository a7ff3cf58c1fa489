// A remote attribute read ("object_attr_getvalueof") over the local socket
// transport, from the main thread to this process's own server, against a
// bare socket echo of the same request bytes in the same run. Both open a
// connection per request, as the protocol does: the difference is what the
// facility adds (the token of no transport here, the hand-over to a thread
// of the peer's, the main thread's answer, the message reading and writing).
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "params/remote_endpoints.h"
#include "platform/local_socket.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

namespace {

struct Served {
    t_object ob;
    t_atom_long size;
};

t_object *newServed() {
    static t_class *c = [] {
        t_class *k = class_new("bench_remote_served", nullptr, nullptr, int32_t(sizeof(Served)), nullptr, 0);
        class_addattr(k, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Served, size))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<Served *>(object_alloc(c));
    x->size = 3;
    return &x->ob;
}

void drain() {
    for (int i = 0; i < 100; ++i) sched_queue_service();
}

void BM_RemoteAttrGetValueOf(benchmark::State &state) {
    t_object *global = static_cast<t_object *>(gensym("tessel")->s_thing);
    typedmess(global, gensym("starttesselserver"), 0, nullptr);
    drain();
    t_object *served = newServed();
    gensym("bench_remote_served")->s_thing = served;
    t_object *proxy = remote_object_get("tfl64_735_LS", gensym("bench_remote_served"));
    if (!proxy) {
        state.SkipWithError("the server does not listen");
    } else {
        for (auto _ : state) {
            t_atom_long argc = 0;
            t_atom *argv = nullptr;
            if (remote_object_attr_getvalueof(proxy, gensym("size"), &argc, &argv) != 0 || argc != 1)
                state.SkipWithError("no answer");
            sysmem_freeptr(argv);
        }
        object_free(proxy);
    }
    gensym("bench_remote_served")->s_thing = nullptr;
    object_free(served);
    typedmess(global, gensym("stoptesselserver"), 0, nullptr);
    drain();
}
BENCHMARK(BM_RemoteAttrGetValueOf)->UseRealTime();

// The request's bytes, echoed by a peer thread over a connection per request.
void BM_LocalSocketEcho(benchmark::State &state) {
    const std::string request = std::string("remote message object_attr_getvalueof 1 \"size\"") + '\0' + "\r\n";
    std::string path = tessel::params::localSocketPath("bench_echo");
    tessel::platform::LocalListener *listener = tessel::platform::localListen(path, nullptr);
    if (!listener) {
        state.SkipWithError("cannot listen");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        while (!stop) {
            tessel::platform::LocalConnection *c = tessel::platform::localAccept(listener, -1);
            if (!c) continue;
            std::string buf(request.size(), '\0');
            if (tessel::platform::localReceive(c, buf.data(), buf.size(), 1000))
                tessel::platform::localSend(c, buf.data(), buf.size(), 1000);
            tessel::platform::localClose(c);
        }
    });
    for (auto _ : state) {
        tessel::platform::LocalConnection *c = tessel::platform::localConnect(path, nullptr, 100);
        std::string back(request.size(), '\0');
        if (!c || !tessel::platform::localSend(c, request.data(), request.size(), 1000) ||
            !tessel::platform::localReceive(c, back.data(), back.size(), 1000))
            state.SkipWithError("no echo");
        tessel::platform::localClose(c);
    }
    stop = true;
    tessel::platform::localListenerWake(listener);
    echo.join();
    tessel::platform::localListenerClose(listener);
}
BENCHMARK(BM_LocalSocketEcho)->UseRealTime();

} // namespace
