// Finding entries of open containers by name: names compare as interned
// symbols after folding A-Z to a-z, hidden entries are invisible, and the
// first match in directory order wins.
#include <algorithm>
#include <cstring>
#include <vector>

#include "files/container_entries.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::files;

namespace tessel::files {

bool typeListed(t_fourcc type, const t_fourcc *types, int16_t count) {
    // A null list means no restriction as well, whatever the count says, so the loop never reads
    // through a null pointer.
    if (count <= 0 || !types) return true;
    for (int16_t i = 0; i < count; ++i)
        if (types[i] == type) return true;
    return false;
}

t_xpcentry *findVisible(t_xpcoll *x, t_symbol *lowercased, bool pluginsOnly) {
    constexpr t_fourcc kPlugin = fourcc("ts64");
    return findEntry(x, [&](t_xpcentry *e) {
        // Tested before anything else, so a hidden entry is not found even when it is flagged
        // main.
        if (e->flags & XPCENTRY_FLAG_HIDDEN) return false;
        if (!lowercased) return (e->flags & XPCENTRY_FLAG_MAIN) != 0;
        // Symbols are interned, so comparing pointers compares names. This works only if the
        // caller has folded the name: a symbol "Foo" never matches the entry "foo".
        return e->name == lowercased && (!pluginsOnly || e->type == kPlugin);
    });
}

} // namespace tessel::files

t_xpcentry *xpcoll_findentry(t_xpcoll *x, t_symbol *name) {
    // A null name is passed on as null and so asks for the main entry.
    return xpcoll_findentry_sym(x, name ? lowercaseName(name->s_name) : nullptr);
}

t_xpcentry *xpcoll_findentry_sym(t_xpcoll *x, t_symbol *lowercased) { return findVisible(x, lowercased, false); }

t_xpcentry *xpcoll_finddll(t_xpcoll *x, t_symbol *name) {
    return findVisible(x, name ? lowercaseName(name->s_name) : nullptr, true);
}

t_xpcoll *xpcoll_findcollective(t_symbol *name) {
    t_symbol *key = name ? lowercaseName(name->s_name, true) : nullptr;
    // Walks a copy of the list, so the list lock is not held while entries are searched.
    // Containers are tried in the order they were opened.
    for (t_xpcoll *x : openContainers()) {
        // A container being written has no volume yet: nothing in it can be
        // reached through a path identifier.
        if ((x->flags & kCollFlagNotFound) || x->vol <= 0) continue;
        if (findVisible(x, key, false)) return x;
    }
    return nullptr;
}

int16_t xpcoll_entryinfo(const char *name, int16_t vol, t_fourcc *types, int16_t count, t_fourcc *type) {
    t_xpcoll *x = xpcoll_findbyvol(vol);
    if (!x || !name) return -1;
    t_xpcentry *e = xpcoll_findentry(x, gensym(name));
    if (!e || !typeListed(e->type, types, count)) return -1;
    if (type) *type = e->type;
    return 0;
}

int16_t xpcoll_findentry_typed(const char *name, int16_t vol, int16_t *outvol, t_fourcc *type, t_fourcc *types,
                               int16_t count, int16_t *lowpriority) {
    if (!name) return -1;
    t_symbol *s = gensym(name);
    // Volume 0 searches the open containers; a negative volume finds nothing, as xpcoll_findbyvol
    // refuses it.
    t_xpcoll *x = vol ? xpcoll_findbyvol(vol) : xpcoll_findcollective(s);
    if (!x || x->vol <= 0) return -1;
    t_xpcentry *e = xpcoll_findentry(x, s);
    // The type is tested only on the first entry of that name; a later one of the same name is not
    // tried.
    if (!e || !typeListed(e->type, types, count)) return -1;
    if (outvol) *outvol = x->vol;
    if (type) *type = e->type;
    if (lowpriority) *lowpriority = (e->flags & XPCENTRY_FLAG_LOWPRIORITY) ? 1 : 0;
    return 0;
}

// The text is compared as given against folded names, so pass it in lower case. The caller owns
// the returned block, which comes from sysmem_newptr.
void xpcoll_findentries_containing(t_xpcoll *x, t_symbol *text, t_xpcentry ***entries, int32_t *count) {
    if (entries) *entries = nullptr;
    if (count) *count = 0;
    if (!x || !text || !entries || !count) return;
    std::vector<t_xpcentry *> found;
    const char *needle = text->s_name;
    bool complete = true;
    forEachEntry(x, [&](t_xpcentry *e) {
        if (!std::strstr(e->name->s_name, needle)) return false;
        // Keeps a failed allocation from throwing through forEachEntry; the walk stops instead.
        try {
            found.push_back(e);
        } catch (...) {
            complete = false;
        }
        return !complete;
    });
    // All or nothing: after a failed push the matches gathered so far are dropped, and the outputs
    // keep the null and 0 set at the top.
    if (!complete || found.empty()) return;
    auto *block = reinterpret_cast<t_xpcentry **>(sysmem_newptr(sizeof(t_xpcentry *) * found.size()));
    if (!block) return;
    std::copy(found.begin(), found.end(), block);
    *entries = block;
    *count = int32_t(found.size());
}
