// XML tree nodes: the node record every tree class shares, the child links,
// the node value (atoms or text) with its typed forms, and the attributes and
// messages of the node interface.
//
// Child lists own their nodes, but a node is never freed by a list: it is
// taken out (chucked) under the kernel's global lock and freed after the
// lock is left, because freeing is a call out. Subtrees are freed and walked
// with explicit stacks, so a deeply nested document cannot exhaust the
// thread's stack.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/linklist.h"
#include "kernel/number_text.h"
#include "object/class_record.h"
#include "runtime/xmltree_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::runtime::xml {

std::atomic<const Names *> madeNames{nullptr};

const Names &makeNames() {
    static const Names n{gensym(""),
                         gensym("nobox"),
                         gensym("document"),
                         gensym("element"),
                         gensym("attribute"),
                         gensym("text"),
                         gensym("comment"),
                         gensym("cdata"),
                         gensym("xmltree_document"),
                         gensym("xmltree_element"),
                         gensym("xmltree_attribute"),
                         gensym("xmltree_text"),
                         gensym("xmltree_comment"),
                         gensym("xmltree_cdata"),
                         gensym("utf-8"),
                         gensym("utf-16"),
                         gensym("iso-8859-1"),
                         gensym("us-ascii"),
                         gensym("convert")};
    // Set after the names are whole; a thread that reads it null makes
    // them through the guarded static above, which waits for them.
    madeNames.store(&n, std::memory_order_release);
    return n;
}

bool isCharNode(const t_xmltree_node *x) {
    const Names &n = names();
    return x && (x->kind == n.text || x->kind == n.comment || x->kind == n.cdata);
}

namespace {
// The read in progress on this thread, with the classes it looked up.
thread_local const ReadClasses *readClasses = nullptr;
} // namespace

ReadClasses::ReadClasses(t_xmltree_document *doc) : document_(doc), outer_(readClasses) {
    const Names &n = names();
    t_symbol *const byKind[kKinds] = {n.elementClass, n.attributeClass, n.textClass, n.commentClass, n.cdataClass};
    for (int i = 0; i < kKinds; ++i) {
        names_[i] = byKind[i];
        classes_[i] = class_findbyname(n.nobox, byKind[i]);
    }
    readClasses = this;
}

ReadClasses::~ReadClasses() { readClasses = outer_; }

t_class *ReadClasses::classFor(t_symbol *className) const {
    for (int i = 0; i < kKinds; ++i)
        if (names_[i] == className) return classes_[i];
    return class_findbyname(names().nobox, className);
}

t_xmltree_node *makeNode(t_symbol *className, t_xmltree_document *owner) {
    // A read makes nodes by the hundred thousand: it finds each class by
    // name once, when it begins.
    const ReadClasses *read = readClasses;
    t_class *c = read && read->document() == owner ? read->classFor(className)
                                                   : class_findbyname(names().nobox, className);
    if (!c || !c->constructor || !c->constructor->m_fun) return nullptr;
    using Ctor = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *);
    auto *x = static_cast<t_xmltree_node *>(reinterpret_cast<Ctor>(c->constructor->m_fun)(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (x) x->ownerdocument = owner ? &owner->node : nullptr;
    return x;
}

namespace {

// The kernel's global lock for the time of one change of child links.
class TreeLock {
public:
    TreeLock() { critical_enter(nullptr); }
    ~TreeLock() { critical_exit(nullptr); }
    TreeLock(const TreeLock &) = delete;
    TreeLock &operator=(const TreeLock &) = delete;
};

std::vector<t_xmltree_node *> listNodes(t_linklist *list) {
    std::vector<t_xmltree_node *> out;
    if (!list) return out;
    t_atom_long n = linklist_getsize(list);
    if (n <= 0) return out;
    out.resize(size_t(n));
    t_atom_long got = linklist_makearray(list, reinterpret_cast<void **>(out.data()), n);
    out.resize(size_t(std::max<t_atom_long>(got, 0)));
    return out;
}

t_xmltree_node *nodeAt(t_linklist *list, t_atom_long index) {
    if (!list || index < 0) return nullptr;
    return static_cast<t_xmltree_node *>(linklist_getindex(list, index));
}

// First and last child from the list, after any change.
void refreshEnds(t_xmltree_node *x) {
    void *last = nullptr;
    if (x->childnodes) linklist_last(x->childnodes, &last);
    x->firstchild = nodeAt(x->childnodes, 0);
    x->lastchild = static_cast<t_xmltree_node *>(last);
}

// The sibling links of the child at index and of its neighbours.
void linkAt(t_xmltree_node *x, t_atom_long index) {
    t_xmltree_node *child = nodeAt(x->childnodes, index);
    if (!child) return;
    t_xmltree_node *prev = nodeAt(x->childnodes, index - 1);
    t_xmltree_node *next = nodeAt(x->childnodes, index + 1);
    child->previoussibling = prev;
    child->nextsibling = next;
    if (prev) prev->nextsibling = child;
    if (next) next->previoussibling = child;
}

bool isAttributeOf(t_xmltree_node *parent, t_xmltree_node *child) {
    return parent->attributes && linklist_objptr2index(parent->attributes, child) >= 0;
}

// Takes a node out of the list it stands in (children or attributes)
// without freeing it. Global lock held.
void unlinkLocked(t_xmltree_node *child) {
    t_xmltree_node *parent = child->parent;
    if (!parent) return;
    if (isAttributeOf(parent, child)) {
        linklist_chuckobject(parent->attributes, child);
    } else if (parent->childnodes && linklist_chuckobject(parent->childnodes, child) >= 0) {
        if (child->previoussibling) child->previoussibling->nextsibling = child->nextsibling;
        if (child->nextsibling) child->nextsibling->previoussibling = child->previoussibling;
        refreshEnds(parent);
    }
    child->parent = nullptr;
    child->previoussibling = child->nextsibling = nullptr;
}

// A node may not go under itself or under its own subtree.
bool wouldCycle(t_xmltree_node *x, t_xmltree_node *child) {
    if (child == x) return true;
    if (!child->firstchild) return false; // a leaf holds no ancestor of x: no walk up a deep tree
    for (t_xmltree_node *p = x; p; p = p->parent)
        if (p == child) return true;
    return false;
}

// Parent and owner document of a node that joins x's children.
void adopt(t_xmltree_node *x, t_xmltree_node *child) {
    child->parent = x;
    child->ownerdocument = x->ownerdocument ? x->ownerdocument : x;
}

// The links of a child just appended to x's list.
void linkAsLast(t_xmltree_node *x, t_xmltree_node *child) {
    t_xmltree_node *prev = x->lastchild;
    child->previoussibling = prev;
    child->nextsibling = nullptr;
    if (prev) prev->nextsibling = child;
    adopt(x, child);
    if (!x->firstchild) x->firstchild = child;
    x->lastchild = child;
}

bool ensureChildList(t_xmltree_node *x) {
    if (!x->childnodes) x->childnodes = linklist_new();
    return x->childnodes != nullptr;
}

// A read lays its nodes, values, lists and cells out one after another in
// the arena's chunks, and a free takes them back last first: the memory a
// few nodes below the one being freed is what comes next. It is asked for
// ahead, a few lines at each node, as the free walks down; a jump to other
// memory starts again below the node.
class DownwardPrefetch {
public:
    void follow(const void *at) {
        auto p = reinterpret_cast<uintptr_t>(at);
        if (p < kAhead + kLinesAtOnce * kLine) return; // no memory of ours lies that low
        uintptr_t low = low_;
        if (low - 1 >= p || p - low > 2 * kAhead) low = p; // none yet (0), or a jump
        // Down to kAhead below the node, at most kLinesAtOnce lines at a time.
        uintptr_t floor = p - kAhead, most = low - kLinesAtOnce * kLine;
        for (uintptr_t stop = floor > most ? floor : most; low > stop;) {
            low -= kLine;
            __builtin_prefetch(reinterpret_cast<const void *>(low));
        }
        low_ = low;
    }

private:
    static constexpr uintptr_t kLine = 64;
    static constexpr uintptr_t kAhead = 2048;
    static constexpr uintptr_t kLinesAtOnce = 8;
    uintptr_t low_ = 0; // asked for from here up
};

// Frees the children and attribute nodes of x and everything below them,
// depth first on an explicit stack.
void freeSubtree(t_xmltree_node *x) {
    if (!x->childnodes && !x->attributes) { // a leaf: the common case
        x->firstchild = x->lastchild = nullptr;
        return;
    }
    // The tree is far larger than the caches, and a read made it in
    // document order: a node's record, then its cell in the parent's list,
    // then its attributes and children. It is freed the other way round,
    // last node first, and each list's cells are read one at a time as
    // their nodes' turns come, next to the memory freed then, instead of
    // the whole list ahead. The stack holds what is left of each list (or,
    // for a list an iteration holds, its nodes one by one), the attributes
    // above the children; its memory is kept for the thread's next free.
    struct Pending {
        _llelem *cells; // the rest of a list, last cell first; null for one node
        t_xmltree_node *node;
    };
    thread_local std::vector<Pending> spare;
    std::vector<Pending> pending;
    pending.swap(spare);
    std::vector<void *> held; // the nodes of a list that could not give up its cells
    auto takeList = [&pending, &held](t_linklist *&list) {
        _llelem *cells = nullptr;
        if (tessel::kernel::linklistDetachChain(list, &cells)) {
            if (cells) pending.push_back({cells, nullptr});
        } else {
            held.clear();
            tessel::kernel::linklistChuckInto(list, held);
            for (void *node : held) pending.push_back({nullptr, static_cast<t_xmltree_node *>(node)});
        }
        list = nullptr;
    };
    auto take = [&takeList](t_xmltree_node *n) {
        if (n->childnodes) takeList(n->childnodes);
        if (n->attributes) takeList(n->attributes);
        n->firstchild = n->lastchild = nullptr;
    };
    take(x);
    DownwardPrefetch ahead;
    while (!pending.empty()) {
        Pending &top = pending.back();
        t_xmltree_node *n = top.node;
        _llelem *before = nullptr;
        if (top.cells) {
            n = static_cast<t_xmltree_node *>(tessel::kernel::linklistChainTakeLast(&top.cells));
            // The previous sibling's cell, and its record made just before
            // it, are asked for while this node is freed.
            before = top.cells;
            if (before) {
                const char *cell = reinterpret_cast<const char *>(before);
                for (int line = 0; line < 4; ++line) __builtin_prefetch(cell - 64 * line);
            } else {
                pending.pop_back();
            }
        } else {
            pending.pop_back();
        }
        if (!n) continue;
        ahead.follow(n);
        take(n);
        n->parent = nullptr; // already out of its list
        freeobject(&n->ob); // a node of the tree: no further check of the pointer
        // By now the previous sibling's record has come: its lists, read
        // first at its turn, are asked for.
        if (before && before->thing) {
            const auto *next = static_cast<const t_xmltree_node *>(before->thing);
            if (next->childnodes) __builtin_prefetch(next->childnodes);
            if (next->attributes) __builtin_prefetch(next->attributes);
        }
    }
    if (pending.capacity() > spare.capacity()) pending.swap(spare);
}

void freeValue(t_xmltree_node *x) {
    if (x->value_atoms) sysmem_freeptr(x->value_atoms);
    if (x->value_text) sysmem_freeptr(x->value_text);
    x->value_atoms = nullptr;
    x->value_text = nullptr;
    x->value_count = 0;
    x->valueform = XMLTREE_VALUE_NONE;
}

// The text form of a float: six decimals with the trailing zeros removed
// (2 becomes "2."), as long as that reads back as the value, or as the
// single-precision value it came from; otherwise every digit it needs.
std::string floatText(double v) {
    char buf[kernel::kNumberTextCapacity];
    size_t n = kernel::formatFixed(buf, v, 6);
    std::string s(buf, n);
    if (s.find('.') != std::string::npos)
        while (!s.empty() && s.back() == '0') s.pop_back();
    double back = kernel::parseFloatToken(s.data(), s.size());
    bool exact = back == v;
    bool single = double(float(v)) == v && float(back) == float(v);
    if (exact || single) return s;
    n = kernel::formatRoundTrip(buf, v);
    return std::string(buf, n);
}

// Parses a text value into atoms: at most 2,048, as readatom reads them.
std::vector<t_atom> parseText(const char *text) {
    std::vector<t_atom> out;
    if (!text || !*text) return out;
    std::vector<char> work(32768);
    char *p = const_cast<char *>(text);
    t_atom_long pos = 0, len = t_atom_long(std::strlen(text));
    t_atom a;
    while (out.size() < XMLTREE_MAX_ARRAY && readatom(work.data(), &p, &pos, len, &a)) out.push_back(a);
    return out;
}

// Hands out atoms by the getter rule of the node value.
t_max_err giveAtoms(const std::vector<t_atom> &atoms, t_atom_long *argc, t_atom **argv) {
    if (*argc > 0 && *argv) {
        t_atom_long n = std::min<t_atom_long>(*argc, t_atom_long(atoms.size()));
        std::copy_n(atoms.begin(), size_t(n), *argv);
        *argc = n;
        return 0;
    }
    *argc = t_atom_long(atoms.size());
    *argv = nullptr;
    if (atoms.empty()) return 0;
    *argv = reinterpret_cast<t_atom *>(sysmem_newptr(atoms.size() * sizeof(t_atom)));
    if (!*argv) {
        *argc = 0;
        return KERNEL_ERR_OUT_OF_MEM;
    }
    std::copy(atoms.begin(), atoms.end(), *argv);
    return 0;
}

} // namespace

std::string atomsText(const t_atom *av, t_atom_long ac) {
    std::string s;
    char buf[kernel::kNumberTextCapacity];
    for (t_atom_long i = 0; i < ac; ++i) {
        const t_atom &a = av[i];
        switch (a.a_type) {
        case ATOMTYPE_LONG:
            s.append(buf, kernel::formatLong(buf, a.a_w.w_long));
            s += ' ';
            break;
        case ATOMTYPE_FLOAT:
            s += floatText(a.a_w.w_float);
            s += ' ';
            break;
        case ATOMTYPE_SYM:
            if (a.a_w.w_sym) s += a.a_w.w_sym->s_name;
            s += ' ';
            break;
        case ATOMTYPE_OBJ: {
            t_symbol *cls = object_classname(a.a_w.w_obj);
            s += cls ? cls->s_name : "pointer";
            s += ' ';
            break;
        }
        case ATOMTYPE_COMMA:
            if (!s.empty() && s.back() == ' ') s.pop_back();
            s += ", ";
            break;
        case ATOMTYPE_DOLLAR:
            s += '$';
            s.append(buf, kernel::formatLong(buf, a.a_w.w_long));
            s += ' ';
            break;
        case ATOMTYPE_DOLLSYM:
            s += '$';
            if (a.a_w.w_sym) s += a.a_w.w_sym->s_name;
            break;
        default: break; // semicolons and the rest write nothing
        }
    }
    if (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<t_atom> valueAtoms(t_xmltree_node *x) {
    if (!x) return {};
    if (x->valueform == XMLTREE_VALUE_ATOMS && x->value_atoms)
        return std::vector<t_atom>(x->value_atoms, x->value_atoms + x->value_count);
    if (x->valueform == XMLTREE_VALUE_TEXT) return parseText(x->value_text);
    return {};
}

std::string valueText(t_xmltree_node *x) {
    if (!x) return {};
    if (x->valueform == XMLTREE_VALUE_TEXT) return x->value_text ? x->value_text : "";
    if (x->valueform == XMLTREE_VALUE_ATOMS) return atomsText(x->value_atoms, x->value_count);
    return {};
}

std::vector<t_xmltree_node *> children(t_xmltree_node *x) { return listNodes(x ? x->childnodes : nullptr); }
std::vector<t_xmltree_node *> attributeNodes(t_xmltree_node *x) { return listNodes(x ? x->attributes : nullptr); }

bool appendPrivateChild(t_xmltree_node *x, t_xmltree_node *child) {
    if (!ensureChildList(x) || !tessel::kernel::appendLocked(x->childnodes, child)) return false;
    linkAsLast(x, child);
    return true;
}

void removeAllChildren(t_xmltree_node *x) { xmltree_node_removeallchildren(x); }

void detachNode(t_xmltree_node *x) {
    if (!x || !x->parent) return;
    TreeLock lock;
    unlinkLocked(x);
}

} // namespace tessel::runtime::xml

using namespace tessel::runtime::xml;

// ---- the node record ----

void xmltree_node_new(t_xmltree_node *x, t_symbol *kind) {
    if (!x) return;
    x->name = names().empty;
    x->value_atoms = nullptr;
    x->value_count = 0;
    x->value_text = nullptr;
    x->kind = kind;
    x->parent = nullptr;
    x->childnodes = nullptr;
    x->firstchild = x->lastchild = x->previoussibling = x->nextsibling = nullptr;
    x->attributes = nullptr;
    x->ownerdocument = nullptr;
    x->valueform = XMLTREE_VALUE_NONE;
}

void xmltree_node_free(t_xmltree_node *x) {
    if (!x) return;
    // A node freed while it still stands in a tree leaves it first, so the
    // tree never points at freed memory.
    if (x->parent) {
        TreeLock lock;
        unlinkLocked(x);
    }
    freeValue(x);
    if (x->childnodes || x->attributes) freeSubtree(x);
    else x->firstchild = x->lastchild = nullptr; // a leaf: the common case
}

// ---- children ----

t_max_err xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child) {
    if (!x || !child || wouldCycle(x, child)) return -1;
    TreeLock lock;
    unlinkLocked(child);
    if (!ensureChildList(x)) return -1;
    if (linklist_append(x->childnodes, child) < 0) return -1;
    linkAsLast(x, child);
    return 0;
}

t_max_err xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *refchild) {
    if (!x || !newchild || wouldCycle(x, newchild)) return -1;
    if (newchild == refchild) return 0;
    TreeLock lock;
    unlinkLocked(newchild);
    if (!ensureChildList(x)) return -1;
    t_atom_long index = refchild ? linklist_objptr2index(x->childnodes, refchild) : 0;
    if (index < 0) index = 0;
    if (linklist_insertindex(x->childnodes, newchild, index) < 0) return -1;
    adopt(x, newchild);
    linkAt(x, index);
    refreshEnds(x);
    return 0;
}

t_max_err xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild) {
    if (!x || !x->childnodes || !oldchild) return -1;
    if (!newchild || newchild == oldchild) return newchild ? 0 : -1;
    if (wouldCycle(x, newchild)) return -1;
    {
        TreeLock lock;
        if (linklist_objptr2index(x->childnodes, oldchild) < 0) return 0;
        unlinkLocked(newchild);
        t_atom_long index = linklist_objptr2index(x->childnodes, oldchild);
        if (linklist_insertindex(x->childnodes, newchild, index) < 0) return -1;
        adopt(x, newchild);
        unlinkLocked(oldchild);
        linkAt(x, index);
        refreshEnds(x);
    }
    object_free(oldchild);
    return 0;
}

t_max_err xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child) {
    if (!x || !x->childnodes || !child) return -1;
    {
        TreeLock lock;
        if (child->parent != x || linklist_objptr2index(x->childnodes, child) < 0) return 0;
        unlinkLocked(child);
    }
    object_free(child);
    return 0;
}

t_max_err xmltree_node_removeallchildren(t_xmltree_node *x) {
    if (!x) return -1;
    t_linklist *list = nullptr;
    {
        TreeLock lock;
        list = x->childnodes;
        x->childnodes = nullptr;
        x->firstchild = x->lastchild = nullptr;
    }
    if (!list) return 0;
    // Detached whole: the nodes below it are freed through a holder node.
    t_xmltree_node holder{};
    holder.childnodes = list;
    for (t_xmltree_node *n : listNodes(list)) n->parent = nullptr;
    freeSubtree(&holder);
    return 0;
}

t_atom_long xmltree_node_haschildnodes(t_xmltree_node *x) {
    return x && x->childnodes && linklist_getsize(x->childnodes) > 0 ? 1 : 0;
}

t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *) { return nullptr; }

namespace {

t_max_err sortChildNodes(t_xmltree_node *x, t_cmpfn cmp) {
    if (!x || !x->childnodes || linklist_getsize(x->childnodes) == 0 || !cmp) return -1;
    linklist_sort(x->childnodes, cmp);
    TreeLock lock;
    std::vector<t_xmltree_node *> nodes = listNodes(x->childnodes);
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->previoussibling = i ? nodes[i - 1] : nullptr;
        nodes[i]->nextsibling = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
    }
    refreshEnds(x);
    return 0;
}

} // namespace

t_linklist *xmltree_node_getchildrenbyname(t_xmltree_node *x, t_symbol *name) {
    t_linklist *out = nullptr;
    for (t_xmltree_node *c : children(x)) {
        if (c->name != name) continue;
        if (!out && !(out = linklist_new())) return nullptr;
        linklist_append(out, c);
    }
    return out;
}

// ---- the node value ----

t_max_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text) {
    if (!x) return -1;
    freeValue(x);
    if (!text) return 0;
    size_t n = std::strlen(text);
    auto *copy = static_cast<char *>(sysmem_newptr(n + 1));
    if (!copy) return KERNEL_ERR_OUT_OF_MEM;
    std::memcpy(copy, text, n + 1);
    x->value_text = copy;
    x->valueform = XMLTREE_VALUE_TEXT;
    return 0;
}

t_max_err xmltree_node_getnodevalasstring(t_xmltree_node *x, t_atom_long *size, char **text) {
    if (!x || !size || !text) return -1;
    std::string s = valueText(x);
    if (*size > 0 && *text) {
        size_t n = std::min<size_t>(s.size(), size_t(*size - 1));
        std::memcpy(*text, s.data(), n);
        (*text)[n] = '\0';
        *size = std::min<t_atom_long>(t_atom_long(s.size()) + 1, *size);
        return 0;
    }
    *text = static_cast<char *>(sysmem_newptr(s.size() + 1));
    if (!*text) {
        *size = 0;
        return KERNEL_ERR_OUT_OF_MEM;
    }
    std::memcpy(*text, s.c_str(), s.size() + 1);
    *size = t_atom_long(s.size()) + 1;
    return 0;
}

t_max_err xmltree_node_nodevalue(t_xmltree_node *x, t_atom_long argc, t_atom *argv) {
    if (!x) return -1;
    freeValue(x);
    if (argc <= 0 || !argv) return 0;
    auto *copy = reinterpret_cast<t_atom *>(sysmem_newptr(size_t(argc) * sizeof(t_atom)));
    if (!copy) return KERNEL_ERR_OUT_OF_MEM;
    std::copy_n(argv, size_t(argc), copy);
    x->value_atoms = copy;
    x->value_count = int32_t(std::min<t_atom_long>(argc, INT32_MAX));
    x->valueform = XMLTREE_VALUE_ATOMS;
    return 0;
}

t_max_err xmltree_node_getnodevalue(t_xmltree_node *x, t_atom_long *argc, t_atom **argv) {
    if (!x || !argc || !argv) return -1;
    if (x->valueform == XMLTREE_VALUE_NONE) return 0;
    return giveAtoms(valueAtoms(x), argc, argv);
}

// ---- typed node values ----

namespace {

template <typename T, typename Make>
t_max_err setArray(t_xmltree_node *x, t_atom_long count, const T *values, Make make) {
    if (!x || !values || count < 0 || count > XMLTREE_MAX_ARRAY) return -1;
    std::vector<t_atom> atoms(static_cast<size_t>(count));
    for (t_atom_long i = 0; i < count; ++i) make(&atoms[static_cast<size_t>(i)], values[i]);
    return xmltree_node_nodevalue(x, count, atoms.data()) == 0 ? 0 : -1;
}

template <typename T, typename Read>
t_atom_long getArray(t_xmltree_node *x, t_atom_long max, T *values, Read read) {
    std::vector<t_atom> atoms = valueAtoms(x);
    if (values)
        for (t_atom_long i = 0; i < max && i < t_atom_long(atoms.size()); ++i) values[i] = read(&atoms[size_t(i)]);
    return t_atom_long(atoms.size());
}

void makeLong(t_atom *a, int32_t v) { atom_setlong(a, v); }
void makeFloat(t_atom *a, float v) { atom_setfloat(a, v); }
void makeSym(t_atom *a, t_symbol *v) { atom_setsym(a, v); }

} // namespace

t_max_err xmltree_node_nodevalue_long(t_xmltree_node *x, int32_t value) { return setArray(x, 1, &value, makeLong); }
t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x) {
    std::vector<t_atom> a = valueAtoms(x);
    return a.empty() ? 0 : atom_getlong(&a[0]);
}
t_max_err xmltree_node_nodevalue_float(t_xmltree_node *x, float value) { return setArray(x, 1, &value, makeFloat); }
float xmltree_node_getnodevalue_float(t_xmltree_node *x) {
    std::vector<t_atom> a = valueAtoms(x);
    return a.empty() ? 0.f : float(atom_getfloat(&a[0]));
}
t_max_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *value) { return setArray(x, 1, &value, makeSym); }
t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x) {
    std::vector<t_atom> a = valueAtoms(x);
    return a.empty() ? names().empty : atom_getsym(&a[0]);
}
t_max_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, t_atom_long count, const int32_t *values) {
    return setArray(x, count, values, makeLong);
}
t_atom_long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, t_atom_long max, t_atom_long *values) {
    return getArray(x, max, values, [](const t_atom *a) { return atom_getlong(a); });
}
t_max_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, t_atom_long count, const float *values) {
    return setArray(x, count, values, makeFloat);
}
t_atom_long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, t_atom_long max, float *values) {
    return getArray(x, max, values, [](const t_atom *a) { return float(atom_getfloat(a)); });
}
t_max_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, t_atom_long count, t_symbol **values) {
    return setArray(x, count, values, makeSym);
}
t_atom_long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, t_atom_long max, t_symbol **values) {
    return getArray(x, max, values, [](const t_atom *a) { return atom_getsym(a); });
}

// ---- the node interface of a class ----

namespace tessel::runtime::xml {

namespace {
t_max_err refuseSet(t_xmltree_node *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }
} // namespace

void setsEveryField(t_class *c) {
    if (c) c->flags |= CLASS_FLAG_DO_NOT_ZERO;
}

// The structure is read only: writing these would break the tree, so their
// setter refuses whatever the flags say.
void addReadOnlyAttr(t_class *c, const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym(type), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET, nullptr,
                                     reinterpret_cast<method>(refuseSet), int32_t(offset)));
}

} // namespace tessel::runtime::xml

namespace {

t_max_err nodevalueGet(t_xmltree_node *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!x || !ac || !av) return KERNEL_ERR_INVALID_PTR;
    if (x->valueform == XMLTREE_VALUE_NONE) {
        if (!(*ac > 0 && *av)) *av = nullptr;
        *ac = 0;
        return 0;
    }
    return giveAtoms(valueAtoms(x), ac, av);
}

t_max_err nodevalueSet(t_xmltree_node *x, t_object *, t_atom_long ac, t_atom *av) {
    return xmltree_node_nodevalue(x, ac, av);
}

void addMethod(t_class *c, method m, const char *name) { class_addmethod(c, m, name, ATOMTYPE_CANT, 0); }

} // namespace

void xmltree_node_addinterface(t_class *c) {
    if (!c) return;
    class_addattr(c, attr_offset_new("nodevalue", gensym("atom"), 0, reinterpret_cast<method>(nodevalueGet),
                                     reinterpret_cast<method>(nodevalueSet), int32_t(offsetof(t_xmltree_node, value_atoms))));
    addReadOnlyAttr(c, "nodename", "symbol", offsetof(t_xmltree_node, name));
    addReadOnlyAttr(c, "nodetype", "symbol", offsetof(t_xmltree_node, kind));
    addReadOnlyAttr(c, "parentnode", "object", offsetof(t_xmltree_node, parent));
    addReadOnlyAttr(c, "childnodes", "object", offsetof(t_xmltree_node, childnodes));
    addReadOnlyAttr(c, "firstchild", "object", offsetof(t_xmltree_node, firstchild));
    addReadOnlyAttr(c, "lastchild", "object", offsetof(t_xmltree_node, lastchild));
    addReadOnlyAttr(c, "previoussibling", "object", offsetof(t_xmltree_node, previoussibling));
    addReadOnlyAttr(c, "nextsibling", "object", offsetof(t_xmltree_node, nextsibling));
    addReadOnlyAttr(c, "attributes", "object", offsetof(t_xmltree_node, attributes));
    addReadOnlyAttr(c, "ownerdocument", "object", offsetof(t_xmltree_node, ownerdocument));

    addMethod(c, reinterpret_cast<method>(xmltree_node_appendchild), "appendchild");
    addMethod(c, reinterpret_cast<method>(xmltree_node_insertbefore), "insertbefore");
    addMethod(c, reinterpret_cast<method>(xmltree_node_replacechild), "replacechild");
    addMethod(c, reinterpret_cast<method>(xmltree_node_removechild), "removechild");
    addMethod(c, reinterpret_cast<method>(xmltree_node_removeallchildren), "removeallchildren");
    addMethod(c, reinterpret_cast<method>(xmltree_node_haschildnodes), "haschildnodes");
    addMethod(c, reinterpret_cast<method>(xmltree_node_clonenode), "clonenode");
    addMethod(c, reinterpret_cast<method>(sortChildNodes), "sortchildnodes");
    addMethod(c, reinterpret_cast<method>(xmltree_node_setnodevalasstring), "setnodevalueasstring");
    addMethod(c, reinterpret_cast<method>(xmltree_node_getnodevalasstring), "getnodevalueasstring");
    addMethod(c, reinterpret_cast<method>(xmltree_node_nodevalue), "setnodevalueasatoms");
    addMethod(c, reinterpret_cast<method>(xmltree_node_getnodevalue), "getnodevalueasatoms");
}
