// The clue texts and the table of predefined clues. The texts are kept for
// the whole run; while the clue window exists they are shown in it at once,
// else when it is next opened. The table maps a class name and an element id
// to {headline, text}, read from "tesselclues.json" of the interfaces folder.
#include "tessel/dataview/clue.h"

#include "dataview/sidebar/clue_state.h"

#include <string>
#include <unordered_map>

#include "kernel/main_thread.h"
#include "tessel/app/translation.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

namespace {

struct Entry {
    t_symbol *head;
    t_symbol *text;
};
using ClassTable = std::unordered_map<t_symbol *, Entry>;

struct ClueTable {
    bool read = false;
    std::unordered_map<t_symbol *, ClassTable> classes;
};

ClueTable &clueTable() {
    static auto *t = new ClueTable; // kept for the run
    return *t;
}

t_symbol *symOf(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym(key), &s) == 0 ? s : nullptr;
}

bool isDictionary(const t_atom &a) {
    return a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("dictionary");
}

// Each "dictionary" element of an array key.
template <typename Fn> void forEachDictionary(t_dictionary *d, const char *key, Fn fn) {
    if (!dictionary_entryisatomarray(d, gensym(key))) return;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (dictionary_getatoms(d, gensym(key), &argc, &argv) != 0) return;
    for (t_atom_long i = 0; i < argc; ++i)
        if (isDictionary(argv[i])) fn(reinterpret_cast<t_dictionary *>(argv[i].a_w.w_obj));
}

// A class's element list replaces any table of that class read before.
void parseClass(t_dictionary *element) {
    t_symbol *name = symOf(element, "class");
    ClassTable &entries = clueTable().classes[name ? name : gensym("")];
    entries.clear();
    forEachDictionary(element, "elements", [&](t_dictionary *e) {
        t_symbol *id = symOf(e, "id");
        if (!id) return;
        t_symbol *head = symOf(e, "head");
        t_symbol *text = symOf(e, "text");
        if (head && *head->s_name) head = symbol_tr(head);
        if (text) text = symbol_tr(text);
        entries[id] = Entry{head ? head : gensym(""), text ? text : gensym("")};
    });
}

void readOnce() {
    if (!clueTable().read) jclue_reload();
}

} // namespace

namespace tessel::dataview {

ClueState &clueState() {
    static auto *s = new ClueState; // kept for the run
    return *s;
}

} // namespace tessel::dataview

using tessel::dataview::clueState;

void jclue_settext(long mode, const char *headline, const char *text) {
    TESSEL_ASSERT_MAIN_THREAD();
    tessel::dataview::ClueState &s = clueState();
    // The stored copies passed back in are not copied again.
    if (headline != s.headline.c_str()) s.headline = headline ? headline : "";
    if (text != s.text.c_str()) s.text = text ? text : "";
    if (mode < 0) mode = s.mode;
    else s.mode = mode;
    if (s.clue) tessel::dataview::jclue_apply(s.clue, mode);
}

void jclue_clear(void) { jclue_settext(-1, "", ""); }

long jclue_lookup(t_symbol *classname, t_symbol *id, t_symbol **headline, t_symbol **text) {
    readOnce();
    auto &table = clueTable().classes;
    auto cls = table.find(classname);
    if (cls == table.end()) return 0;
    auto it = cls->second.find(id);
    if (it == cls->second.end()) return 0;
    if (headline) *headline = it->second.head;
    if (text) *text = it->second.text;
    return 1;
}

void jclue_showentry(t_symbol *classname, t_symbol *id) {
    t_symbol *head = nullptr, *text = nullptr;
    if (jclue_lookup(classname, id, &head, &text)) jclue_settext(0, head->s_name, text->s_name);
}

long jclue_readfile(t_pathid folder) {
    TESSEL_ASSERT_MAIN_THREAD();
    clueTable().read = true;
    const char *name = "tesselclues.json";
    t_fileinfo info{};
    if (path_fileinfo(name, folder, &info) != 0) return -1;
    t_dictionary *d = nullptr;
    t_max_err err = dictionary_read(name, folder, &d);
    if (err != 0 || !d) return err ? long(err) : -1;
    forEachDictionary(d, "clues", parseClass);
    object_free(d);
    return 0;
}

void jclue_reload(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    clueTable().read = true;
    t_pathid folder = 0;
    if (path_sysnameinpath("interfaces", &folder) == 0) jclue_readfile(folder);
}

const char *jclue_getheadline(void) { return clueState().headline.c_str(); }
const char *jclue_gettext(void) { return clueState().text.c_str(); }
long jclue_getmode(void) { return clueState().mode; }
