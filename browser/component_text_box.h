// What the browser's text boxes ("markup", "browsersearch") share: each is a
// record that begins with its t_jbox and holds a `component` (its own view,
// null while no patcher view shows it) and a `text` symbol. Main thread only.
#pragma once

#include <memory>

#include "box/box_making.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/object.h"

namespace tessel::browser {

// A new box of class `c` from its dictionary argument, with an empty text;
// `init` sets the record's other fields before the box reads its attributes.
template <class Box, class Init> Box *makeComponentTextBox(t_class *c, t_atom_long argc, t_atom *argv, Init init) {
    return box::newBoxFromDictionary<Box>(c, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH, 0, argc, argv,
                                          [&init](Box *x) {
                                              x->component = nullptr;
                                              x->text = gensym("");
                                              init(x);
                                          });
}

// Makes the box's view and hands it to the patcher view, which owns it.
template <class View, class Box> void showComponentInView(Box *x, t_object *view) {
    auto c = std::make_unique<View>(x);
    c->setVisible(true);
    x->component = c.get();
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
}

// The atoms as one text, or the empty symbol when there are none or they
// make no text.
inline t_symbol *textOfAtoms(t_atom_long argc, t_atom *argv) {
    t_atom_long size = 0;
    char *text = nullptr;
    if (argc <= 0 || atom_gettext(argc, argv, &size, &text, 2) != KERNEL_ERR_NONE || !text) return gensym("");
    t_symbol *s = gensym(text);
    sysmem_freeptr(text);
    return s;
}

} // namespace tessel::browser
