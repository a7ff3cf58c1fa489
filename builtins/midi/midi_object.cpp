// The argument parser and port binding of the MIDI input and output
// classes: a port named by its name or letter, or numbered by channel
// across devices; the messages and the "name" attribute that choose a port
// later; and the re-binding when a bound port is deleted.
//
// The sixteen port-bound classes share this file, the port menus
// (port_menus.cpp, the popup through sysmenu_cmdid_popup) and the "name"
// attribute; channel_input.cpp, raw_input.cpp, channel_output.cpp,
// midiparse.cpp and midiformat.cpp are one family each, and output calls the
// driver's send function on the calling thread. A fixed channel is tested one
// way for every class: counted from the port's first channel modulo 16 when
// the object has a port, across all devices when it has none. The file keeps
// a list of the live MIDI objects, since the walk of the patchers reaches
// only windowed ones.
#include "builtins/midi/midi_object.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>
#include <cstdio>
#include <string>

#include "builtins/midi/port_system.h"
#include "builtins/objects/builtin_class.h"
#include "kernel/char_class.h"
#include "object/through.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::midi {

namespace {

// Every live object of the four families. A deleted port is reported to
// each directly: the walk of the patchers reaches only patchers in windows,
// and an object anywhere else must not keep the freed record.
std::mutex liveLock;
std::vector<MidiObject *> &liveObjects() {
    static std::vector<MidiObject *> list;
    return list;
}

// "#1", "#2" ...: an argument of an enclosing patcher not yet replaced.
bool isPatcherArgument(const t_atom &a) {
    if (a.a_type != ATOMTYPE_SYM) return false;
    const char *t = a.a_w.w_sym->s_name;
    return t[0] == '#' && tessel::kernel::isDigit(t[1]);
}

int32_t directionOf(const MidiObject *x) { return isInputFamily(x->bind.family) ? 1 : 0; }

bool ignoresChoices(const MidiObject *x) { return x->bind.plug != nullptr; }

void bindTo(MidiObject *x, t_sysmidiport *p) { x->bind.port = p; }

// ---- choosing a port ----

void choosePortByName(MidiObject *x, t_symbol *s) {
    if (ignoresChoices(x) || !s) return;
    if (isInputFamily(x->bind.family)) {
        Resolved r = resolvePort(s, 1);
        if (!r.found) return;
        bindTo(x, sysmidi_idtoport(r.id, 1));
        x->bind.abbrev = uint8_t(r.abbrev);
        return;
    }
    t_sysmidiport *p = sysmidi_nametoport(s, 0);
    int32_t abbrev = p ? p->abbrev : 0;
    if (!p && s->s_name[0] && !s->s_name[1]) {
        abbrev = static_cast<unsigned char>(s->s_name[0]) - 96;
        p = abbrevToPort(abbrev, 0);
    }
    if (!p) return;
    bindTo(x, p);
    x->bind.abbrev = uint8_t(abbrev);
    if (x->bind.family == Family::ChannelOutput) x->bind.portFixed = 1;
}

void *midiPort(MidiObject *x, t_symbol *s) {
    choosePortByName(x, s);
    return nullptr;
}

void *midiAnything(MidiObject *x, t_symbol *s, t_atom_long, t_atom *) {
    choosePortByName(x, s);
    return nullptr;
}

void *midiDblclick(MidiObject *x) {
    if (ignoresChoices(x)) return nullptr;
    t_sysmidiport *choice = x->bind.port;
    int32_t flags = isRawFamily(x->bind.family) ? 1 : 0;
    if (!portPopup(&x->ob, flags, &choice, directionOf(x))) return nullptr;
    switch (x->bind.family) {
    case Family::RawInput:
    case Family::RawOutput:
        if (choice) bindTo(x, choice);
        break;
    case Family::ChannelInput: bindTo(x, choice); break;
    case Family::ChannelOutput:
        bindTo(x, choice);
        x->bind.portFixed = choice ? 1 : 0;
        break;
    }
    return nullptr;
}

void *midiEnumerate(MidiObject *x, int32_t *count, t_symbol ***items) {
    if (count) *count = 0;
    if (items) *items = nullptr;
    bool raw = isRawFamily(x->bind.family);
    if (raw && x->bind.plug) return nullptr;
    portMenuItems(raw ? 1 : 0, x->bind.port, directionOf(x), count, items);
    return nullptr;
}

void *midiItemChosen(MidiObject *x, t_atom_long position) {
    if (isRawFamily(x->bind.family)) {
        if (t_sysmidiport *p = visiblePort(int32_t(position - 1), directionOf(x))) bindTo(x, p);
        return nullptr;
    }
    bool output = x->bind.family == Family::ChannelOutput;
    if (position == 1) {
        bindTo(x, nullptr);
        if (output) x->bind.portFixed = 0;
        return nullptr;
    }
    // Items 0 and 2 are separators.
    if (t_sysmidiport *p = position >= 3 ? visiblePort(int32_t(position - 3), directionOf(x)) : nullptr) {
        bindTo(x, p);
        if (output) x->bind.portFixed = 1;
    }
    return nullptr;
}

void *midiPortDeleted(MidiObject *x, t_sysmidiport *port) {
    if (!port || port != x->bind.port) return nullptr;
    bindTo(x, nullptr);
    bool rebinds = !x->bind.plug || x->bind.family == Family::RawOutput;
    if (!rebinds) return nullptr;
    int32_t dir = directionOf(x);
    t_sysmidiport *p = x->bind.abbrev ? abbrevToPort(x->bind.abbrev, dir) : nullptr;
    if (!p) p = visiblePort(0, dir);
    bindTo(x, p);
    return nullptr;
}

void *midiEnable(MidiObject *x, t_atom_long on) {
    x->bind.enabled = on ? 1 : 0;
    return nullptr;
}

// ---- the "name" attribute ----

t_max_err nameGet(MidiObject *x, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(*av, x->bind.port ? x->bind.port->name : gensym(""));
    return KERNEL_ERR_NONE;
}

t_max_err nameSet(MidiObject *x, t_object *, t_atom_long ac, t_atom *av) {
    t_symbol *text = ac > 0 && av && atom_gettype(av) == ATOMTYPE_SYM ? atom_getsym(av) : gensym("");
    if (x->bind.family == Family::ChannelInput && x->bind.plug) return KERNEL_ERR_NONE;
    t_sysmidiport *p = fragmentToPort(text->s_name, directionOf(x));
    if (!p) return KERNEL_ERR_NONE;
    bindTo(x, p);
    if (x->bind.family == Family::ChannelOutput) x->bind.portFixed = 1;
    return KERNEL_ERR_NONE;
}

} // namespace

void *midiobjectParseArgs(MidiMaker maker, int32_t isinput, t_symbol *classname, t_atom_long argc, t_atom *argv) {
    if (argc < 0 || !argv) argc = 0;
    if (argc > INT16_MAX) argc = INT16_MAX;
    int16_t plain = int16_t(attr_args_offset(int16_t(argc), argv));
    ParsedArgs args;
    if (argc == 0) return maker(classname, args);
    int16_t i = 0;
    if (plain > 0 && argv[0].a_type == ATOMTYPE_SYM) {
        if (isPatcherArgument(argv[0])) {
            if (plain >= 3) {
                args.id = 1;
                i = 1;
            }
        } else {
            Resolved r = resolvePort(atom_getsym(argv), isinput);
            args.id = r.id;
            args.abbrev = r.abbrev;
            args.found = r.found ? 1 : 0;
            i = 1;
        }
    }
    args.count = int16_t(plain - i);
    for (int16_t k = 0; k < 2 && i + k < plain; ++k) {
        const t_atom &a = argv[i + k];
        int32_t value = 0;
        if (a.a_type == ATOMTYPE_LONG) value = int32_t(a.a_w.w_long);
        else if (isPatcherArgument(a)) value = 1;
        else {
            error("%s: bad argument", classname->s_name);
            return nullptr;
        }
        (k == 0 ? args.number1 : args.number2) = value;
    }
    MidiObject *x = maker(classname, args);
    if (x) attr_args_process(x, int16_t(argc), argv);
    return x;
}

void midiobjectBegin(MidiObject *x, Family family, int16_t abbrev) {
    {
        std::lock_guard<std::mutex> g(liveLock);
        liveObjects().push_back(x);
    }
    openPorts();
    x->bind.family = family;
    x->bind.port = nullptr;
    x->bind.abbrev = uint8_t(abbrev);
    x->bind.enabled = 1;
    x->bind.portFixed = 0;
    x->bind.plug = nullptr;
    t_object *patcher = tessel::builtins::patcherBeingBuilt();
    void *iface = nullptr;
    if (patcher && object_obex_lookup(patcher, gensym("##pluginterface##"), &iface) == KERNEL_ERR_NONE && iface &&
        object_attr_getlong(iface, gensym("plugcontext")) != 2)
        x->bind.plug = static_cast<t_object *>(iface);
}

void midiobjectEnd(MidiObject *x) {
    std::lock_guard<std::mutex> g(liveLock);
    auto &l = liveObjects();
    l.erase(std::remove(l.begin(), l.end(), x), l.end());
}

void tellMidiObjectsOfDeletion(t_symbol *selector, t_sysmidiport *port) {
    int32_t isinput = selector == gensym("inportdeleted");
    std::vector<MidiObject *> objects;
    {
        std::lock_guard<std::mutex> g(liveLock);
        objects = liveObjects();
    }
    for (MidiObject *x : objects)
        if (isInputFamily(x->bind.family) == (isinput != 0)) midiPortDeleted(x, port);
}

t_sysmidiport *midiobjectPort(MidiObject *x) {
    if (!x->bind.port && x->bind.plug)
        x->bind.port = static_cast<t_sysmidiport *>(
            object_method(x->bind.plug, gensym(isInputFamily(x->bind.family) ? "midiinport" : "midioutport")));
    return x->bind.port;
}

void midiobjectAddCommon(t_class *c, Family family) {
    using M = method;
    class_addmethod(c, M(midiEnable), "enable", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(midiPort), "port", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(midiAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(midiDblclick), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midiPortDeleted), isInputFamily(family) ? "inportdeleted" : "outportdeleted", ATOMTYPE_CANT,
                    0);
    class_addmethod(c, M(midiEnumerate), "objectspecific_enumerate", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(midiItemChosen), "objectspecific_itemchosen", ATOMTYPE_CANT, 0);
    t_symbol *sym = gensym("symbol");
    class_addattr(c, attr_offset_new("name", sym, 0, M(nameGet), M(nameSet), 0));
    t_atom label;
    atom_setsym(&label, gensym(str_tr("Port Name")));
    class_attr_addattr_atoms(c, "name", "label", sym, 0, 1, &label);
    class_attr_addattr_parse(c, "name", "style", sym, 0, "text_onesymbol");
    class_attr_addattr_parse(c, "name", "basic", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "name", "category", sym, 0, "Behavior");
}

void midiAssistText(char *buffer, const char *text) {
    if (buffer) std::snprintf(buffer, 512, "%s", text ? text : "");
}

namespace {

// Objects of the global scheduler join the relay itself; objects of a
// private scheduler join that scheduler's peer.
t_object *relaySchedulerOf(t_object *x) {
    t_object *s = scheduler_fromobject(x);
    return s == scheduler_fromobject(nullptr) ? nullptr : s;
}

} // namespace

t_through *midiJoinRelay(const char *prefix, t_symbol *classname, t_object *x) {
    std::string name = std::string(prefix) + classname->s_name + "##";
    t_through *relay = through_new(gensym(name.c_str()));
    if (relay) through_add(relay, relaySchedulerOf(x), x);
    return relay;
}

void midiLeaveRelay(t_through *relay, t_object *x) {
    if (!relay) return;
    through_removepeer(relay, relaySchedulerOf(x), x);
    // The registration's count keeps the relay for the run, so this is
    // never the last one.
    std::atomic_ref<int32_t>(relay->refcount).fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace tessel::midi
