/*
 * Sets up what a lookup runs against: a container file written and held open, a folder on a path
 * list, and an event context whose object carries a volume number. The destructors let go of what
 * the constructors took, so a test controls the order of these by scope. The container's writer,
 * its opener and the path lists all name a folder by the id that pathTableAdd gives.
 */
#include "files/locatefile_support.h"

#include <cstddef>
#include <cstring>

#include "tessel/files/path_cache.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"

namespace tessel::test {

namespace {

struct FakePatcher {
    // Has to stay the first field, since the code casts between a t_object pointer and the whole
    // struct.
    t_object ob;
    t_atom_long vol;
};

t_class *fakePatcherClass() {
    static t_class *c = [] {
        t_class *k = class_new("locatefile_fake_patcher", nullptr, nullptr, int32_t(sizeof(FakePatcher)), nullptr, 0);
        class_addattr(k, attr_offset_new("vol", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FakePatcher, vol))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

bool writeContainer(const std::string &folder, const char *file, const std::vector<Member> &members) {
    t_xpcoll *x = nullptr;
    if (xpcoll_create(file, files::pathTableAdd(folder), &x) != 0) return false;
    bool ok = true;
    for (const Member &m : members) {
        t_handle h = sysmem_newhandle(m.bytes.size());
        if (!m.bytes.empty()) std::memcpy(*h, m.bytes.data(), m.bytes.size());
        t_fourcc type = 0;
        // Packs four characters with the first in the highest byte, so "JSON" gives 0x4A534F4E; a
        // type string needs at least four characters.
        for (int i = 0; i < 4; ++i) type = type << 8 | uint8_t(m.type[i]);
        ok = ok && xpcoll_addhandle(x, h, m.name.c_str(), type, 0, 0, m.flags, 0) != nullptr;
        sysmem_freehandle(h);
    }
    // Finishing stands before the test of ok, so the writer is closed off even after a member
    // could not be added.
    ok = xpcoll_finishwrite(x) == 0 && ok;
    object_free(x);
    return ok;
}

OpenContainer::OpenContainer(const TempFolder &folder, const char *file, const std::vector<Member> &members) {
    if (!writeContainer(folder.path().string(), file, members)) return;
    t_pathid path = files::pathTableAdd(folder.path().string());
    x_ = xpcoll_open(file, path, 0x74734063 /* ts@c */, 0, 0, nullptr);
    xpcoll_reference(x_);
}

OpenContainer::~OpenContainer() { xpcoll_dereference(x_); }

ListedFolder::ListedFolder(files::PathList list, const TempFolder &folder)
    : list_(list), id_(files::pathTableAdd(folder.path().string())) {
    if (list == files::PathList::Default) {
        previousDefault_ = path_getdefault();
        path_setdefault(id_, 0);
    } else {
        files::pathListAppend(list, id_);
    }
}

void catchUpPathCache() {
    t_pathcache_fast *cache = pathcache_fast_application();
    if (!cache) return;
    for (t_pathnode *n = *path_searchlist(); n; n = n->next) pathcache_addfolder(cache, n->id);
}

ListedFolder::~ListedFolder() {
    if (list_ != files::PathList::Default) {
        files::pathListRemove(list_, id_);
    } else if (previousDefault_) {
        path_setdefault(previousDefault_, 0);
    } else {
        path_freedefaultlist();
    }
}

LoadingFromContainer::LoadingFromContainer(int16_t vol) {
    auto *p = static_cast<FakePatcher *>(object_alloc(fakePatcherClass()));
    p->vol = vol;
    patcher_ = &p->ob;
    eventcontext_begin(10, 0, 0, patcher_);
}

LoadingFromContainer::~LoadingFromContainer() {
    // The context refers to the patcher, so it ends before the object is freed.
    eventcontext_end();
    object_free(patcher_);
}

} // namespace tessel::test
