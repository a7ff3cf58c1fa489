// The box "tesselviewerbox" that the console patcher holds over its whole
// area: each patcher view that shows it gets a table of the console's data
// view, and the box follows the size of the view it stands in. Main thread
// only.
#include "inspector/console/postwindow.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::inspector {

namespace {

// The class's view-hosting, font and colour attributes; a new box draws
// without a border, can be highlighted and grows both ways.
constexpr int32_t kViewerBoxClassFlags = 0x100000 | JBOX_FONTATTR | JBOX_COLOR;
constexpr int32_t kViewerBoxNewFlags = JBOX_NOBORDER | JBOX_GROWBOTH | JBOX_CANHILITE;

struct ViewerBox {
    t_jbox box;
};

t_class *boxClass = nullptr;

t_jdataview *consoleDataView() {
    t_postwindow *x = postwindow_current();
    return x ? tesselviewer_dataview(x->viewer) : nullptr;
}

void *boxNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<ViewerBox *>(object_alloc(boxClass));
    if (!x) return nullptr;
    if (jbox_new(&x->box, kViewerBoxNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void boxFree(ViewerBox *x) { jbox_free(&x->box); }

void *newpatcherview(ViewerBox *x, t_object *view) {
    if (t_jdataview *dv = consoleDataView()) jdataview_patchervis(dv, &x->box.b_ob, view);
    return nullptr;
}

void *freepatcherview(ViewerBox *, t_object *view) {
    if (t_jdataview *dv = consoleDataView()) jdataview_patcherinvis(dv, view);
    return nullptr;
}

t_max_err boxNotify(ViewerBox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
}

// The offered size less the box's place in the view, both ways.
void *containersizechange(ViewerBox *x, double width, double height, double *outwidth, double *outheight) {
    return reinterpret_cast<void *>(
        intptr_t(jdataview_containersizechange(&x->box.b_ob, width, height, outwidth, outheight, 1, 1)));
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

} // namespace

void tesselviewerbox_initclass() {
    if (boxClass) return;
    t_class *c = class_new("tesselviewerbox", fn(boxNew), fn(boxFree), int32_t(sizeof(ViewerBox)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, kViewerBoxClassFlags);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addmethod(c, fn(newpatcherview), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(freepatcherview), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(boxNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(containersizechange), "containersizechange", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    boxClass = c;
}

} // namespace tessel::inspector
