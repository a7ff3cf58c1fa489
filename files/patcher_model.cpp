/*
 * Forwards dictionary file access and the patcher test through one installed table of function
 * pointers. Each wrapper fetches the table anew and tests its pointer, falling back when it is
 * null.
 */
#include "files/patcher_model.h"

#include <atomic>

namespace tessel::files {
namespace {

std::atomic<const PatcherModel *> installed{nullptr};

} // namespace

void installPatcherModel(const PatcherModel *functions) {
    static PatcherModel copy;
    if (!functions) {
        installed.store(nullptr, std::memory_order_release);
        return;
    }
    copy = *functions;
    // Release pairs with the acquire load in patcherModel: a reader that sees this pointer also
    // sees the fields copied before it.
    installed.store(&copy, std::memory_order_release);
}

const PatcherModel &patcherModel() {
    static const PatcherModel none{};
    const PatcherModel *m = installed.load(std::memory_order_acquire);
    return m ? *m : none;
}

t_max_err readDictionaryFile(const char *filename, t_pathid path, t_dictionary **d) {
    if (auto fn = patcherModel().readDictionary) return fn(filename, path, d);
    // Cleared so that a caller ignoring the error finds null, not a leftover pointer.
    if (d) *d = nullptr;
    return KERNEL_ERR_GENERIC;
}

t_max_err writeDictionaryFile(t_dictionary *d, const char *filename, t_pathid path) {
    auto fn = patcherModel().writeDictionary;
    return fn ? fn(d, filename, path) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err writeDictionaryFileUnlessHeld(t_dictionary *d, const char *filename, t_pathid path) {
    if (auto fn = patcherModel().writeDictionaryUnlessHeld) return fn(d, filename, path);
    return writeDictionaryFile(d, filename, path);
}

bool isPatcherObject(t_object *x) {
    auto fn = patcherModel().isPatcher;
    // Without a function the test stops at fn, and x is not examined.
    return fn && fn(x);
}

} // namespace tessel::files
