// The text form of atoms: atom_setparse of a long message text (into a new
// array and into the caller's), and atom_gettext of the same atoms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"

namespace {

// A message text of n atoms mixing the kinds a patcher's messages hold.
const std::string &messageText() {
    // Built on the first call and kept, so the benchmarks share one text and, since each fetches
    // it before its loop, building it is never timed.
    static const std::string text = [] {
        std::string s;
        const char *words[] = {"set", "bang", "freq", "gain", "\"two words\"", "$1", ";", ","};
        for (int i = 0; i < 4096; ++i) {
            // Each round adds one token and a space: i = 4 gives "148", i = 5 gives "5.5", and 6
            // and 7 take words.
            switch (i % 4) {
            case 0: s += std::to_string(i * 37); break;
            case 1: s += std::to_string(i) + "." + std::to_string(i % 100); break;
            default: s += words[i % 8]; break;
            }
            s += ' ';
        }
        return s;
    }();
    return text;
}

void BM_AtomSetparseAllocating(benchmark::State &state) {
    const std::string &text = messageText();
    t_atom_long atoms = 0;
    for (auto _ : state) {
        // Reset every pass: zero and null ask for a new array, and the old pointer was freed at
        // the end of the previous pass.
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, text.c_str());
        atoms += ac;
        sysmem_freeptr(av);
    }
    state.SetItemsProcessed(atoms);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_AtomSetparseAllocating);

void BM_AtomSetparseCallersArray(benchmark::State &state) {
    const std::string &text = messageText();
    std::vector<t_atom> array(4096);
    t_atom_long atoms = 0;
    for (auto _ : state) {
        // Carries the array's capacity in and the parsed count out, so it must be set again before
        // each parse.
        t_atom_long ac = t_atom_long(array.size());
        t_atom *av = array.data();
        atom_setparse(&ac, &av, text.c_str());
        atoms += ac;
    }
    state.SetItemsProcessed(atoms);
}
BENCHMARK(BM_AtomSetparseCallersArray);

void BM_AtomGettext(benchmark::State &state) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Parsed once outside the loop; every pass formats these same atoms, which are freed only
    // after it.
    atom_setparse(&ac, &av, messageText().c_str());
    for (auto _ : state) {
        t_atom_long size = 0;
        char *text = nullptr;
        atom_gettext(ac, av, &size, &text, 0);
        benchmark::DoNotOptimize(text);
        // Each pass gets its own text buffer, so freeing it is part of the measured time.
        sysmem_freeptr(text);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ac);
    sysmem_freeptr(av);
}
BENCHMARK(BM_AtomGettext);

} // namespace
