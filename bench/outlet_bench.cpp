// Message delivery along patch cords: an int through a chain of connected
// objects (per hop), one outlet fanned out to many receivers (per
// receiver), and one outlet_int to one receiver, through typed and untyped
// outlets. A chain of plain C calls with the same shape is the reference:
// deep chains cost what the processor's return prediction costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct Hop {
    t_object ob;
    t_outlet *out;
    t_atom_long total;
};

// The usual form of a method that passes its input on: the send is its last
// call, so the compiler makes it a jump.
void hopInt(Hop *x, t_atom_long n) {
    x->total += n;
    if (x->out) outlet_int(x->out, n);
}

// A method that still works after the send: one more frame per hop.
void *hopIntThenReturn(Hop *x, t_atom_long n) {
    x->total += n;
    if (x->out) outlet_int(x->out, n);
    return nullptr;
}

t_class *hopClass(bool tailCall) {
    static t_class *classes[2] = {};
    t_class *&c = classes[tailCall ? 1 : 0];
    if (!c) {
        c = class_new(tailCall ? "bench_hop_tail" : "bench_hop", nullptr, nullptr, int32_t(sizeof(Hop)), nullptr, 0);
        class_addmethod(c, tailCall ? reinterpret_cast<method>(hopInt) : reinterpret_cast<method>(hopIntThenReturn),
                        "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

Hop *makeHop(t_symbol *outletType, bool withOutlet, bool tailCall = true) {
    auto *x = static_cast<Hop *>(object_alloc(hopClass(tailCall)));
    if (withOutlet) x->out = outlet_new_sym(x, outletType);
    return x;
}

// The outlet types: 0 typed "int", 1 untyped.
t_symbol *typeOf(const benchmark::State &state) { return state.range(0) == 0 ? gensym("int") : nullptr; }

benchmark::Counter perItem(const benchmark::State &state, int items) {
    return benchmark::Counter(double(state.iterations()) * items,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: untyped (0/1), hops, tail (the receivers' methods end in the send).
void BM_OutletChainPerHop(benchmark::State &state) {
    const int hops = int(state.range(1));
    const bool tail = state.range(2) != 0;
    std::vector<Hop *> chain;
    for (int i = 0; i < hops; ++i) chain.push_back(makeHop(typeOf(state), i + 1 < hops, tail));
    for (int i = 0; i + 1 < hops; ++i) outlet_add(chain[size_t(i)]->out, chain[size_t(i) + 1]);
    t_outlet *head = outlet_new_sym(nullptr, typeOf(state));
    outlet_add(head, chain[0]);
    for (auto _ : state) outlet_int(head, 1);
    state.counters["ns_per_hop"] = perItem(state, hops);
    freeobject(reinterpret_cast<t_object *>(head));
    for (Hop *h : chain) freeobject(&h->ob);
}
BENCHMARK(BM_OutletChainPerHop)
    ->ArgsProduct({{0, 1}, {10, 1000}, {1, 0}})
    ->ArgNames({"untyped", "hops", "tail"});

void BM_OutletFanOutPerReceiver(benchmark::State &state) {
    constexpr int kReceivers = 100;
    t_outlet *out = outlet_new_sym(nullptr, typeOf(state));
    std::vector<Hop *> receivers;
    for (int i = 0; i < kReceivers; ++i) {
        receivers.push_back(makeHop(nullptr, false));
        outlet_add(out, receivers.back());
    }
    for (auto _ : state) outlet_int(out, 1);
    state.counters["ns_per_receiver"] = perItem(state, kReceivers);
    freeobject(reinterpret_cast<t_object *>(out));
    for (Hop *h : receivers) freeobject(&h->ob);
}
BENCHMARK(BM_OutletFanOutPerReceiver)->Arg(0)->Arg(1)->ArgName("untyped");

void BM_OutletIntToOneReceiver(benchmark::State &state) {
    t_outlet *out = outlet_new_sym(nullptr, typeOf(state));
    Hop *r = makeHop(nullptr, false);
    outlet_add(out, r);
    for (auto _ : state) outlet_int(out, 1);
    benchmark::DoNotOptimize(r->total);
    freeobject(reinterpret_cast<t_object *>(out));
    freeobject(&r->ob);
}
BENCHMARK(BM_OutletIntToOneReceiver)->Arg(0)->Arg(1)->ArgName("untyped");

// --- the reference: the same chain as plain C calls through function pointers ---

struct CNode;
struct CLink {
    CLink *next;
    CNode *receiver;
    void *(*fn)(CNode *, t_atom_long);
};
struct COut {
    CLink *head;
};
struct CNode {
    COut *out;
    t_atom_long total;
};

[[gnu::noinline]] void cSend(COut *o, t_atom_long n) {
    for (CLink *c = o->head; c; c = c->next) c->fn(c->receiver, n);
}
void *cNodeIntThenReturn(CNode *x, t_atom_long n) {
    x->total += n;
    if (x->out) cSend(x->out, n);
    return nullptr;
}
void cNodeInt(CNode *x, t_atom_long n) {
    x->total += n;
    if (x->out) cSend(x->out, n);
}

void BM_PlainCallChainPerHop(benchmark::State &state) {
    const int hops = int(state.range(0));
    auto fn = state.range(1) ? reinterpret_cast<void *(*)(CNode *, t_atom_long)>(cNodeInt) : cNodeIntThenReturn;
    std::vector<CNode *> nodes;
    std::vector<COut *> outs;
    std::vector<CLink *> links;
    for (int i = 0; i < hops; ++i) nodes.push_back(new CNode{nullptr, 0});
    for (int i = 0; i + 1 < hops; ++i) {
        links.push_back(new CLink{nullptr, nodes[size_t(i) + 1], fn});
        outs.push_back(new COut{links.back()});
        nodes[size_t(i)]->out = outs.back();
    }
    CLink first{nullptr, nodes[0], fn};
    COut head{&first};
    for (auto _ : state) cSend(&head, 1);
    state.counters["ns_per_hop"] = perItem(state, hops);
    for (auto *p : nodes) delete p;
    for (auto *p : outs) delete p;
    for (auto *p : links) delete p;
}
BENCHMARK(BM_PlainCallChainPerHop)->ArgsProduct({{10, 1000}, {1, 0}})->ArgNames({"hops", "tail"});

} // namespace

namespace {

// The same plain chain with the kernel's record sizes and field offsets
// (object header, outlet, connection), each a kernel memory block made in
// the order the chain above makes its records: what of the difference to
// the compact plain chain is memory layout rather than code.
struct LaidOutNode {
    char header[32]; // t_object
    struct LaidOutOutlet *out;
    t_atom_long total;
};
struct LaidOutLink;
struct LaidOutOutlet {
    char header[16]; // the outlet's object header
    LaidOutLink *head;
    void *owner, *type;
    char rest[48];
};
struct LaidOutLink {
    char header[32]; // the connection's object header
    LaidOutLink *next;
    uint32_t flags, unused;
    LaidOutNode *receiver;
    void (*fn)(LaidOutNode *, t_atom_long);
    char rest[40];
};

[[gnu::noinline]] void laidOutSend(LaidOutOutlet *o, t_atom_long n) {
    for (LaidOutLink *c = o->head; c; c = c->next) c->fn(c->receiver, n);
}
void laidOutNodeInt(LaidOutNode *x, t_atom_long n) {
    x->total += n;
    if (x->out) laidOutSend(x->out, n);
}

template <typename T>
T *kernelBlock() {
    return reinterpret_cast<T *>(sysmem_newptrclear(sizeof(T)));
}

void BM_PlainCallChainKernelLayoutPerHop(benchmark::State &state) {
    const int hops = int(state.range(0));
    std::vector<LaidOutNode *> nodes;
    std::vector<LaidOutOutlet *> outs;
    std::vector<LaidOutLink *> links;
    for (int i = 0; i < hops; ++i) {
        nodes.push_back(kernelBlock<LaidOutNode>());
        if (i + 1 < hops) nodes.back()->out = kernelBlock<LaidOutOutlet>();
        outs.push_back(nodes.back()->out);
    }
    for (int i = 0; i + 1 < hops; ++i) {
        auto *l = kernelBlock<LaidOutLink>();
        l->receiver = nodes[size_t(i) + 1];
        l->fn = laidOutNodeInt;
        outs[size_t(i)]->head = l;
        links.push_back(l);
    }
    LaidOutLink first{};
    first.receiver = nodes[0];
    first.fn = laidOutNodeInt;
    LaidOutOutlet head{};
    head.head = &first;
    for (auto _ : state) laidOutSend(&head, 1);
    state.counters["ns_per_hop"] = perItem(state, hops);
    for (auto *p : nodes) sysmem_freeptr(p);
    for (auto *p : outs) sysmem_freeptr(p);
    for (auto *p : links) sysmem_freeptr(p);
}
BENCHMARK(BM_PlainCallChainKernelLayoutPerHop)->Arg(1000)->ArgName("hops");

} // namespace
