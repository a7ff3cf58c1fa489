// The reference side's elements and their groups.
#include "browser/reference_entries.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "editing/drag_service.h"
#include "object/method_cast.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

namespace tessel::browser {

namespace {

// Makes, drags, opens, filters and frees the elements and groups behind the reference lists. The
// first element made registers the class and leaves it in this pointer, from which elements are
// allocated. A group counts visible elements as they are appended and recounts them on filtering,
// while row lookup walks the same list and skips hidden ones. The two agree only while the visible
// bytes of listed elements change through the filter.
t_class *elementClass = nullptr;

t_symbol *orEmpty(t_symbol *s) { return s ? s : gensym(""); }

std::string lowered(const char *s) {
    std::string out = s ? s : "";
    // The cast matters: tolower is undefined for negative values, which bytes above 127 become
    // where char is signed.
    for (char &c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isDocument(t_symbol *type) {
    return type == gensym("tutorial") || type == gensym("vignette") || type == gensym("topic");
}

// The drag's question for the item's name, answered through the address.
void *elementGetname(t_refelement *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

void *elementNew() { return refelement_new(nullptr, nullptr); }

} // namespace

void referenceelement_initclass() {
    // Reached again for each element made, so only the first call may register the class.
    if (elementClass) return;
    t_class *c = class_new("referenceelement", M(elementNew), nullptr, int32_t(sizeof(t_refelement)), nullptr, 0);
    class_addmethod(c, M(elementGetname), "getname", ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_refelement, dragrole))));
    class_register(gensym("nobox"), c);
    elementClass = c;
}

t_refelement *refelement_new(t_symbol *name, t_symbol *type, t_symbol *target, t_symbol *displayname,
                             t_symbol *description) {
    referenceelement_initclass();
    auto *x = static_cast<t_refelement *>(object_alloc(elementClass));
    if (!x) return nullptr;
    x->name = orEmpty(name);
    x->type = orEmpty(type);
    // Stays null when none is given, unlike the other symbols, since null means the element opens
    // here.
    x->target = target;
    x->displayname = orEmpty(displayname);
    x->description = orEmpty(description);
    x->visible = 1;
    x->dragrole = x->type == gensym("object") ? gensym("object") : x->type;
    return x;
}

t_jdrag *refelement_drag(const t_refelement *e) {
    if (!e) return nullptr;
    t_jdrag *drag = jdrag_new();
    t_refelement *copy = drag ? refelement_new(e->name, e->type, e->target, e->displayname, e->description) : nullptr;
    if (!copy) return nullptr;
    editing::dragOwnItem(&copy->ob);
    return drag;
}

void refelement_open(t_refelement *x) {
    if (!x || !*x->name->s_name) return;
    if (x->type == gensym("object")) {
        classname_openhelp(x->name->s_name);
    } else if (isDocument(x->type)) {
        if (auto *app = static_cast<t_object *>(gensym("tessel")->s_thing)) {
            t_atom a;
            atom_setsym(&a, x->name);
            object_method_typed(app, gensym("showdoc"), 1, &a, nullptr);
        }
    }
}

void refgroup_init(t_refgroup *g) {
    g->rowcount = 0;
    g->elements = linklist_new();
    g->open = 1;
    g->showingall = 0;
}

void refgroup_free(t_refgroup *g) {
    if (g->elements) object_free(g->elements);
    // Cleared so that a second free does nothing and a later append, lookup or filter finds a
    // group without a list.
    g->elements = nullptr;
    g->rowcount = 0;
}

void refgroup_append(t_refgroup *g, t_refelement *e) {
    if (!e) return;
    if (!g->elements || linklist_append(g->elements, e) < 0) {
        // The group takes the element even when it cannot store it, so the caller must not use it
        // after this call.
        object_free(e);
        return;
    }
    if (e->visible) ++g->rowcount;
}

t_refelement *refgroup_row(t_refgroup *g, int32_t k) {
    if (!g->elements || k < 0) return nullptr;
    const t_atom_long n = linklist_getsize(g->elements);
    for (t_atom_long i = 0; i < n; ++i) {
        auto *e = static_cast<t_refelement *>(linklist_getindex(g->elements, i));
        // k drops only at visible elements, because the test stops early at hidden ones. With
        // visible bytes 1, 0, 1 and k = 1, the first lowers k to 0, the second is skipped and the
        // third is returned.
        if (e && e->visible && k-- == 0) return e;
    }
    return nullptr;
}

void refgroup_filter(t_refgroup *g, const std::string &text) {
    g->rowcount = 0;
    if (!g->elements) return;
    const std::string wanted = lowered(text.c_str());
    const t_atom_long n = linklist_getsize(g->elements);
    for (t_atom_long i = 0; i < n; ++i) {
        auto *e = static_cast<t_refelement *>(linklist_getindex(g->elements, i));
        if (!e) continue;
        // Only the name is searched, not the display name or description that a row may show
        // instead.
        e->visible = wanted.empty() || lowered(e->name->s_name).find(wanted) != std::string::npos;
        if (e->visible) ++g->rowcount;
    }
}

t_refsection *refsection_new(t_symbol *key, t_symbol *label) {
    // Plain new leaves these fields unset, so each must be filled here, the group's through
    // refgroup_init.
    auto *s = new t_refsection;
    s->key = orEmpty(key);
    s->label = orEmpty(label);
    refgroup_init(&s->group);
    return s;
}

void refsection_free(t_refsection *s) {
    if (!s) return;
    refgroup_free(&s->group);
    delete s;
}

} // namespace tessel::browser
