// The pending-class builder: a stack of records, one per plug-in being
// loaded (or kernel class being built), filled by the older declaration
// calls and turned into a class record with its message list, namespace
// entry and aliases when the declaring code returns.
//
// A loader pushes a record around a plug-in's entry point (the test plug-in
// host does the same, tests/plugin/plugin_test.cpp); setup and addmess fill
// it; class_build_end makes the message list (entry 0 the class, no 'obex'
// marker) and the aliases (the file name without its plug-in suffix, or names
// from the file-name table) and stores the handle (the list's address) for
// newobject. Box classes registered with class_register while a record is
// pending take its file name and folder ("filevolume").
#include "object/class_build.h"

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/dispatch.h"
#include "kernel/main_thread.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "object/object_services.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/object.h"

using tessel::kernel::postBug;
using tessel::kernel::postError;

using namespace tessel::object;

namespace {

constexpr int32_t kEntriesAtFirst = 10;
constexpr int32_t kEntriesGrowth = 10;

// Declarations run on the main thread; the kernel also builds its own older
// classes on first use, which may be on any thread: each thread has its own
// stack, so such a build never mixes with a plug-in being declared.
thread_local t_classbuild *top = nullptr;

void freeRecord(t_classbuild *r) {
    for (ClassAlias *a = r->aliases; a;) {
        ClassAlias *next = a->next;
        sysmem_freeptr(a);
        a = next;
    }
    sysmem_freehandle(r->messages);
    sysmem_freeptr(r);
}

void pop() {
    t_classbuild *r = top;
    if (!r) return;
    top = r->next;
    freeRecord(r);
}

void pushAlias(t_classbuild *r, t_symbol *name) {
    for (ClassAlias *a = r->aliases; a; a = a->next)
        if (a->name == name) return;
    auto *a = reinterpret_cast<ClassAlias *>(sysmem_newptr(sizeof(ClassAlias)));
    if (!a) return;
    a->name = name;
    a->next = r->aliases;
    r->aliases = a;
}

t_messlist *entries(t_classbuild *r) { return reinterpret_cast<t_messlist *>(*r->messages); }

// Fills an entry: the first code in byte 0, further codes until a 0 code,
// at most the entry's 8 bytes.
void fillEntry(t_messlist *e, method f, t_symbol *s, int first, va_list ap) {
    *e = t_messlist{s, f, {}};
    e->m_type[0] = int8_t(first);
    if (first == 0) return;
    for (int i = 1; i < 8; ++i) {
        int code = va_arg(ap, int);
        e->m_type[i] = int8_t(code);
        if (code == 0) return;
    }
}

// Registers the aliases of the record for the class: copies of its record.
void registerAliases(t_classbuild *r, t_class *c) {
    auto applyAliases = objectServices().applyFileAliases;
    if (c->file_name && applyAliases) applyAliases(c->file_name);
    t_symbol *ns = gensym((c->flags & CLASS_FLAG_BOX) ? "box" : "nobox");
    for (ClassAlias *a = r->aliases; a; a = a->next) {
        if (a->name == c->name) continue;
        auto *copy = reinterpret_cast<t_class *>(sysmem_newptr(sizeof(t_class)));
        if (!copy) continue;
        std::memcpy(copy, c, sizeof(t_class));
        copy->flags |= CLASS_FLAG_ALIAS;
        copy->name = a->name;
        if (classNamespaceInsert(ns, copy) != KERNEL_ERR_NONE) sysmem_freeptr(copy);
    }
}

// First message lists of classes made early. Instances made before the
// declaration ended point into them; classes live for the run, so the lists
// are kept with them.
void keepEarlyList(t_messlist *list) {
    static std::mutex lock;
    static auto *kept = new std::vector<t_messlist *>; // never destroyed, as the classes
    std::lock_guard<std::mutex> g(lock);
    kept->push_back(list);
}

// The message list of the pending entries: entry 0 holds the class, a null
// selector ends it.
t_messlist *messageList(t_classbuild *r, t_class *c) {
    auto *list = reinterpret_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist) * uint64_t(r->used + 2)));
    if (!list) return nullptr;
    list[0].m_sym = reinterpret_cast<t_symbol *>(c);
    if (r->used > 0) std::memcpy(list + 1, entries(r), sizeof(t_messlist) * size_t(r->used));
    return list;
}

} // namespace

namespace tessel::object {

t_classbuild *pendingClass() { return top; }

t_class *pendingClassForInstances() {
    t_classbuild *r = top;
    if (!r || r->refused || !r->ident) return nullptr;
    if (r->early) return r->early;
    if (*r->ident) return reinterpret_cast<t_class *>((*r->ident)[0].m_sym);
    // Made now from what is declared so far; class_build_end gives it the
    // complete message list and enters it in its namespace.
    auto *c = reinterpret_cast<t_class *>(sysmem_newptr(sizeof(t_class)));
    if (!c) return nullptr;
    std::memcpy(c, &r->image, sizeof(t_class));
    t_messlist *list = messageList(r, c);
    if (!list) {
        sysmem_freeptr(c);
        return nullptr;
    }
    c->messages = list;
    c->message_count = r->used + 2;
    r->early = c;
    *r->ident = list;
    return c;
}

} // namespace tessel::object

void class_build_begin(t_messlist *constructor, t_symbol *name, t_pathid path, t_symbol *filename) {
    TESSEL_ASSERT_MAIN_THREAD();
    auto *r = reinterpret_cast<t_classbuild *>(sysmem_newptrclear(sizeof(t_classbuild)));
    if (!r) return;
    r->messages = sysmem_newhandleclear(sizeof(t_messlist) * kEntriesAtFirst);
    if (!r->messages || !*r->messages) {
        sysmem_freehandle(r->messages);
        sysmem_freeptr(r);
        return;
    }
    r->capacity = kEntriesAtFirst;
    r->constructor = constructor;
    r->path = path;
    r->image.name = name;
    r->image.file_name = filename ? filename : name;
    r->next = top;
    top = r;
}

void class_build_setup(t_symbol *name, method freefun, int32_t size, int32_t headeronly) {
    t_classbuild *r = top;
    if (!r) return;
    t_class &img = r->image;
    t_messlist *ctor = img.constructor;
    std::memset(&img, 0, sizeof img);
    img.name = name;
    img.file_name = name;
    img.free_method = freefun;
    img.instance_size = size;
    img.header_only = headeronly ? 1 : 0;
    img.constructor = ctor;
}

t_messlist *class_build_newentry(void) {
    t_classbuild *r = top;
    if (!r) return nullptr;
    if (r->used >= r->capacity) {
        int32_t grown = r->capacity + kEntriesGrowth;
        if (sysmem_resizehandle(r->messages, sizeof(t_messlist) * uint64_t(grown)) != KERNEL_ERR_NONE ||
            !*r->messages)
            return nullptr;
        std::memset(entries(r) + r->capacity, 0, sizeof(t_messlist) * kEntriesGrowth);
        r->capacity = grown;
    }
    return entries(r) + r->used++;
}

t_symbol *class_build_addmess(method f, t_symbol *s, int32_t type, ...) {
    t_messlist *e = class_build_newentry();
    if (!e) return s;
    va_list ap;
    va_start(ap, type);
    fillEntry(e, f, s, type, ap);
    va_end(ap);
    return s;
}

void class_build_addfilealias(const char *filename, const char *classname) {
    t_classbuild *r = top;
    if (!r || !filename || !classname || std::strcmp(filename, classname) == 0) return;
    t_symbol *file = gensym(filename);
    t_symbol *bare = withoutPluginSuffix(file);
    if (!bare) bare = file;
    if (std::strcmp(bare->s_name, classname) != 0) pushAlias(r, bare);
}

void *class_build_end(t_messlist **handle) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_classbuild *r = top;
    if (!r) return nullptr;
    if (r->refused) {
        pop();
        return nullptr;
    }
    t_messlist **target = handle ? handle : r->ident;
    if (!target) {
        // Classes declared with class_new and class_register: only the
        // aliases of the file's class are left to do.
        t_symbol *file = r->image.file_name;
        t_symbol *bare = file ? withoutPluginSuffix(file) : nullptr;
        if (!bare) bare = file;
        t_class *found = bare ? class_getifloaded(gensym("box"), bare) : nullptr;
        if (found) registerAliases(r, found);
        pop();
        return nullptr;
    }
    t_class *c = r->early;
    if (*target && (!c || *target != c->messages)) {
        // The handle holds a class already: it stays as it is, since its
        // instances point into its message list.
        pop();
        return nullptr;
    }
    if (!c) {
        c = reinterpret_cast<t_class *>(sysmem_newptr(sizeof(t_class)));
        if (!c) {
            pop();
            return nullptr;
        }
        std::memcpy(c, &r->image, sizeof(t_class));
    }
    if ((c->flags & CLASS_FLAG_BOX) || r->path != 0)
        addmess(reinterpret_cast<method>(classSendboxMethod()), "sendbox", ATOMTYPE_GIMME, 0);
    t_messlist *list = messageList(r, c);
    if (!list) {
        if (!r->early) sysmem_freeptr(c);
        pop();
        return nullptr;
    }
    // A class made early keeps its first list: its instances point into it,
    // and its entry 0 still names the class, whose list is now this one.
    if (r->early && c->messages && c->messages != list) keepEarlyList(c->messages);
    c->messages = list;
    c->message_count = r->used + 2;

    class_setpath(c, r->path);
    if (r->path != 0) {
        c->flags |= CLASS_FLAG_BOX;
        if (c->file_name && c->name) class_build_addfilealias(c->file_name->s_name, c->name->s_name);
    } else if (t_messlist *made = class_messlist_lookup(tessel::kernel::objectMakerClass(), c->name)) {
        c->flags |= CLASS_FLAG_BOX;
        // The maker's entry takes the place of the constructor copy that
        // the declaration made.
        if (!r->early && c->constructor && c->constructor == r->image.constructor) sysmem_freeptr(c->constructor);
        c->constructor = made;
    }
    // A kernel class given a constructor entry when its record was pushed is
    // made by name with it.
    if (!c->constructor && r->constructor && r->constructor->m_fun) c->constructor = r->constructor;
    // When another class holds the name this one is not found by name, but
    // its handle still makes instances.
    classNamespaceInsert(gensym((c->flags & CLASS_FLAG_BOX) ? "box" : "nobox"), c);
    *target = list;
    registerAliases(r, c);
    pop();
    return nullptr;
}

void setup(t_messlist **ident, method makefun, method freefun, int32_t size, method menufun, int32_t type, ...) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_classbuild *r = top;
    if (!r) {
        postBug("extern class install: no newmess defined");
        return;
    }
    if (menufun) {
        postError("%s: old user interface objects not supported", r->image.name ? r->image.name->s_name : "");
        r->refused = 1;
        return;
    }
    if (!r->constructor) {
        postBug("extern class install: no newmess defined");
        return;
    }
    t_messlist *ctor = r->constructor;
    ctor->m_fun = makefun;
    std::memset(ctor->m_type, 0, sizeof ctor->m_type);
    va_list ap;
    va_start(ap, type);
    int code = type;
    for (int i = 0; i < 6; ++i) {
        ctor->m_type[i] = int8_t(code);
        if (code == 0) break;
        if (i < 5) code = va_arg(ap, int);
    }
    va_end(ap);

    // The class's file name becomes its own name; the plug-in's file name
    // reaches the class as an alias (class_build_addfilealias).
    class_build_setup(r->image.name, freefun, size, 0);
    r->ident = ident;
    r->image.flags = CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES;
    auto *copy = reinterpret_cast<t_messlist *>(sysmem_newptr(sizeof(t_messlist)));
    if (copy) *copy = *ctor;
    r->image.constructor = copy;
}

t_symbol *addmess(method f, const char *s, int32_t type, ...) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_symbol *sel = gensym(s ? s : "");
    t_messlist *e = class_build_newentry();
    if (!e) return sel;
    va_list ap;
    va_start(ap, type);
    fillEntry(e, f, sel, type, ap);
    va_end(ap);
    return sel;
}

void addint(method f) { addmess(f, "int", ATOMTYPE_LONG, 0); }
void addfloat(method f) { addmess(f, "float", ATOMTYPE_FLOAT, 0); }
void addbang(method f) { addmess(f, "bang", 0); }

namespace {
void addNumbered(method f, int16_t n, const char *prefix, int16_t type) {
    if (n < 1 || n > 9) {
        postError("inlet method out of range");
        n = 1;
    }
    char sel[4] = {prefix[0], prefix[1], char('0' + n), 0};
    addmess(f, sel, type, 0);
}
} // namespace

void addinx(method f, int16_t n) { addNumbered(f, n, "in", ATOMTYPE_LONG); }
void addftx(method f, int16_t n) { addNumbered(f, n, "ft", ATOMTYPE_FLOAT); }

void class_setname(const char *name, const char *filename) {
    t_classbuild *r = top;
    if (!r) return;
    if (name) r->image.name = gensym(name);
    if (filename) r->image.file_name = gensym(filename);
}

t_symbol *alias(const char *name) {
    t_symbol *s = gensym(name ? name : "");
    if (top) pushAlias(top, s);
    return s;
}

char *getbytes(t_atom_ulong size) { return size ? sysmem_newptr(size) : nullptr; }

void freebytes(void *b, t_atom_ulong) { sysmem_freeptr(b); }
