// Class records, their message lists, registration into the class
// namespaces, lookup by name (with on-demand loading of plug-in files),
// aliases and copies, and typed wrappers.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "kernel/char_class.h"
#include "kernel/diagnostics.h"
#include "kernel/dispatch.h"
#include "kernel/hashtab.h"
#include "kernel/kept_answers.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/static_symbols.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "object/class_build.h"
#include "object/class_record.h"
#include "object/class_tables.h"
#include "object/liveness.h"
#include "object/method_object.h"
#include "object/obex.h"
#include "object/object_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"

using tessel::kernel::postBug;
using tessel::kernel::postMessage;
using tessel::kernel::interned;

using namespace tessel::object;

namespace tessel::object::detail {
t_messlist staticFree = {nullptr, reinterpret_cast<method>(object_free), {ATOMTYPE_CANT}};
t_messlist staticNonMethod = {nullptr, reinterpret_cast<method>(method_false), {ATOMTYPE_CANT}};
} // namespace tessel::object::detail

namespace {

using tessel::object::detail::staticFree;
using tessel::object::detail::staticNonMethod;

tessel::object::ClassFileLoader classFileLoader = nullptr;

// The plug-in file suffix (file type 'ts64'): "name" and "name.tse64" find
// the same class.
constexpr const char kPluginSuffix[] = ".tse64";

t_symbol *resolveNamespace(t_symbol *ns) { return ns ? ns : interned<"nobox">(); }


// The folder of the plug-in being loaded, 0 when none is.
t_pathid pendingPath() {
    t_classbuild *r = pendingClass();
    return r ? r->path : 0;
}

t_max_err namespaceInsert(t_symbol *ns, t_class *c) {
    if (tessel::kernel::diagnosticsOn()) {
        postMessage("registering class %s in %s", c->name->s_name, ns->s_name);
        if (c->attributes) hashtab_print(c->attributes);
    }
    if (!namespaceEnsure(ns)) return KERNEL_ERR_OUT_OF_MEM;
    t_max_err err = namespaceStore(ns, c->name, c);
    if (err != KERNEL_ERR_NONE) return err;
    if (!(c->flags & CLASS_FLAG_ALIAS)) {
        t_symbol *sNamespace = gensym("namespace");
        void *old = nullptr;
        if (classExtraFind(c, sNamespace, &old)) {
            auto *was = static_cast<t_symbol *>(old);
            postMessage("warning duplicate class registration for %s (was %s, registering %s)", c->name->s_name,
                        was ? was->s_name : "", ns->s_name);
            classExtraRemove(c, sNamespace, true);
        }
        classExtraStore(c, sNamespace, ns, COLLFLAG_DATA);
        if (t_pathid path = pendingPath()) class_setpath(c, path);
    }
    return KERNEL_ERR_NONE;
}

// The first attribute (in key order) whose "style" ends in "file" names
// the file a box of the class stands for.
void storeFileAttribute(t_class *c) {
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(c->attributes, &n, &keys);
    t_symbol *sStyle = gensym("style");
    for (int32_t i = 0; i < n; ++i) {
        t_object *attr = class_attr_get(c, keys[i]);
        if (!attr || !object_attr_get(attr, sStyle)) continue;
        t_symbol *style = object_attr_getsym(attr, sStyle);
        const char *text = style ? style->s_name : "";
        const char *found = std::strstr(text, "file");
        if (found && found[4] == 0) {
            classExtraStore(c, gensym("file"), keys[i], COLLFLAG_DATA);
            break;
        }
    }
    sysmem_freeptr(keys);
}

// A box class registered while a plug-in loads belongs to that plug-in's
// file and folder.
void registerBox(t_class *c) {
    t_classbuild *r = pendingClass();
    if (!r || !r->image.file_name) return;
    t_symbol *bare = withoutPluginSuffix(r->image.file_name);
    c->file_name = bare ? bare : r->image.file_name;
    class_setpath(c, r->path);
}

// "sendbox": the remaining atoms go to the object's box as the message
// named by the first atom.
t_max_err classSendbox(t_object *x, t_symbol *, int16_t argc, t_atom *argv) {
    void *box = nullptr;
    object_obex_lookup(x, gensym("#B"), &box);
    if (!box || argc < 1 || !argv || argv[0].a_type != ATOMTYPE_SYM || !argv[0].a_w.w_sym ||
        !argv[0].a_w.w_sym->s_name[0])
        return KERNEL_ERR_GENERIC;
    return object_method_typed(box, argv[0].a_w.w_sym, argc - 1, argv + 1, nullptr);
}

// Entries that were not declared through class_addmethod ("classname")
// get their method objects here, so that a lookup through the method table
// finds every entry of the list.
void completeMethodTable(t_class *c, t_hashtab *methods) {
    for (t_messlist *e = c->messages + 1; e->m_sym; ++e) {
        t_object *mo = nullptr;
        if (hashtab_lookup(methods, e->m_sym, &mo) == KERNEL_ERR_NONE && mo) continue;
        if (t_object *made = methodObjectFromEntry(*e); made && hashtab_store(methods, e->m_sym, made) != KERNEL_ERR_NONE)
            freeobject(made);
    }
}

t_class *copyRecord(t_class *src) {
    auto *c = reinterpret_cast<t_class *>(sysmem_newptr(sizeof(t_class)));
    if (c) std::memcpy(c, src, sizeof(t_class));
    return c;
}

} // namespace

namespace tessel::object {

bool collectTypes(va_list ap, int8_t (&types)[8], int max) {
    std::memset(types, 0, sizeof types);
    for (int i = 0;; ++i) {
        int code = va_arg(ap, int);
        if (code == 0) return false;
        if (i == max) return true;
        types[i] = int8_t(code);
    }
}

t_symbol *withoutPluginSuffix(t_symbol *name) {
    if (!name) return nullptr;
    size_t n = std::strlen(name->s_name), k = sizeof kPluginSuffix - 1;
    if (n <= k || !tessel::kernel::equalsIgnoringCase(name->s_name + n - k, kPluginSuffix)) return nullptr;
    char stackBuf[256];
    char *buf = n - k < sizeof stackBuf ? stackBuf : sysmem_newptr(n - k + 1);
    if (!buf) return nullptr;
    std::memcpy(buf, name->s_name, n - k);
    buf[n - k] = 0;
    t_symbol *s = gensym(buf);
    if (buf != stackBuf) sysmem_freeptr(buf);
    return s;
}

t_max_err classNamespaceInsert(t_symbol *ns, t_class *c) { return namespaceInsert(resolveNamespace(ns), c); }

method classSendboxMethod() { return reinterpret_cast<method>(classSendbox); }

void staticEntriesInit() {
    staticFree.m_sym = gensym("free");
    staticNonMethod.m_sym = gensym("nonmethod");
}

void setClassFileLoader(ClassFileLoader loader) { classFileLoader = loader; }

void *classExtraLookup(t_class *c, t_symbol *key) {
    void *v = nullptr;
    return classExtraFind(c, key, &v) ? v : nullptr;
}

t_messlist *classMethodObjectEntry(t_class *c, t_symbol *s) {
    if (!c || !c->method_table) return nullptr;
    t_object *mo = nullptr;
    if (hashtab_lookup(c->method_table, s, &mo) != KERNEL_ERR_NONE || !isLiveObject(mo)) return nullptr;
    return &reinterpret_cast<MethodObject *>(mo)->entry;
}

t_messlist *objectOwnMethodEntry(t_object *x, t_symbol *s) {
    // The object's own method objects come first; without one, the class's.
    if (t_messlist *m = objectOwnMethodEntryFromObex(x, s)) return m;
    return class_messlist_lookup(classOf(x), s);
}

} // namespace tessel::object

t_class *class_new(const char *name, method mnew, method mfree, int32_t size, method mmenu, int32_t type, ...) {
    auto *c = reinterpret_cast<t_class *>(sysmem_newptrclear(sizeof(t_class)));
    if (!c) return nullptr;
    c->name = gensym(name ? name : "");
    c->free_method = mfree;
    c->instance_size = size;
    c->menu_method = mmenu;
    c->file_name = c->name;

    c->constructor = reinterpret_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
    if (!c->constructor) {
        sysmem_freeptr(c);
        return nullptr;
    }
    c->constructor->m_sym = c->name;
    c->constructor->m_fun = mnew;
    va_list ap;
    va_start(ap, type);
    int code = type;
    // At most six codes; a code that takes the rest of the atoms ends the list.
    for (int i = 0; i < 6 && code != 0; ++i) {
        c->constructor->m_type[i] = int8_t(code);
        if (code == ATOMTYPE_GIMME || code == ATOMTYPE_CANT || code == ATOMTYPE_GIMMEBACK) break;
        if (i < 5) code = va_arg(ap, int);
    }
    va_end(ap);

    c->messages = reinterpret_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist) * 3));
    if (!c->messages) {
        postBug("class_new: could not allocate messlist handle");
        sysmem_freeptr(c->constructor);
        sysmem_freeptr(c);
        return nullptr;
    }
    c->messages[0].m_sym = reinterpret_cast<t_symbol *>(c);
    std::memcpy(c->messages[0].m_type, &kObexMarker, sizeof kObexMarker);
    c->messages[1].m_sym = gensym("classname");
    c->messages[1].m_fun = reinterpret_cast<method>(object_classname);
    c->messages[1].m_type[0] = ATOMTYPE_CANT;
    c->message_count = 3;
    return c;
}

namespace {

// Lists a class outgrew. Instances and alias copies point into the list
// they were made with (an instance finds its class through the entry
// before its message pointer), so an outgrown list stays until the class
// is freed. Lists grow by doubling, so a class keeps few of them.
std::mutex outgrownLock;
// Never destroyed: classes live until the process ends, and their lists
// with them.
auto &outgrownLists = *new std::unordered_map<t_class *, std::vector<t_messlist *>>;

// Makes room in the class's list for one more entry.
bool roomForOneMore(t_class *c) {
    uint64_t capacity = sysmem_ptrsize(c->messages) / sizeof(t_messlist);
    if (uint64_t(c->message_count) + 1 <= capacity) return true;
    uint64_t wanted = std::max<uint64_t>(capacity * 2, uint64_t(c->message_count) + 1);
    auto *grown = reinterpret_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist) * wanted));
    if (!grown) return false;
    std::memcpy(grown, c->messages, sizeof(t_messlist) * uint64_t(c->message_count));
    {
        std::lock_guard<std::mutex> g(outgrownLock);
        outgrownLists[c].push_back(c->messages);
    }
    c->messages = grown;
    return true;
}

void freeOutgrownLists(t_class *c) {
    std::vector<t_messlist *> lists;
    {
        std::lock_guard<std::mutex> g(outgrownLock);
        auto it = outgrownLists.find(c);
        if (it == outgrownLists.end()) return;
        lists = std::move(it->second);
        outgrownLists.erase(it);
    }
    for (t_messlist *l : lists) sysmem_freeptr(l);
}

} // namespace

t_max_err class_addmethod(t_class *c, method m, const char *name, ...) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    t_symbol *sel = gensym(name ? name : "");
    int8_t types[8];
    va_list ap;
    va_start(ap, name);
    bool tooMany = collectTypes(ap, types, 7);
    va_end(ap);
    if (tooMany) postBug("class_addmethod: too many args!");

    t_messlist entry{sel, m, {}};
    std::memcpy(entry.m_type, types, sizeof types);
    t_object *previous = nullptr;
    auto *methods = static_cast<t_hashtab *>(classExtraLookup(c, interned<"methods">()));
    // Whether the table holds the selector at all (a live method object or not).
    bool held = false;
    if (methods) {
        held = hashtab_lookup(methods, sel, &previous) == KERNEL_ERR_NONE;
        if (!held || !isLiveObject(previous)) previous = nullptr;
    }

    if (!(c->flags & CLASS_FLAG_METHODOBJECTS_ONLY)) {
        // A second method with the same selector replaces the entry in place.
        t_messlist *same = nullptr;
        for (t_messlist *e = c->messages + 1; e->m_sym; ++e)
            if (e->m_sym == sel) {
                same = e;
                break;
            }
        if (same) {
            *same = entry;
        } else {
            if (!roomForOneMore(c)) return KERNEL_ERR_OUT_OF_MEM;
            c->messages[c->message_count - 1] = entry; // the old terminator
            c->messages[c->message_count] = t_messlist{};
            ++c->message_count;
        }
    }

    // Classes declared before the method-object class exists (the
    // collections) keep their messages in the list only.
    t_object *mo = methodObjectFromEntry(entry);
    if (!mo) return KERNEL_ERR_NONE;
    if (auto *sticky = static_cast<t_hashtab *>(classExtraLookup(c, interned<"sticky_method">())))
        object_attrhash_apply(mo, sticky);
    if (previous && c->superclass) {
        if (t_hashtab *inherited = methodObjectAttributes(previous)) object_attrhash_apply(mo, inherited);
        t_atom one;
        atom_setlong(&one, 1);
        if (t_object *overridden = attribute_new_atoms("overridden", interned<"long">(), 0, 1, &one);
            overridden && object_addattr(mo, overridden) != KERNEL_ERR_NONE)
            freeobject(overridden);
    }
    // Replaces (and frees) the previous method object of the selector; a
    // selector the table does not hold needs no search of its slot.
    t_max_err stored = methods && !held ? tessel::kernel::hashtabStoreNew(methods, sel, mo, 0)
                                        : class_sticky(c, interned<"methods">(), sel, mo);
    if (stored != KERNEL_ERR_NONE) freeobject(mo);
    return KERNEL_ERR_NONE;
}

t_max_err class_addattr(t_class *c, t_object *attr) {
    if (!c || !attr) return KERNEL_ERR_INVALID_PTR;
    auto *name = static_cast<t_symbol *>(object_method_imp(attr, interned<"getname">(), nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!name) return KERNEL_ERR_INVALID_PTR;
    if (!c->attributes) {
        c->attributes = hashtab_new(0);
        if (!c->attributes) return KERNEL_ERR_GENERIC;
    }
    // Attributes of attributes the class asks every new attribute to carry.
    if (auto *sticky = static_cast<t_hashtab *>(classExtraLookup(c, interned<"sticky_attr">())))
        object_attrhash_apply(attr, sticky);
    // Moved once the attribute is in the table, so that a lookup kept
    // before it (see class_attr_get) is not taken for one made after it.
    const t_max_err stored = hashtab_store(c->attributes, name, attr);
    tessel::object::attributeStateChanged();
    return stored;
}

namespace {

// A class attribute lookup kept (see class_attr_get), by the class's table.
struct ClassAttributeQuestion {
    t_hashtab *table;
    t_symbol *name;
    bool operator==(const ClassAttributeQuestion &) const = default;
};
using KeptLookups = tessel::kernel::KeptAnswers<ClassAttributeQuestion, t_object *>;

} // namespace

t_object *class_attr_get(t_class *c, t_symbol *name) {
    if (!c || !c->attributes || !name) return nullptr;
    // A save asks each box's class about the same few dozen names, 90,000
    // times for 5,000 boxes: the answers (none included) are kept per thread
    // while the attribute state counter stays put, which class_addattr moves
    // after each store. Read first, so an answer is kept under the counter
    // it was looked up under or an earlier one.
    t_object *a = nullptr;
    KeptLookups::Slot *k = KeptLookups::slotFor(c->attributes, name);
    if (!k) return hashtab_lookup(c->attributes, name, &a) == KERNEL_ERR_NONE ? a : nullptr;
    const uint64_t generation = tessel::object::attributeStateGeneration();
    const ClassAttributeQuestion question{c->attributes, name};
    if (k->answers(question, generation)) return k->answer;
    if (hashtab_lookup(c->attributes, name, &a) != KERNEL_ERR_NONE) a = nullptr;
    k->keep(question, a, generation);
    return a;
}

t_max_err class_register(t_symbol *ns, t_class *c) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    if (!objectSystemReady() || !classNamespacesReady()) return KERNEL_ERR_GENERIC;
    ns = resolveNamespace(ns);
    t_symbol *sBox = interned<"box">();
    if (ns == sBox) {
        method mf = reinterpret_cast<method>(method_false);
        if (class_method(c, interned<"getvalueof">()) != mf && class_method(c, interned<"setvalueof">()) != mf &&
            !class_attr_get(c, interned<"parameter_enable">())) {
            if (auto init = objectServices().classParameterInit) init(c);
            c->flags |= CLASS_FLAG_PARAMETER;
        }
        // A constructor declared through the older interface lends its
        // argument types to the class.
        t_messlist *older = class_messlist_lookup(tessel::kernel::objectMakerClass(), c->name);
        if (older && c->constructor) {
            std::memset(c->constructor->m_type, 0, sizeof c->constructor->m_type);
            for (int i = 0; i < 6 && older->m_type[i]; ++i) c->constructor->m_type[i] = older->m_type[i];
        }
    }
    // Every attribute's default goes into the class prototype.
    if (c->attributes) class_buildprototype(c);
    if (c->attributes && ns == sBox) storeFileAttribute(c);
    // Registered, the class's own tables are only read: their slot lists
    // take no lock from here on.
    if (c->attributes) hashtab_readonly(c->attributes, 1);
    if (c->extras) {
        classExtrasReadonly(c);
        if (auto *methods = static_cast<t_hashtab *>(classExtraLookup(c, interned<"methods">()))) {
            completeMethodTable(c, methods);
            hashtab_readonly(methods, 1);
            c->method_table = methods;
        }
    }
    if (ns == sBox) {
        c->flags |= CLASS_FLAG_BOX;
        // An alias copy shares its source's message list: growing it here
        // would move the list under the source, so a copy only gets
        // "sendbox" when the shared list already has room for it in place.
        if (!(c->flags & CLASS_FLAG_ALIAS) || class_messlist_lookup(c, interned<"sendbox">()))
            class_addmethod(c, reinterpret_cast<method>(classSendbox), "sendbox", ATOMTYPE_GIMME, 0);
        registerBox(c);
    }
    return namespaceInsert(ns, c);
}

t_max_err class_addtypedwrapper(t_class *c, method m, const char *name, ...) {
    if (!c || !name) return KERNEL_ERR_INVALID_PTR;
    t_symbol *key = gensym("typedwrapper");
    t_hashtab *table = classExtraTable(c, key);
    if (!table) return KERNEL_ERR_INVALID_PTR;
    auto *entry = reinterpret_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
    if (!entry) return KERNEL_ERR_INVALID_PTR;
    entry->m_sym = gensym(name);
    entry->m_fun = m;
    va_list ap;
    va_start(ap, name);
    collectTypes(ap, entry->m_type, 7);
    va_end(ap);
    if (hashtab_storeflags(table, entry->m_sym, reinterpret_cast<t_object *>(entry), COLLFLAG_MEMORY) !=
        KERNEL_ERR_NONE) {
        sysmem_freeptr(entry);
        return KERNEL_ERR_INVALID_PTR;
    }
    return KERNEL_ERR_NONE;
}

namespace {
t_messlist *wrapperIn(t_hashtab *table, t_symbol *s) {
    t_object *entry = nullptr;
    if (!table || hashtab_lookup(table, s, &entry) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_messlist *>(entry);
}
} // namespace

t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s) {
    if (!c || !s) return nullptr;
    return wrapperIn(static_cast<t_hashtab *>(classExtraLookup(c, gensym("typedwrapper"))), s);
}

t_messlist *object_typedwrapper_get(t_object *x, t_symbol *s) {
    if (!isLiveObject(x)) return nullptr;
    t_class *c = classOf(x);
    if (c->flags & CLASS_FLAG_OBJECT_METHODS) {
        void *own = nullptr;
        object_obex_lookup(x, gensym("typedwrapper"), &own);
        if (t_messlist *m = wrapperIn(static_cast<t_hashtab *>(own), s)) return m;
    }
    return class_typedwrapper_get(c, s);
}

void class_noinlet(t_class **c) {
    if (c && *c) (*c)->no_inlet = 1;
}

void class_obexoffset_set(t_class *c, int32_t offset) {
    if (c) c->obex_offset = offset;
}

int32_t class_obexoffset_get(t_class *c) { return c ? c->obex_offset : 0; }

t_class *class_getifloaded(t_symbol *ns, t_symbol *name) {
    if (!name) return nullptr;
    ns = resolveNamespace(ns);
    if (t_class *c = namespaceLookup(ns, name)) return c;
    if (t_symbol *bare = withoutPluginSuffix(name)) return namespaceLookup(ns, bare);
    return nullptr;
}

t_class *class_getifloaded_casefree(t_symbol *ns, t_symbol *name) {
    if (!name) return nullptr;
    if (t_class *c = class_getifloaded(ns, name)) return c;
    ns = resolveNamespace(ns);
    if (t_class *c = namespaceLookupCaseFree(ns, name->s_name)) return c;
    if (t_symbol *bare = withoutPluginSuffix(name)) return namespaceLookupCaseFree(ns, bare->s_name);
    return nullptr;
}

namespace {

t_class *findByName(t_symbol *ns, t_symbol *name, t_class *(*lookup)(t_symbol *, t_symbol *)) {
    if (!name) return nullptr;
    if (t_class *c = lookup(ns, name)) return c;
    t_symbol *sBox = gensym("box");
    bool search = true;
    if (!ns || ns == sBox) {
        // Patchers are made otherwise, and older built-in classes answer
        // through the object maker.
        if (name == gensym("patcher") || name == gensym("p")) search = false;
        else if (class_messlist_lookup(tessel::kernel::objectMakerClass(), name)) search = false;
    }
    if (!search || class_loadbyname(name) != KERNEL_ERR_NONE) return nullptr;
    return lookup(ns, name);
}

} // namespace

t_class *class_findbyname(t_symbol *ns, t_symbol *name) { return findByName(ns, name, class_getifloaded); }

t_class *class_findbyname_casefree(t_symbol *ns, t_symbol *name) {
    return findByName(ns, name, class_getifloaded_casefree);
}

t_max_err class_loadbyname(t_symbol *name) {
    if (!name || !classFileLoader) return KERNEL_ERR_GENERIC;
    return classFileLoader(name);
}

t_hashtab *class_namespace_findorcreate(t_symbol *ns) { return namespaceClassTable(resolveNamespace(ns), true); }

t_symbol *class_namespace(t_class *c) {
    auto *ns = c ? static_cast<t_symbol *>(classExtraLookup(c, gensym("namespace"))) : nullptr;
    return ns ? ns : ps_emptysymbol;
}

t_symbol *object_namespace(t_object *x) { return class_namespace(object_class(x)); }

t_symbol *class_nameget(t_class *c) { return c ? c->name : nullptr; }
int32_t class_is_box(t_class *c) { return c && (c->flags & CLASS_FLAG_BOX) ? 1 : 0; }
int32_t class_is_ui(t_class *c) { return c && (c->flags & CLASS_FLAG_UIOBJECT) ? 1 : 0; }

t_messlist *class_messlist_lookup(t_class *c, t_symbol *s) {
    if (!c || !c->messages) return nullptr;
    if (looksUpThroughMethodTable(c)) return classMethodObjectEntry(c, s);
    // Entry 0 is never matched: its selector field holds the class.
    for (t_messlist *e = c->messages + 1; e->m_sym; ++e)
        if (e->m_sym == s) return e;
    return nullptr;
}

bool tessel::object::classMesslistLookupEach(t_class *c, t_symbol *const *selectors, int32_t count,
                                             t_messlist **found) {
    if (!c || !c->messages || looksUpThroughMethodTable(c)) return false;
    std::fill(found, found + count, nullptr);
    int32_t left = count;
    // As the lookup above: entry 0 is never matched, and the first entry of
    // a selector answers for it.
    for (t_messlist *e = c->messages + 1; e->m_sym && left > 0; ++e)
        for (int32_t i = 0; i < count; ++i)
            if (!found[i] && e->m_sym == selectors[i]) {
                found[i] = e;
                --left;
                break;
            }
    return true;
}

t_messlist *class_mess(t_class *c, t_symbol *s) {
    if (s == staticFree.m_sym) return &staticFree;
    if (!c || !c->messages) return &staticNonMethod;
    return class_messlist_lookup(c, s);
}

method class_method(t_class *c, t_symbol *s) {
    if (s && s == staticFree.m_sym) return reinterpret_cast<method>(object_free);
    t_messlist *e = c ? class_messlist_lookup(c, s) : nullptr;
    return e && e->m_fun ? e->m_fun : reinterpret_cast<method>(method_false);
}

int32_t class_clonable(t_class *c) {
    if (!c) return 0;
    return class_method(c, gensym("object_clone")) != reinterpret_cast<method>(method_false) ? 1 : 0;
}

int32_t object_clonable(t_object *x) { return class_clonable(object_class(x)); }

t_max_err class_alias(t_class *c, t_symbol *alias) {
    if (!c || !alias) return KERNEL_ERR_INVALID_PTR;
    t_class *copy = copyRecord(c);
    if (!copy) return KERNEL_ERR_GENERIC;
    copy->name = alias;
    copy->flags |= CLASS_FLAG_ALIAS;
    t_max_err err = namespaceInsert(gensym((c->flags & CLASS_FLAG_BOX) ? "box" : "nobox"), copy);
    if (err != KERNEL_ERR_NONE) sysmem_freeptr(copy);
    return err;
}

t_max_err class_copy(t_symbol *srcns, t_symbol *srcname, t_symbol *dstns, t_symbol *dstname) {
    t_class *src = class_findbyname(srcns, srcname);
    if (!src) return KERNEL_ERR_GENERIC;
    t_class *copy = copyRecord(src);
    if (!copy) return KERNEL_ERR_GENERIC;
    copy->name = dstname ? dstname : src->name;
    copy->flags = (src->flags & ~uint32_t(CLASS_FLAG_BOX)) | CLASS_FLAG_ALIAS;
    t_max_err err = class_register(dstns ? dstns : resolveNamespace(srcns), copy);
    if (src->flags & CLASS_FLAG_BOX) copy->flags |= CLASS_FLAG_BOX;
    if (err != KERNEL_ERR_NONE) sysmem_freeptr(copy);
    return err;
}

t_max_err class_free(t_class *c) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    // An alias copy shares its source's list, tables and constructor: only
    // its own record goes.
    if (!(c->flags & CLASS_FLAG_ALIAS)) {
        freeOutgrownLists(c);
        sysmem_freeptr(c->messages);
        if (c->attributes && isLiveObject(c->attributes)) freeobject(reinterpret_cast<t_object *>(c->attributes));
        c->attributes = nullptr;
        classExtrasFree(c);
        sysmem_freeptr(c->constructor);
    }
    sysmem_freeptr(c);
    return KERNEL_ERR_NONE;
}
