// The tipster box class: its set-up, the instance's life, its assistance
// text and what it does when one of the boxes it watches is used or freed.
// The plug-in carries the properties that mark it as one of the runtime's
// own plug-ins and its product version, which the loader compares with the
// runtime's.
#include <cstring>
#include <cstddef>
#include <initializer_list>

#include "tipster.h"
#include "tipster_symbols.h"

// Ties an instance to the patcher's boxes through notifications. Creation sets up the clock, the
// update element and the see-also list, but touches no box; the build does that later and attaches
// through tipster_attach. From then on tipsterNotify tells the watched boxes apart by comparing
// the sender with the record's pointers. Those pointers must therefore be cleared when a box is
// freed, and the ones still set are detached when the instance goes.
TESSEL_OBJECT_PROPERTIES("{\"h31factoryexternal\" : \"yes\"}");
TESSEL_PRODUCT_VERSION(7, 3, 5, 0);

namespace {

t_class *tipsterClass = nullptr;

constexpr float kDefaultHelpFontSize = 11.595187f;
constexpr float kDefaultHelpPanelWidth = 495.0f;

void *tipsterNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<t_tipster *>(object_alloc(tipsterClass));
    if (!x) return nullptr;
    // A first argument that is not an integer, such as an attribute name, leaves the limit at 0.
    x->linelimit = argc > 0 && atom_gettype(argv) == ATOMTYPE_LONG ? int32_t(atom_getlong(argv)) : 0;
    x->clock = clock_new(x, reinterpret_cast<method>(tipster_animate_tick));
    x->update = qelem_new(x, reinterpret_cast<method>(tipster_apply_colors));
    x->direction = 1;
    x->stepcount = 0;
    x->helpfontname = tipster_symbols().arial;
    x->helpfontsize = kDefaultHelpFontSize;
    x->helppanelwidth = kDefaultHelpPanelWidth;
    x->seealso = linklist_new();
    linklist_flags(x->seealso, COLLFLAG_MEMORY);
    // Runs after the defaults are set, so that attributes typed into the box replace them.
    attr_args_process(x, int16_t(argc), argv);
    return x;
}

void tipsterFree(t_tipster *x) {
    if (x->seealso) {
        linklist_clear(x->seealso);
        object_free(x->seealso);
    }
    // The clock goes before the update element, because its task sets that element.
    if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
    if (x->update) qelem_free(x->update);
    for (t_object *box : {x->refbutton, x->seemenu, x->transport})
        if (box) object_detach_byptr(x, box);
}

void tipsterAssist(t_tipster *, void *, t_atom_long kind, t_atom_long, char *text) {
    if (kind == ASSIST_INLET && text) std::strcpy(text, "Hey, nothing expected here... it's just automatic!");
}

// A link button gone takes the animation with it: nothing is left to colour.
void forgetLinkButton(t_tipster *x, t_object *&button) {
    // button refers to the field in the record, so the caller's pointer is cleared too. The clock
    // is stopped first; a tick after qelem_unset could set the element again.
    object_detach_byptr(x, button);
    button = nullptr;
    clock_unset(x->clock);
    qelem_unset(x->update);
}

t_max_err tipsterNotify(t_tipster *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    const t_tipster_symbols &s = tipster_symbols();
    // Watched fields can be null, and a null sender would match the first of them.
    if (!sender) return 0;
    if (sender == x->refbutton) {
        if (msg == s.free) forgetLinkButton(x, x->refbutton);
        else if (msg == s.mousedown && x->classname) classname_openrefpage(x->classname->s_name);
    } else if (sender == x->transport) {
        if (msg == s.free) {
            forgetLinkButton(x, x->transport);
        } else if (msg == s.mousedown && x->classname) {
            // The target is whatever object is bound to the symbol at the time of the click; with
            // none bound the click does nothing.
            if (auto *global = static_cast<t_object *>(s.tessel->s_thing)) {
                t_atom args[2];
                // A fresh symbol for each click, so no two requests share this first argument.
                atom_setsym(args, symbol_unique());
                atom_setsym(args + 1, s.globaltransportfile);
                typedmess(global, s.openfile, 2, args);
            }
        }
    } else if (sender == x->seemenu) {
        if (msg == s.modified) {
            tipster_menu_chosen(x, x->seemenu);
        } else if (msg == s.free) {
            // Unlike the link buttons, the menu has no part in the animation, so the clock keeps
            // running.
            object_detach_byptr(x, x->seemenu);
            x->seemenu = nullptr;
        }
    }
    return 0;
}

} // namespace

void tipster_attach(t_tipster *x, t_object *box) {
    // The test does the attaching itself; the lines below run only when that first attempt fails.
    if (!box || object_attach_byptr(x, box) == KERNEL_ERR_NONE) return;
    // Only registered objects can be attached to: a box without a
    // registration gets one of its own.
    object_register(tipster_symbols().nobox, symbol_unique(), box);
    object_attach_byptr(x, box);
}

extern "C" TESSEL_API void ext_main(void *) {
    // Has to come first: tipsterNew and the build take their symbols from this table.
    tipster_intern_symbols();
    t_class *c = class_new("tipster", reinterpret_cast<method>(tipsterNew), reinterpret_cast<method>(tipsterFree),
                           int32_t(sizeof(t_tipster)), nullptr, ATOMTYPE_GIMME, 0);
    // Both messages run the same build, so a double click refreshes a header that loading has
    // already made.
    class_addmethod(c, reinterpret_cast<method>(tipster_build), "loadbang", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(tipster_build), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(tipsterAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(tipsterNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(method_true), "undocumented", ATOMTYPE_CANT, 0);
    // The attributes write straight into the record at these offsets, so each type name must match
    // its field: a symbol pointer here, 32-bit floats for the two below.
    class_addattr(c, attr_offset_new("helpfontname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_tipster, helpfontname))));
    class_addattr(c, attr_offset_new("helpfontsize", gensym("float32"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_tipster, helpfontsize))));
    class_addattr(c, attr_offset_new("helppanelwidth", gensym("float32"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_tipster, helppanelwidth))));
    class_register(gensym("box"), c);
    // tipsterNew allocates from this pointer, so it must be set before the first instance is made.
    tipsterClass = c;
}
