// Applying a prototype to a box: the box is replaced, in its place and with
// its cords, by the box its class's prototype of that name describes, as
// one step named after the prototype. A prototype of the older form is a
// patcher file whose first box is the prototype's box.
#include <string>

#include "editing/controller_edits.h"
#include "tessel/editing/prototypes.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

// The class whose prototypes a box takes: the object an object box holds,
// else the box's own.
t_symbol *prototypeClassOf(t_object *box) {
    t_object *held = jbox_get_object(box);
    return object_classname(held ? held : box);
}

// The first box of an older prototype file, a patcher in the binary message
// form (its "#N vpatcher" line read into the patcher made for it), written
// as a patcher writes its boxes ({"boxes": [...]}); null when the file gives
// none.
t_dictionary *readOlderPrototype(const t_prototype_entry *entry) {
    t_binbuf *b = binbuf_new();
    if (!b) return nullptr;
    t_dictionary *out = nullptr;
    if (binbuf_read(b, entry->filename->s_name, entry->path, 1) == 0) {
        if (auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr))) {
            jpatcher_frombinbuf(p, b, 1);
            if (t_object *first = jpatcher_get_firstobject(p)) {
                t_atom a;
                atom_setobj(&a, first);
                out = dictionary_new();
                if (out && jpatcher_boxes_todictionary(p, out, 1, &a) != KERNEL_ERR_NONE) {
                    object_free(out);
                    out = nullptr;
                }
            }
            object_free(p);
        }
    }
    object_free(b);
    return out;
}

} // namespace

t_max_err jpatchercontroller_replacebox(t_object *controller, t_dictionary *replacement, t_atom *box) {
    if (!box || !replacement) return KERNEL_ERR_GENERIC;
    t_atom args[3];
    atom_setlong(args, 0);
    atom_setobj(args + 1, replacement);
    args[2] = *box;
    return jpatchercontroller_replace(controller, gensym("replace"), 3, args);
}

t_max_err jpatchercontroller_applyprototype(t_object *controller, t_object *box, t_symbol *name) {
    if (!controller || !box || !name || !*name->s_name) return KERNEL_ERR_GENERIC;
    t_symbol *cls = prototypeClassOf(box);
    t_dictionary *d = nullptr;
    if (prototypes_getdictionary(cls, name, &d) != KERNEL_ERR_NONE || !d) {
        d = nullptr;
        if (t_prototype_entry *entry = prototypes_find(cls, name)) d = readOlderPrototype(entry);
    }
    if (!d) return KERNEL_ERR_GENERIC;
    const std::string step = tessel::editing::transactionText("applyprototype") + " (" + name->s_name + ")";
    jpatchercontroller_begintransaction(controller, step.c_str());
    t_atom a;
    atom_setobj(&a, box);
    jpatchercontroller_replacebox(controller, d, &a);
    jpatchercontroller_endtransaction(controller);
    object_free(d);
    // The answer is the same whether or not the box was replaced.
    return KERNEL_ERR_GENERIC;
}
