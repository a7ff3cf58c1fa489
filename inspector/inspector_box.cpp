// The inspector box "inspector": the box that an inspector window's locked
// patcher holds. It keeps the objects it inspects and the window's
// controller, and each view of its patcher shows the rows of the first
// inspected object's visible attributes inside the box (the box's
// component owns that view). Main thread only.
#include "inspector/inspector_box.h"

#include <cstddef>
#include <new>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/preferences_internal.h"
#include "box/box_internal.h"
#include "inspector/inspector_recent.h"
#include "inspector/inspector_rows_view.h"
#include "inspector/single_inspector.h"
#include "object/liveness.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::inspector {

namespace {

constexpr int32_t kInspectorClassFlags = JBOX_FONTATTR | JBOX_COLOR;
constexpr int32_t kInspectorNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH;
constexpr t_atom_long kMaxInspectees = 64;
constexpr double kDefaultNameWidth = 160;

struct InspectorBox {
    t_jbox box;
    t_jrgba brgba, frgba;
    double rowheight;
    double name_width;
    char autosize, boxtarget, attrvisible, cluelookupattr;
    t_symbol *clueclass;
    t_object *controller; // the single inspector that owns the window; not owned
    t_atom_long count;
    t_object *inspectees[kMaxInspectees];
    // The view a patcher view shows inside the box, while one does; the
    // box's component owns it.
    juce::Component::SafePointer<InspectorRowsView> *shown;
};

t_class *boxClass = nullptr;


void *boxNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<InspectorBox *>(object_alloc(boxClass));
    if (!x) return nullptr;
    x->shown = new (std::nothrow) juce::Component::SafePointer<InspectorRowsView>();
    if (!x->shown || jbox_new(&x->box, kInspectorNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->rowheight = 24;
    x->name_width = kDefaultNameWidth;
    x->clueclass = gensym("inspector");
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void boxFree(InspectorBox *x) {
    jbox_free(&x->box);
    delete x->shown;
    x->shown = nullptr;
}

// The inspected objects come as longs holding their addresses. A box read
// from a file could name any address: only live objects are taken.
t_max_err setInspectees(InspectorBox *x, void *, t_atom_long ac, t_atom *av) {
    x->count = 0;
    for (t_atom_long i = 0; av && i < ac && x->count < kMaxInspectees; ++i) {
        if (av[i].a_type != ATOMTYPE_LONG) continue;
        auto *o = reinterpret_cast<t_object *>(intptr_t(av[i].a_w.w_long));
        if (o && object::isLiveObject(o)) x->inspectees[x->count++] = o;
    }
    return KERNEL_ERR_NONE;
}

t_max_err getInspectees(InspectorBox *x, void *, t_atom_long *ac, t_atom **av) {
    t_atom *a = box::getterAtoms(ac, av, x->count ? x->count : 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    if (!x->count) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    for (t_atom_long i = 0; i < x->count; ++i) atom_setlong(a + i, t_atom_long(intptr_t(x->inspectees[i])));
    return KERNEL_ERR_NONE;
}

// The first inspected object, when it is still there.
t_object *firstInspectee(InspectorBox *x) {
    return x->count > 0 && object::isLiveObject(x->inspectees[0]) ? x->inspectees[0] : nullptr;
}

// The column of setting names is as wide as the controller asks (the
// inspected object customises its inspector), else the box's own.
int nameWidth(InspectorBox *x) {
    if (x->controller && object::isLiveObject(x->controller))
        if (object_attr_get(x->controller, gensym("name_width"))) {
            const double w = object_attr_getfloat(x->controller, gensym("name_width"));
            if (w > 0) return int(w);
        }
    return int(x->name_width);
}

void *newpatcherview(InspectorBox *x, t_object *view) {
    t_object *inspected = firstInspectee(x);
    if (!view || !inspected) return nullptr;
    auto rows = std::make_unique<InspectorRowsView>(inspected, nameWidth(x));
    if (x->shown) *x->shown = rows.get();
    object_method(view, gensym("setcontainedcomponent"), x, rows.release());
    return nullptr;
}

void *freepatcherview(InspectorBox *x, t_object *) {
    if (x->shown) *x->shown = nullptr;
    return nullptr;
}

// The rows a view shows, for the window's controller and the tests.
void *getinspectorview(InspectorBox *x) { return x->shown ? x->shown->getComponent() : nullptr; }

t_atom_long containersizechange(InspectorBox *, double, double) { return 1; }

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

void addCharAttr(t_class *c, const char *name, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, nullptr, int32_t(offset)));
}

void registerBoxClass() {
    if (boxClass) return;
    t_class *c = class_new("inspector", fn(boxNew), fn(boxFree), int32_t(sizeof(InspectorBox)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, kInspectorClassFlags);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addmethod(c, fn(newpatcherview), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(freepatcherview), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getinspectorview), "getinspectorview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(containersizechange), "containersizechange", ATOMTYPE_CANT, 0);
    for (auto [name, offset] : {std::pair{"brgba", offsetof(InspectorBox, brgba)},
                                std::pair{"frgba", offsetof(InspectorBox, frgba)}})
        class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, int32_t(offset)));
    class_addattr(c, attr_offset_new("rowheight", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(InspectorBox, rowheight))));
    class_addattr(c, attr_offset_new("name_width", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(InspectorBox, name_width))));
    addCharAttr(c, "autosize", offsetof(InspectorBox, autosize));
    addCharAttr(c, "boxtarget", offsetof(InspectorBox, boxtarget));
    addCharAttr(c, "attrvisible", offsetof(InspectorBox, attrvisible));
    addCharAttr(c, "cluelookupattr", offsetof(InspectorBox, cluelookupattr));
    class_addattr(c, attr_offset_new("clueclass", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(InspectorBox, clueclass))));
    class_addattr(c, attr_offset_new("controller", gensym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(InspectorBox, controller))));
    class_addattr(c, attribute_new("inspectees", gensym("atom"), ATTR_FLAG_USER_NO_SET, fn(getInspectees),
                                   fn(setInspectees)));
    class_register(gensym("box"), c);
    boxClass = c;
}

} // namespace

void inspectorClassesInit() {
    static bool done = false;
    if (done) return;
    done = true;
    box::inspectorPreferencesDefine();
    // The recently changed attributes follow the preference file.
    app::preferences_addwatcher(recentPreferenceListener);
    registerBoxClass();
    singleInspectorClassInit();
}

} // namespace tessel::inspector
