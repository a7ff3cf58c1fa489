// Fuzz target: any bytes as a binbuf file. The reader must never touch
// memory outside what it fills; a file it accepts must write and read back
// as the same atoms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/object/object.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string folder;

std::string pathOf(const char *name) { return folder + "/" + name; }

// Walks both buffers in step, each with its own pair of positions. If one runs out first, the
// lengths differ and the result is false; if both end together, it is true.
bool sameAtoms(t_binbuf *a, t_binbuf *b) {
    t_atom_long ai = 0, av = 0, bi = 0, bv = 0;
    t_atom x, y;
    for (;;) {
        bool moreA = binbuf_getatom(a, &ai, &av, &x) == 0;
        bool moreB = binbuf_getatom(b, &bi, &bv, &y) == 0;
        if (moreA != moreB) return false;
        if (!moreA) return true;
        if (x.a_type != y.a_type) return false;
        // NaN never equals itself, so a plain comparison would report a faithful copy as
        // different. The self-comparison lets a NaN in x pass. Types other than float are compared
        // through w_long.
        if (x.a_type == ATOMTYPE_FLOAT ? x.a_w.w_float != y.a_w.w_float && x.a_w.w_float == x.a_w.w_float
                                       : x.a_w.w_long != y.a_w.w_long)
            return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    char pattern[] = "/tmp/binbuf_reader_fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
    // The handler captures nothing, which atexit requires, and so reads the folder name from
    // namespace scope. The files go first because a folder must be empty to be removed.
    std::atexit([] {
        std::remove(pathOf("in").c_str());
        std::remove(pathOf("again").c_str());
        std::remove(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string in = pathOf("in"), again = pathOf("again");
    FILE *f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    // Closing flushes the bytes, so the reader below sees the whole input.
    std::fclose(f);
    t_binbuf *x = binbuf_new();
    if (binbuf_read(x, in.c_str(), 0, 1) == 0) {
        t_binbuf *y = binbuf_new();
        // The order matters: the second file must be written before y can read it, and y filled
        // before the atoms are compared.
        if (binbuf_write(x, again.c_str(), 0, 1) != 0 || binbuf_read(y, again.c_str(), 0, 1) != 0 || !sameAtoms(x, y))
            std::abort();
        object_free(y);
    }
    object_free(x);
    return 0;
}
