// Binding of the optional video library: the object bound to "weft" must
// answer all twelve entry selectors before any of them is used. A failed
// attempt is repeated on the next call; a made binding is kept.
#include "object/video_library.h"

#include <atomic>
#include <mutex>

#include "object/liveness.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"

namespace tessel::object {

const char *const kVideoLibraryEntries[12] = {
    "exp_wft_object_method",
    "exp_wft_object_getmethod",
    "exp_wft_object_findregistered",
    "exp_tessel_wft_obex_wftob_get",
    "exp_tessel_wft_method_is_attr",
    "exp_tessel_wft_method_is_undocumented",
    "exp_tessel_wft_method_is_groupreference",
    "exp_tessel_wft_obex_attrlist_get",
    "exp_wft_mop_ioproc_tosym",
    "exp_tessel_wft_classex_get",
    "exp_tessel_defer_method",
    "exp_tessel_wft_usurp_method",
};

namespace {

std::mutex bindLock;
method entries[12];
// Release after the entries are filled; acquire before they are read.
std::atomic<bool> bound{false};

} // namespace

int weft_bind() {
    if (bound.load(std::memory_order_acquire)) return 1;
    std::lock_guard<std::mutex> g(bindLock);
    if (bound.load(std::memory_order_relaxed)) return 1;
    auto *lib = static_cast<t_object *>(gensym("weft")->s_thing);
    if (!isLiveObject(lib)) return 0;
    method found[12];
    for (int i = 0; i < 12; ++i) {
        found[i] = zgetfn(lib, gensym(kVideoLibraryEntries[i]));
        if (!found[i] || found[i] == reinterpret_cast<method>(nullfn)) return 0;
    }
    for (int i = 0; i < 12; ++i) entries[i] = found[i];
    bound.store(true, std::memory_order_release);
    return 1;
}

VideoObjectMethod videoLibraryObjectMethod() {
    return weft_bind() ? reinterpret_cast<VideoObjectMethod>(entries[0]) : nullptr;
}

VideoObjectGetMethod videoLibraryObjectGetMethod() {
    return weft_bind() ? reinterpret_cast<VideoObjectGetMethod>(entries[1]) : nullptr;
}

VideoFindRegistered videoLibraryFindRegistered() {
    return weft_bind() ? reinterpret_cast<VideoFindRegistered>(entries[2]) : nullptr;
}

VideoBoxedObject videoLibraryBoxedObject() {
    return weft_bind() ? reinterpret_cast<VideoBoxedObject>(entries[3]) : nullptr;
}

} // namespace tessel::object
