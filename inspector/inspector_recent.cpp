// The inspector's recently changed attributes: one list of box attribute
// names and one list per class, most recent first, of bounded length. They
// live for the whole run and are kept in "inspector_recent.tesselpref" of
// the preferences folder, read after the preference file and written after
// it. Main thread only.
#include "inspector/inspector_recent.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "inspector/inspector/attribute_queries.h"
#include "patcher/dictionary_file.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

namespace tessel::inspector {

namespace {

constexpr const char *kFileName = "inspector_recent.tesselpref";
// The preference file's events, as the listener is told them.
constexpr int32_t kEventRead = 1, kEventWritten = 2;

using Names = std::deque<t_symbol *>;

Names &boxNames() {
    static Names names;
    return names;
}

// Class name to its list, in the order of the names' texts so the file is
// written the same way each time.
struct ByText {
    bool operator()(const t_symbol *a, const t_symbol *b) const { return std::string_view(a->s_name) < b->s_name; }
};
std::map<t_symbol *, Names, ByText> &classNames() {
    static std::map<t_symbol *, Names, ByText> lists;
    return lists;
}

t_symbol *boxKey() {
    static t_symbol *const k = gensym("jboxattr");
    return k;
}

void moveToFront(Names &list, t_symbol *name, size_t capacity) {
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    list.push_front(name);
    if (list.size() > capacity) list.resize(capacity);
}

void appendNames(t_dictionary *d, t_symbol *key, const Names &list) {
    std::vector<t_atom> atoms(list.size());
    for (size_t i = 0; i < list.size(); ++i) atom_setsym(&atoms[i], list[i]);
    dictionary_appendatoms(d, key, t_atom_long(atoms.size()), atoms.data());
}

} // namespace

void inspector_touchrecent(t_object *x, t_symbol *name, bool box) {
    if (!x || !name || !*name->s_name || !attr_isinspectable(x, name)) return;
    if (box) return moveToFront(boxNames(), name, kRecentBoxAttributes);
    moveToFront(classNames()[object_classname(x)], name, kRecentClassAttributes);
}

bool inspector_isrecent(t_object *x, t_symbol *name, bool box) {
    if (!x || !name) return false;
    const Names *list = &boxNames();
    if (!box) {
        auto it = classNames().find(object_classname(x));
        if (it == classNames().end()) return false;
        list = &it->second;
    }
    return std::find(list->begin(), list->end(), name) != list->end();
}

std::vector<t_symbol *> recentNames(t_symbol *classname, bool box) {
    if (box) return {boxNames().begin(), boxNames().end()};
    auto it = classname ? classNames().find(classname) : classNames().end();
    if (it == classNames().end()) return {};
    return {it->second.begin(), it->second.end()};
}

void forgetRecent() {
    boxNames().clear();
    classNames().clear();
}

void inspector_readrecent(t_pathid folder) {
    t_dictionary *d = nullptr;
    if (dictionary_read(kFileName, folder, &d) != KERNEL_ERR_NONE || !d) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The last name first, each moved to the front: the stored order stays.
    if (dictionary_getatoms(d, boxKey(), &ac, &av) == KERNEL_ERR_NONE && av)
        for (t_atom_long i = ac; i-- > 0;)
            if (av[i].a_type == ATOMTYPE_SYM) moveToFront(boxNames(), av[i].a_w.w_sym, kRecentBoxAttributes);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(d, &n, &keys) == KERNEL_ERR_NONE && keys) {
        for (t_atom_long k = 0; k < n; ++k) {
            if (keys[k] == boxKey()) continue;
            ac = 0;
            av = nullptr;
            if (dictionary_getatoms(d, keys[k], &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) continue;
            Names list;
            for (t_atom_long i = ac; i-- > 0;)
                if (av[i].a_type == ATOMTYPE_SYM) moveToFront(list, av[i].a_w.w_sym, kRecentClassAttributes);
            classNames()[keys[k]] = std::move(list);
        }
        dictionary_freekeys(d, n, keys);
    }
    object_free(d);
}

void inspector_writerecent(t_pathid folder) {
    t_dictionary *d = dictionary_new();
    if (!d) return;
    if (!boxNames().empty()) appendNames(d, boxKey(), boxNames());
    for (const auto &[cls, list] : classNames()) appendNames(d, cls, list);
    tessel::patcher::writeDictionaryUnlessHeld(d, kFileName, folder);
    object_free(d);
}

void recentPreferenceListener(int32_t event, t_pathid folder) {
    if (event == kEventRead) inspector_readrecent(folder);
    else if (event == kEventWritten) inspector_writerecent(folder);
}

} // namespace tessel::inspector
