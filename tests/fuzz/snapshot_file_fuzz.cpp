// Fuzz target: any bytes as a snapshot file. A file that reads is asked for
// its payload and list (a file reference naming the file itself must not
// loop), and loaded into a snapshot list whose persistent form is written
// and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editing/snapshot_file.h"
#include "editing/snapshot_list.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/obex.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string folder;
t_pathid folderId = 0;

// The object header must stay the first member, since owners are passed around as t_object
// pointers. The obex field is found through the byte offset given to the class at start-up.
struct Owner {
    t_object ob;
    void *obex;
};
t_class *ownerClass = nullptr;

// Builds an owner whose snapshot list starts from the saved form in d. The dictionary stays the
// caller's, and both callers free it while the owner is still in use.
t_object *newOwner(t_dictionary *d) {
    auto *x = static_cast<Owner *>(object_alloc(ownerClass));
    t_symbol *types[2] = {gensym("patcher"), gensym("list")};
    snapshotlist_setup(&x->ob, gensym("snapshotlist"), nullptr, 2, types, d, 0);
    return &x->ob;
}

// The order matters: the lookup needs a live owner, and the list is taken out of the obex before
// it is freed, so the owner never holds a pointer to a freed list.
void freeOwner(t_object *o) {
    t_object *list = nullptr;
    if (object_obex_lookup(o, gensym("snapshotlist"), &list) == KERNEL_ERR_NONE && list) {
        object_obex_chuck(o, gensym("snapshotlist"));
        object_free(list);
    }
    object_free(o);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    char pattern[] = "/tmp/snapshot_file_fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
    t_pathentry e;
    if (pathentry_fromfolder(&e, folder.c_str()) != 0) std::abort();
    folderId = path_id_ensure(&e);
    ownerClass = class_new("snapfuzz_owner", nullptr, nullptr, int32_t(sizeof(Owner)), nullptr, 0);
    // The offset has to be set before an owner is made, because the snapshot list is later looked
    // up through the owner's obex.
    class_obexoffset_set(ownerClass, int32_t(offsetof(Owner, obex)));
    class_register(gensym("nobox"), ownerClass);
    std::atexit([] {
        std::remove((folder + "/in.tesselsnap").c_str());
        std::remove(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *f = std::fopen((folder + "/in.tesselsnap").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    t_snapshotreader *r = snapshotreader_fromfile("in.tesselsnap", folderId);
    if (!r) return 0;
    if (!r->name || !r->type || r->version > 2) __builtin_trap();
    t_symbol *types[1] = {gensym("patcher")};
    snapshotreader_fitstype(r, 1, types, 1);
    // Both start as null, so a call that yields nothing leaves nothing to free. What the calls do
    // hand back belongs to this function.
    t_dictionary *payload = nullptr, *list = nullptr;
    snapshotreader_getpayload(r, &payload);
    snapshotreader_getlist(r, &list);
    if (payload) object_free(payload);
    if (list) object_free(list);
    t_dictionary *saved = dictionary_new();
    // The reader's dictionary goes away with the reader on the next line, so a clone is stored
    // under "snapshot" and freed along with saved.
    dictionary_appenddictionary(saved, gensym("snapshot"), reinterpret_cast<t_object *>(dictionary_clone(r->dictionary)));
    object_free(r);
    t_object *owner = newOwner(saved);
    object_free(saved);
    t_dictionary *written = dictionary_new();
    snapshotlist_appendtodictionary(reinterpret_cast<t_object *>(snapshotlist_of(owner)), written);
    t_object *again = newOwner(written);
    // Only the number of snapshots is compared, not their contents: a list that holds one snapshot
    // must still hold one after being written and read.
    if (snapshotlist_count(snapshotlist_of(again)) != snapshotlist_count(snapshotlist_of(owner))) __builtin_trap();
    object_free(written);
    freeOwner(again);
    freeOwner(owner);
    return 0;
}
