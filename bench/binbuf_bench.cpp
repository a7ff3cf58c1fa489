// Message lists: binbuf_text parsing and binbuf_totext of a 1 MB message
// list (bytes per second of text), and binbuf_eval of one 9-atom message.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// About 1 MB of messages in the mix a patcher file or a message box holds.
const std::string &messageText() {
    static const std::string text = [] {
        std::string s;
        // The size is tested before each whole message, so the text ends on a complete one, at or
        // just past 1048576 bytes. For i = 100 the receiver is "receiver3" and the last number
        // 300.
        for (int i = 0; s.size() < (1u << 20); ++i)
            s += "receiver" + std::to_string(i % 97) + " set " + std::to_string(i) + " 2.5 -17 word \"two words\" $1 x\\;y, next " +
                 std::to_string(i * 3) + ";\r\n";
        return s;
    }();
    return text;
}

t_handle textHandle() {
    const std::string &text = messageText();
    // Holds exactly the text's bytes with no closing zero, so callers must pass the length to
    // binbuf_text. The caller also frees the handle.
    t_handle h = sysmem_newhandle(text.size());
    std::memcpy(*h, text.data(), text.size());
    return h;
}

void BM_BinbufText(benchmark::State &state) {
    t_handle h = textHandle();
    t_binbuf *b = binbuf_new();
    for (auto _ : state) benchmark::DoNotOptimize(binbuf_text(b, h, t_atom_long(messageText().size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(messageText().size()));
    object_free(b);
    sysmem_freehandle(h);
}
BENCHMARK(BM_BinbufText)->Unit(benchmark::kMillisecond);

void BM_BinbufToText(benchmark::State &state) {
    t_handle h = textHandle();
    t_binbuf *b = binbuf_new();
    binbuf_text(b, h, t_atom_long(messageText().size()));
    // Starts empty, leaving the sizing to binbuf_totext, and is reused by every pass.
    t_handle out = sysmem_newhandle(0);
    t_atom_long length = 0;
    for (auto _ : state) benchmark::DoNotOptimize(binbuf_totext(b, out, &length));
    // Counts the bytes written, not those parsed; every pass converts the same binbuf, so the last
    // length stands for each.
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
    sysmem_freehandle(out);
    object_free(b);
    sysmem_freehandle(h);
}
BENCHMARK(BM_BinbufToText)->Unit(benchmark::kMillisecond);

struct Sink {
    t_object ob;
    t_atom_long count;
};

// Bound as "anything", it receives selectors the class has no method for, here "set".
void *sinkAnything(Sink *x, t_symbol *, t_atom_long, t_atom *) {
    ++x->count;
    return x;
}

// One message of 9 atoms (receiver, selector, 7 arguments, two of them $-arguments).
void BM_BinbufEvalNineAtoms(benchmark::State &state) {
    // Kept across repeated runs of this function. The class is not registered, since object_alloc
    // takes the class pointer directly.
    static t_class *c = [] {
        t_class *k = class_new("binbuf_bench_sink", nullptr, nullptr, int32_t(sizeof(Sink)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(sinkAnything), "anything", ATOMTYPE_GIMME, 0);
        return k;
    }();
    auto *sink = static_cast<Sink *>(object_alloc(c));
    // The eval below gets no receiver, so the message's first atom must lead to the sink through
    // its symbol.
    gensym("binbuf_bench_sink")->s_thing = sink;
    t_binbuf *b = binbuf_new();
    const char *text = "binbuf_bench_sink set 1 2.5 word $1 $2 -4 last";
    t_handle h = sysmem_newhandle(std::strlen(text));
    std::memcpy(*h, text, std::strlen(text));
    binbuf_text(b, h, t_atom_long(std::strlen(text)));
    t_atom args[2];
    // With these, $1 becomes 7 and $2 becomes arg, so the sink gets "set" with 1 2.5 word 7 arg -4
    // last.
    atom_setlong(&args[0], 7);
    atom_setsym(&args[1], gensym("arg"));
    for (auto _ : state) benchmark::DoNotOptimize(binbuf_eval(b, 2, args, nullptr));
    // Unbound before the sink is freed, or the symbol would keep pointing at a dead object.
    gensym("binbuf_bench_sink")->s_thing = nullptr;
    object_free(b);
    object_free(sink);
    sysmem_freehandle(h);
}
BENCHMARK(BM_BinbufEvalNineAtoms);

} // namespace
