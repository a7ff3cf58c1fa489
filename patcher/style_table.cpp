// The tables styles live in: each patcher's local table (in its obex under
// "__styletab__", keyed "%p|||%s" by the patcher and the style name), and
// the global library, factory and vestibule tables keyed by name. Finding a
// style by name, listing names, adding a style read from a dictionary (an
// equal one of the same name adds nothing; a different one takes the first
// free "name-N" and the patcher's boxes follow it through the rename
// table), equality, unique names and renaming inside a table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "graphics/style_value_lock.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "patcher/style.h"
#include "patcher/style_kept.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/object/dictionary.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

using tessel::graphics::StyleValueGuard;
using tessel::kernel::interned;

namespace tessel::patcher {

namespace {

constexpr long kTableSlots = 59;
// What separates the patcher's address from the style name in a local key.
constexpr const char *kLocalKeySeparator = "|||";

t_hashtab *libraryTable = nullptr, *factoryTable = nullptr, *vestibuleTable = nullptr;

// The rename table: per patcher, old style name -> new name; main thread.
std::map<t_object *, std::map<t_symbol *, t_symbol *>> &renames() {
    static auto *table = new std::map<t_object *, std::map<t_symbol *, t_symbol *>>;
    return *table;
}

// Counts the names style_makeuniquename hands out, for the whole run.
long uniqueCounter = 1;

t_hashtab *globalTable(t_hashtab **slot) {
    if (!*slot) *slot = hashtab_new(kTableSlots);
    return *slot;
}

t_hashtab *localTable(t_object *patcher) {
    t_hashtab *table = nullptr;
    if (!patcher || object_obex_lookup(patcher, interned<"__styletab__">(), &table) != KERNEL_ERR_NONE) return nullptr;
    return table;
}

t_hashtab *localTableMade(t_object *patcher) {
    if (t_hashtab *table = localTable(patcher)) return table;
    t_hashtab *table = hashtab_new(kTableSlots);
    if (table && object_obex_store(patcher, interned<"__styletab__">(), table) != KERNEL_ERR_NONE) {
        object_free(table);
        return nullptr;
    }
    return table;
}

t_style *probe(t_hashtab *table, t_symbol *key) {
    t_object *found = nullptr;
    if (!table || !key || hashtab_lookup(table, key, &found) != KERNEL_ERR_NONE) return nullptr;
    return isStyle(found) ? reinterpret_cast<t_style *>(found) : nullptr;
}

// The key of a local style: formatted once per patcher address and name on
// each thread, since a name's key never changes and symbols live for the
// run.
constexpr uint64_t kLocalKeysNeverChange = 1;

t_symbol *localKey(t_object *patcher, t_symbol *name) {
    StyleKept::Slot *slot = StyleKept::slotFor(patcher, name);
    const StyleQuestion q{patcher, name, StyleQuestionKind::LocalKey};
    if (slot && slot->answers(q, kLocalKeysNeverChange)) return slot->answer.symbol;
    char text[1024];
    std::snprintf(text, sizeof text, "%p%s%s", static_cast<void *>(patcher), kLocalKeySeparator, name->s_name);
    t_symbol *key = gensym(text);
    if (slot) {
        StyleAnswer answer{};
        answer.symbol = key;
        slot->keep(q, answer, kLocalKeysNeverChange);
    }
    return key;
}

bool lessByName(t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; }

// Stores under the key, replacing (and freeing) what the key held.
void storeUnderLock(t_hashtab *table, t_symbol *key, t_style *s) {
    StyleValueGuard hold;
    // Stored again under its own key: the table would free it in its place.
    if (probe(table, key) == s) return;
    if (hashtab_store(table, key, &s->ob) != KERNEL_ERR_NONE) object_free(s);
    styleChanged();
}

} // namespace

t_hashtab *style_librarytable() { return globalTable(&libraryTable); }
t_hashtab *style_factorytable() { return globalTable(&factoryTable); }
t_hashtab *style_vestibuletable() { return globalTable(&vestibuleTable); }

t_object *style_contextpatcher(t_object *context) {
    if (!context) return nullptr;
    t_symbol *cls = object_classname(context);
    if (cls == interned<"jpatcher">()) return context;
    if (isStyle(context)) return reinterpret_cast<t_style *>(context)->patcher;
    return jbox_get_patcher(context);
}

t_symbol *style_tablekey(t_object *context, t_symbol *name) {
    if (!name) return nullptr;
    t_object *patcher = style_contextpatcher(context);
    return patcher ? localKey(patcher, name) : name;
}

t_style *style_findbyname(t_object *context, t_symbol *name) {
    if (!name || !*name->s_name) return nullptr;
    StyleValueGuard hold;
    t_object *patcher = style_contextpatcher(context);
    t_style *found = patcher ? probe(localTable(patcher), localKey(patcher, name)) : probe(libraryTable, name);
    if (!found) found = probe(factoryTable, name);
    if (!found) found = probe(vestibuleTable, name);
    return found;
}

std::vector<t_symbol *> style_getstylenames(t_object *context) {
    std::vector<t_symbol *> names;
    StyleValueGuard hold;
    t_object *patcher = style_contextpatcher(context);
    t_hashtab *table = patcher ? localTable(patcher) : libraryTable;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    if (!table || hashtab_getkeys(table, &n, &keys) != KERNEL_ERR_NONE) return names;
    for (int32_t i = 0; i < n; ++i) {
        const char *cut = std::strstr(keys[i]->s_name, kLocalKeySeparator);
        if (patcher) {
            if (!cut) continue;
            void *address = nullptr;
            if (std::sscanf(std::string(keys[i]->s_name, cut).c_str(), "%p", &address) != 1 || address != patcher)
                continue;
        } else if (cut) {
            continue;
        }
        if (t_style *s = probe(table, keys[i]); s && s->name) names.push_back(s->name);
    }
    sysmem_freeptr(keys);
    std::sort(names.begin(), names.end(), lessByName);
    return names;
}

std::vector<t_symbol *> style_sortedkeys(t_hashtab *table) {
    std::vector<t_symbol *> names;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    StyleValueGuard hold;
    if (!table || hashtab_getkeys(table, &n, &keys) != KERNEL_ERR_NONE) return names;
    names.assign(keys, keys + n);
    sysmem_freeptr(keys);
    std::sort(names.begin(), names.end(), lessByName);
    return names;
}

void style_storeintable(t_object *patcher, t_symbol *name, t_style *s) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!s || !name) return;
    if (!patcher) {
        storeUnderLock(style_librarytable(), name, s);
        return;
    }
    t_hashtab *table = localTableMade(patcher);
    if (!table) {
        object_free(s);
        return;
    }
    storeUnderLock(table, localKey(patcher, name), s);
}

void style_storeinglobal(t_hashtab *table, t_symbol *name, t_style *s) {
    if (!s) return;
    if (!table || !name) {
        object_free(s);
        return;
    }
    storeUnderLock(table, name, s);
}

void style_addtotable(t_object *patcher, t_dictionary *d, long *renamed) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_style *s = style_fromdictionary(d);
    if (!s) return;
    t_style *existing = style_findbyname(patcher, s->name);
    if (existing && existing->name == s->name) {
        if (style_equals(s, existing)) {
            object_free(s);
            return;
        }
        t_symbol *newname = style_uniquecopyname(patcher, s->name);
        s->name = newname;
        if (renamed) *renamed = 1;
        style_recordrename(patcher, existing->name, newname);
    }
    // A local style finds its parents among its patcher's styles, as it did
    // when it was made there: without its patcher a style based on another
    // local style would lose that style's values once the patcher is read
    // again.
    s->patcher = patcher;
    style_storeintable(patcher, s->name, s);
}

long style_isfactorystyle(t_symbol *name) {
    StyleValueGuard hold;
    return probe(factoryTable, name) || probe(vestibuleTable, name) ? 1 : 0;
}

long style_isbasedon(t_object *context, t_symbol *name, t_symbol *ancestor) {
    StyleValueGuard hold;
    // A chain of parents that leads back to a style already seen ends there.
    std::vector<t_style *> seen;
    t_symbol *current = name;
    while (current && *current->s_name) {
        t_style *s = style_findbyname(context, current);
        if (!s || std::find(seen.begin(), seen.end(), s) != seen.end()) return 0;
        seen.push_back(s);
        t_symbol *parent = s->parentstyle;
        if (parent == ancestor) return 1;
        current = parent;
    }
    return 0;
}

long style_colorsequal(const t_atom *a, const t_atom *b) {
    if (!a || !b) return 0;
    // Half away from zero, then truncated: 0.5 and 0.501 both give 128.
    auto level = [](double v) {
        const double x = v * 255.0;
        return long(x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5));
    };
    for (int i = 0; i < 4; ++i)
        if (level(atom_getfloat(a + i)) != level(atom_getfloat(b + i))) return 0;
    return 1;
}

long style_equals(t_style *a, t_style *b) {
    if (!a || !b) return 0;
    if ((a->multi != 0) != (b->multi != 0)) return 0;
    StyleValueGuard hold;
    auto sortedKeys = [](t_dictionary *d) {
        std::vector<t_symbol *> keys;
        t_atom_long n = 0;
        t_symbol **k = nullptr;
        if (d && dictionary_getkeys_ordered(d, &n, &k) == KERNEL_ERR_NONE) {
            keys.assign(k, k + n);
            dictionary_freekeys(d, n, k);
        }
        std::sort(keys.begin(), keys.end(), lessByName);
        return keys;
    };
    const std::vector<t_symbol *> attrsA = sortedKeys(a->values), attrsB = sortedKeys(b->values);
    if (attrsA != attrsB) return 0;
    for (t_symbol *attr : attrsA) {
        t_object *va = nullptr, *vb = nullptr;
        dictionary_getdictionary(a->values, attr, &va);
        dictionary_getdictionary(b->values, attr, &vb);
        const std::vector<t_symbol *> keysA = sortedKeys(reinterpret_cast<t_dictionary *>(va)),
                                      keysB = sortedKeys(reinterpret_cast<t_dictionary *>(vb));
        if (keysA.size() != keysB.size()) return 0;
        for (size_t j = 0; j < keysA.size(); ++j) {
            t_atom bufA[4], bufB[4];
            t_atom_long na = 4, nb = 4;
            t_atom *pa = bufA, *pb = bufB;
            const bool hasA = style_getvalue(a, attr, attr, keysA[j], &na, &pa, nullptr) == KERNEL_ERR_NONE;
            const bool hasB = style_getvalue(b, attr, attr, keysB[j], &nb, &pb, nullptr) == KERNEL_ERR_NONE;
            if (hasA != hasB || na != nb) return 0;
            if (!hasA || na == 0) continue;
            if (na == 4 ? !style_colorsequal(pa, pb) : !atom_equals(pa, pb)) return 0;
        }
    }
    return 1;
}

t_symbol *style_uniquecopyname(t_object *context, t_symbol *name) {
    if (!name) return nullptr;
    StyleValueGuard hold;
    t_object *patcher = style_contextpatcher(context);
    t_hashtab *table = patcher ? localTable(patcher) : libraryTable;
    char text[1024];
    for (long n = 1;; ++n) {
        std::snprintf(text, sizeof text, "%s-%ld", name->s_name, n);
        t_symbol *candidate = gensym(text);
        if (!probe(table, patcher ? localKey(patcher, candidate) : candidate)) return candidate;
    }
}

t_symbol *style_makeuniquename(t_object *context, long multi) {
    const char *prefix = multi ? "multi" : context ? object_classname(context)->s_name : "";
    const std::vector<t_symbol *> local = style_getstylenames(context);
    const std::vector<t_symbol *> factory = style_sortedkeys(factoryTable);
    char text[1024];
    auto candidate = [&] {
        std::snprintf(text, sizeof text, "%s%.3ld", prefix, uniqueCounter);
        return gensym(text);
    };
    t_symbol *name = candidate();
    while (std::find(local.begin(), local.end(), name) != local.end()) {
        ++uniqueCounter;
        name = candidate();
    }
    while (std::find(factory.begin(), factory.end(), name) != factory.end()) {
        ++uniqueCounter;
        name = candidate();
    }
    return name;
}

void style_renameintable(t_style *s, t_object *patcher, t_symbol *oldname, t_symbol *newname) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!s || !oldname || !newname) return;
    StyleValueGuard hold;
    t_hashtab *table = patcher ? localTable(patcher) : nullptr;
    const bool local = table != nullptr;
    if (!table) table = style_librarytable();
    if (!table) return;
    hashtab_chuckkey(table, local ? localKey(patcher, oldname) : oldname);
    s->name = newname;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(table, &n, &keys) == KERNEL_ERR_NONE) {
        for (int32_t i = 0; i < n; ++i)
            if (t_style *other = probe(table, keys[i]); other && other->patcher == patcher && other->parentstyle == oldname)
                other->parentstyle = newname;
        sysmem_freeptr(keys);
    }
    if (hashtab_store(table, local ? localKey(patcher, newname) : newname, &s->ob) != KERNEL_ERR_NONE) object_free(s);
    styleChanged();
}

void style_recordrename(t_object *patcher, t_symbol *oldname, t_symbol *newname) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!oldname || !newname) return;
    renames()[patcher][oldname] = newname;
}

t_symbol *style_renamedname(t_object *patcher, t_symbol *oldname) {
    auto it = renames().find(patcher);
    if (it == renames().end()) return nullptr;
    auto r = it->second.find(oldname);
    return r == it->second.end() ? nullptr : r->second;
}

void style_forgetrenames(t_object *patcher) { renames().erase(patcher); }

void style_freelocaltable(t_object *patcher) {
    TESSEL_ASSERT_MAIN_THREAD();
    style_forgetrenames(patcher);
    t_hashtab *table = localTable(patcher);
    if (!table) return;
    // Taken out first, then freed with its styles while no lookup walks it.
    StyleValueGuard hold;
    object_obex_chuck(patcher, interned<"__styletab__">());
    object_free(table);
    styleChanged();
}

} // namespace tessel::patcher
