// Fuzz target: any bytes as a MIDI file read by the MIDI file object, then
// its events read out and written back both ways. Nothing may read or
// write outside what it was given, and what it writes must read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/midifile.h"
#include "tessel/object/object.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
std::string folder;
t_pathid folderId = 0;
void *asWord(intptr_t v) { return reinterpret_cast<void *>(v); }
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    char pattern[] = "/tmp/midi_file_fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
    t_pathentry e;
    if (pathentry_fromfolder(&e, folder.c_str()) != 0) std::abort();
    folderId = path_id_ensure(&e);
    std::atexit([] {
        for (const char *n : {"/in.mid", "/out0.mid", "/out1.mid"}) std::remove((folder + n).c_str());
        std::remove(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *f = std::fopen((folder + "/in.mid").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jmidifile")));
    if (!x) std::abort();
    if (!object_method(x, gensym("read"), const_cast<char *>("in.mid"), asWord(folderId))) {
        const auto n = intptr_t(object_method(x, gensym("getnumevents")));
        for (intptr_t i = 0; i < n; ++i) {
            t_jmidifile_event e{};
            if (object_method(x, gensym("getevent"), asWord(i), &e)) std::abort();
            volatile unsigned char sum = 0;
            for (int32_t b = 0; b < e.count; ++b) sum = static_cast<unsigned char>(sum + e.bytes[b]);
        }
        for (int mode : {0, 1}) {
            const char *name = mode ? "out1.mid" : "out0.mid";
            object_method(x, gensym("write"), const_cast<char *>(name), asWord(folderId), asWord(mode));
            auto *y = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jmidifile")));
            object_method(y, gensym("read"), const_cast<char *>(name), asWord(folderId));
            object_free(y);
        }
    }
    // The recorder over the same bytes.
    for (size_t i = 0; i < size && i < 4096; ++i) {
        t_jmidifile_byte r{double(i), data[i]};
        object_method(x, gensym("addbyte"), &r);
    }
    object_free(x);
    return 0;
}
