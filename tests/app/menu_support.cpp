/*
 * Supplies the receivers, constructors and lookups that the menu tests share. A recorder is an
 * object bound to a symbol: messages sent to it become text lines in one shared list, and the
 * event context of the latest one is kept beside them. Its replies to update requests come from a
 * shared value that tests set beforehand. These values last for the whole run, so a test has to
 * reset what it depends on.
 */
#include "menu_support.h"

#include <map>

#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysmenu.h"

namespace tessel::test {

namespace {

struct Recorder {
    // The header must stay first, because recorders are passed around as t_object pointers and
    // cast back.
    t_object ob;
    t_object *assoc;
};

void *record(Recorder *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    std::string line = s->s_name;
    for (t_atom_long i = 0; i < argc; ++i) {
        line += ' ';
        if (argv[i].a_type == ATOMTYPE_SYM)
            line += argv[i].a_w.w_sym->s_name;
        else if (argv[i].a_type == ATOMTYPE_OBJ)
            line += "obj";
        else
            line += std::to_string(atom_getlong(&argv[i]));
    }
    menuMessages().push_back(line);
    // Read while the message is being delivered. Without a current context the record goes back to
    // its defaults, so nothing from an earlier message is mistaken for this one.
    t_eventcontext *ec = eventcontext_get();
    menuMessageContext() = ec ? SeenContext{ec->kind, ec->variant, ec->object} : SeenContext{};
    return nullptr;
}

// The caller must pass a scratch value of 0. Otherwise the reply is -2, which matches none of the
// answers the tests set and so makes the mistake visible.
long answerUpdate(Recorder *, t_symbol *, int32_t *scratch) { return *scratch == 0 ? menuUpdateAnswer() : -2; }
void *answerAssoc(Recorder *x) { return x->assoc ? x->assoc : &x->ob; }
void *answerWind(Recorder *x) { return x; }

t_class *recorderClass() {
    static t_class *c = [] {
        t_class *k = class_new("menu_test_recorder", nullptr, nullptr, int32_t(sizeof(Recorder)), nullptr, 0);
        // Selectors without a method of their own end up in record, so update, association and
        // window requests do not appear among the recorded lines.
        class_addmethod(k, reinterpret_cast<method>(record), "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(answerUpdate), "updatecommand", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(answerAssoc), "getassoc", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(answerWind), "getwind", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Keeps a name that was left out as a null symbol, distinct from a symbol with an empty name.
t_symbol *symOrNull(const char *s) { return s ? gensym(s) : nullptr; }

} // namespace

std::vector<std::string> &menuMessages() {
    static std::vector<std::string> lines;
    return lines;
}

SeenContext &menuMessageContext() {
    static SeenContext seen;
    return seen;
}

long &menuUpdateAnswer() {
    static long answer = -1;
    return answer;
}

t_object *menuRecorder(const char *name) {
    static std::map<std::string, t_object *> made;
    // One recorder is kept for each name and reused. The binding is renewed on every call, in case
    // a test has bound the symbol to something else or cleared it.
    t_object *&x = made[name];
    if (!x) x = static_cast<t_object *>(object_alloc(recorderClass()));
    gensym(name)->s_thing = x;
    return x;
}

// The first argument must come from menuRecorder, as the cast is unchecked. A null association
// brings back the default.
void setMenuAssoc(t_object *recorder, t_object *assoc) { reinterpret_cast<Recorder *>(recorder)->assoc = assoc; }

t_jcommand *makeCommand(const char *message, const char *label, const char *target, const char *enumtarget,
                        const char *enummsg, long flags, const char *cluename) {
    return jcommand_new(gensym(message), gensym(label), symOrNull(target), symOrNull(enumtarget), symOrNull(enummsg),
                        nullptr, nullptr, nullptr, flags, 0, nullptr, nullptr, nullptr, nullptr, symOrNull(cluename),
                        nullptr, 0, nullptr);
}

t_jmenu *makeMenu(const char *name, const char *label, long flags) {
    return jmenu_new(gensym(name), gensym(label), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, flags, 0,
                     nullptr);
}

// Positions count from 1, unlike the index of menuItem, which counts from 0. The first item is
// therefore position 1 here and index 0 there.
std::string menuItemText(t_jmenu *menu, long position) {
    char text[1536] = "";
    sysmenu_gettext(menu->native, int16_t(position), text);
    return text;
}

std::vector<std::string> menuItemTexts(t_jmenu *menu) {
    std::vector<std::string> out;
    for (int16_t i = 1; menu && i <= sysmenu_itemcount(menu->native); ++i) out.push_back(menuItemText(menu, i));
    return out;
}

t_jmenuitem *menuItem(t_jmenu *menu, long index) {
    return static_cast<t_jmenuitem *>(linklist_getindex(menu->items, index));
}

// A missing menu or item list gives -1, so it cannot pass for an empty menu, which gives 0.
long menuSize(t_jmenu *menu) { return menu && menu->items ? long(linklist_getsize(menu->items)) : -1; }

t_pathid folderPathId(const std::filesystem::path &p) {
    t_pathentry e;
    // A path that cannot be turned into a folder entry gives 0.
    if (pathentry_fromfolder(&e, p.string().c_str()) != 0) return 0;
    return path_id_ensure(&e);
}

} // namespace tessel::test
