// The old-form creator table: the messages of the object bound to "#N",
// one per object kind of the older text patcher form. Reading such a
// patcher evaluates its lines as messages to "#N"; the object maker also
// calls these creators for the names that the file-name table maps here
// (classes made only on first use, such as "float" and "select").
//
// creator_table_init runs at start-up step 18: it adds the creators to the
// object maker (the catch-all "anything" is the file layer's; "setclock" is
// entered by setclock_initclass) and enters their names in the class-file
// name table, so that both box text ("f 2.5", "sel 3", "setclock c") and
// newobj_create_byname reach them. A class whose name the object maker makes
// takes the maker's entry as its constructor. The operator classes' word
// names ("plus" for "+") use the same table.
#include <initializer_list>

#include "editing/preset_box.h"
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "kernel/static_symbols.h"
#include "tessel/builtins/midi.h"
#include "tessel/builtins/setclock.h"
#include "kernel/dispatch.h"
#include "tessel/files/nametable.h"
#include "tessel/files/object_byname.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

// The patcher an old-form reader made for itself and waits to fill, else a
// new one with the rectangle (through single precision, as stored).
void *creatorVpatcher(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom) {
    t_symbol *waiting = gensym("#PO");
    if (waiting->s_thing) {
        void *p = waiting->s_thing;
        waiting->s_thing = nullptr;
        return p;
    }
    t_atom av[6];
    atom_setfloat(av, double(float(left)));
    atom_setfloat(av + 1, double(float(top)));
    atom_setfloat(av + 2, double(float(right - left)));
    atom_setfloat(av + 3, double(float(bottom - top)));
    atom_setlong(av + 4, 1);
    atom_setlong(av + 5, 0);
    return object_new_typed(gensym("nobox"), gensym("jpatcher"), 6, av);
}

// The holder of an older file's preset slots, which the preset box after
// it takes over.
void *creatorVpreset(t_atom_long n) { return vpreset_new(n); }

void *creatorPicture(t_symbol *, t_atom_long, t_atom *) { return picture_create(); }

// Makes no object: the atoms become the shared list that the reader of an
// old-form box line takes its arguments from.
void *creatorComlet(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_symbol *shared = gensym("g_inout_binlet");
    if (!shared->s_thing) shared->s_thing = binbuf_new();
    if (shared->s_thing) binbuf_set(static_cast<t_binbuf *>(shared->s_thing), nullptr, argc, argv);
    return nullptr;
}

void *creatorFloat(double value) { return float_create(value); }
void *creatorUnpack(t_symbol *s, t_atom_long argc, t_atom *argv) { return unpack_create(s, argc, argv); }
void *creatorSwap(t_symbol *s, t_atom_long argc, t_atom *argv) { return swap_create(s, argc, argv); }
void *creatorSelect(t_symbol *s, t_atom_long argc, t_atom *argv) { return select_create(s, argc, argv); }
void *creatorStripnote() { return stripnote_create(); }
void *creatorOpened(t_symbol *type, t_symbol *patcherName) { return opened_create(type, patcherName); }

// A sequencer, declaring its class when the start-up has not yet.
void *creatorSeq(t_symbol *, t_atom_long argc, t_atom *argv) {
    seq_initclass();
    return object_new_typed(gensym("box"), gensym("seq"), argc, argv);
}

void *creatorVtable(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_object *made = newobj_create_byname(gensym("table"), int16_t(argc), argv, nullptr);
    loader_setpath(0, 0);
    return made;
}

} // namespace

void creator_table_init() {
    t_class *c = tessel::kernel::objectMakerClass();
    if (!c || class_messlist_lookup(c, gensym("vpatcher"))) return;
    class_addmethod(c, M(creatorVpatcher), "vpatcher", ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(creatorVpreset), "vpreset", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, M(creatorPicture), "picture", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorComlet), "comlet", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorFloat), "f", ATOMTYPE_DEFFLOAT, 0);
    class_addmethod(c, M(creatorFloat), "float", ATOMTYPE_DEFFLOAT, 0);
    class_addmethod(c, M(creatorUnpack), "unpack", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorSwap), "swap", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorSwap), "fswap", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorSelect), "select", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorSelect), "sel", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorVtable), "vtable", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorSeq), "seq", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(creatorStripnote), "stripnote", 0);
    setclock_initclass();
    class_addmethod(c, M(creatorOpened), "opened", ATOMTYPE_DEFSYM, ATOMTYPE_DEFSYM, 0);
    tessel::kernel::objectMakerMessagesChanged();
    // The names made only through this table are found by the object
    // maker under their own file names, which are these messages.
    for (const char *name : {"f", "float", "sel", "select", "swap", "fswap", "opened"})
        nametab_add(gensym(name), gensym(name), ps_emptysymbol);
}

} // namespace tessel::builtins
