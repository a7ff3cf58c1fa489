// Fuzz target: any bytes as a preset file, read by a preset box of a patcher
// whose pack it stores. Whatever the file's slots hold, every slot recalls
// without reaching past its atoms, and the box's slots are written back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editing/preset_box.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string folder;
t_object *patcher = nullptr;
t_object *box = nullptr;

const char *kPatcher = R"({"patcher": {"boxes": [
  {"box": {"id": "obj-1", "tesselclass": "preset", "patching_rect": [0, 0, 100, 40]}},
  {"box": {"id": "obj-2", "tesselclass": "newobj", "text": "pack 0 0", "patching_rect": [0, 80, 60, 22]}}],
  "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    char pattern[] = "/tmp/preset_file_fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
    t_atom parsed;
    if (!tessel::fuzz::parseJson(kPatcher, std::char_traits<char>::length(kPatcher), &parsed)) std::abort();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &parsed));
    // The parsed dictionary is freed once the constructor returns, whether or not it gave a
    // patcher, so nothing below may rely on it. A null patcher becomes a null box on the next
    // line, and one abort covers both failures.
    object_free(parsed.a_w.w_obj);
    box = patcher ? jpatcher_getboxbyid(patcher, gensym("obj-1")) : nullptr;
    if (!box) std::abort();
    // The file goes first, because remove takes away a directory only when it is empty.
    std::atexit([] {
        std::remove((folder + "/in.tesselpresets").c_str());
        std::remove(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string file = folder + "/in.tesselpresets";
    // Opening with "wb" empties what the previous input left, so an input of size zero still gives
    // the box a real, empty file to read.
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The box lives for the whole run. Without this, slots left by an earlier input could be
    // recalled with this one's, and a failure would not repeat from its input alone.
    object_method_typed(box, gensym("clearall"), 0, nullptr, nullptr);
    t_atom name;
    atom_setsym(&name, gensym(file.c_str()));
    object_method_typed(box, gensym("read"), 1, &name, nullptr);
    auto *x = reinterpret_cast<t_preset *>(box);
    if (x->slots->size() > size_t(tessel::editing::kPresetMaxSlot)) __builtin_trap();
    // Slots are recalled by number from 1, so the bound is inclusive: with three slots the box is
    // sent 1, 2 and 3.
    for (size_t n = 1; n <= x->slots->size(); ++n) {
        t_atom a;
        atom_setlong(&a, t_atom_long(n));
        object_method_typed(box, gensym("int"), 1, &a, nullptr);
    }
    // The saved form is not examined; the save only has to run over whatever slots the file left.
    t_dictionary *d = dictionary_new();
    object_method(box, gensym("jsave"), d);
    object_free(d);
    return 0;
}
