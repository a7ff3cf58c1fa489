// The "See Also:" menu: related objects, topics, tutorials and vignettes
// from the class's reference data, each group under its heading and in its
// order, and what choosing an item opens.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "tipster.h"
#include "tipster_symbols.h"

namespace {

// At most this many characters before the colon take part in comparing tutorial labels.
constexpr size_t kTutorialPrefix = 255;

// Null texts become empty ones. The block comes from sysmem, so a list that holds such entries
// must free them as plain memory and not as objects. Until it is appended to a list, the entry
// belongs to the caller.
t_tipster_seealso_entry *newEntry(int32_t kind, const char *key, const char *target) {
    auto *e = reinterpret_cast<t_tipster_seealso_entry *>(sysmem_newptrclear(sizeof(t_tipster_seealso_entry)));
    if (!e) return nullptr;
    e->kind = kind;
    // Longer texts are cut: a field keeps 511 bytes and its terminator.
    std::snprintf(e->key, sizeof e->key, "%s", key ? key : "");
    std::snprintf(e->target, sizeof e->target, "%s", target ? target : "");
    return e;
}

// Letters outside ASCII stay as they are, so the bytes of a UTF-8 name are not damaged.
std::string lowerAsciiLetters(const char *text) {
    std::string s = text;
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Borrowed pointers: tipster_fill_seealso makes the four lists and frees them.
struct Groups {
    t_linklist *objects, *topics, *tutorials, *vignettes;
};

// Sorts one group's items into the four lists. In these entries target holds the label to show and
// sort by, while key holds the document's name; appendGroup turns that round for the menu's
// entries.
void collectGroup(const Groups &g, t_symbol *group, t_dictionary *items) {
    const t_tipster_symbols &s = tipster_symbols();
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(items, &count, &keys) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < count; ++i) {
        t_symbol *k = keys[i];
        t_object *item = nullptr;
        // An item that is not a dictionary is passed over, and the rest of the group is still
        // read.
        if (!dictionary_entryisdictionary(items, k) ||
            dictionary_getdictionary(items, k, &item) != KERNEL_ERR_NONE || !item)
            continue;
        auto *d = reinterpret_cast<t_dictionary *>(item);
        // The digest serves as the label of an article or tutorial, and an item without one shows
        // its own key.
        const char *label = tipster_text_entry(d, s.digestkey);
        if (!label) label = k->s_name;
        t_tipster_seealso_entry *e = nullptr;
        t_linklist *list = g.objects;
        if (group == gensym("topic")) {
            list = g.topics;
            e = newEntry(kEntryArticle, k->s_name, label);
        } else if (group == gensym("vignette")) {
            list = g.vignettes;
            e = newEntry(kEntryArticle, k->s_name, label);
        } else if (group == gensym("tutorial")) {
            list = g.tutorials;
            e = newEntry(kEntryTutorial, k->s_name, label);
        } else {
            // A group with another name than the three above counts as objects. The label, in
            // lower case, is also the name whose help is opened, so key stays empty.
            const char *shown = tipster_text_entry(d, s.displayname);
            e = newEntry(kEntryObject, nullptr, lowerAsciiLetters(shown ? shown : k->s_name).c_str());
        }
        if (e) linklist_append(list, e);
    }
    // The key array has to be given back; the entries made from it keep their own copies of the
    // texts.
    dictionary_freekeys(items, count, keys);
}

// Sends one menu item and keeps its entry at the same index.
void appendItem(t_tipster *x, const char *text, int32_t kind, const char *target) {
    const t_tipster_symbols &s = tipster_symbols();
    t_symbol *item = gensym(text);
    // A lone "-" would draw a separator line.
    tipster_send_symbol(x->seemenu, "append", item == s.dash ? s.escapeddash : item);
    // Headings and separators get an entry too, because tipster_menu_chosen uses the menu index
    // directly as the index in this list. The entry keeps the unescaped text: "-" is shown as "\-"
    // but stored as "-", which tipster_operator_word can turn into "minus".
    if (t_tipster_seealso_entry *e = newEntry(kind, nullptr, target)) linklist_append(x->seealso, e);
}

// An empty group adds nothing, not even its heading.
void appendGroup(t_tipster *x, t_linklist *list, t_symbol *heading, bool objects) {
    const t_atom_long count = linklist_getsize(list);
    if (count == 0) return;
    appendItem(x, heading->s_name, kEntryHeading, "");
    for (t_atom_long i = 0; i < count; ++i) {
        auto *e = static_cast<t_tipster_seealso_entry *>(linklist_getindex(list, i));
        // An object's label is both shown and opened. For the other kinds, the label in target is
        // shown and the document name in key becomes the menu entry's target.
        if (objects) appendItem(x, e->target, kEntryObject, e->target);
        else appendItem(x, e->target, e->kind, e->key);
    }
    // The separator takes up a menu index of its own, so it goes through appendItem and is stored
    // as a heading, which does nothing when chosen.
    if (objects) appendItem(x, tipster_symbols().separator->s_name, kEntryHeading, "");
}

// The document of a tutorial or vignette, shown by the application.
void openDocument(t_object *menu, const char *base, const char *suffix) {
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s%s", base, suffix);
    t_pathid path = 0;
    t_fourcc type = 0;
    char full[MAX_PATH_CHARS];
    // The search fills in the folder, which the second call joins with the name into a full path.
    // If either fails, the menu posts a message and nothing opens.
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0 || path_topathname(path, name, full) != 0) {
        object_post(menu, "could not locate %s%s", base, suffix);
        return;
    }
    const t_tipster_symbols &s = tipster_symbols();
    // The application's object is found through the symbol it is bound to; with nothing bound
    // there, the request is dropped.
    auto *global = static_cast<t_object *>(s.tessel->s_thing);
    if (!global) return;
    t_atom a;
    atom_setsym(&a, gensym(full));
    typedmess(global, s.showdoc, 1, &a);
}

} // namespace

// Nonzero means that a goes before b. Bytes are compared, so capitals come before small letters;
// object labels are already in lower case.
t_atom_long tipster_compare_labels(void *a, void *b) {
    return std::strcmp(static_cast<t_tipster_seealso_entry *>(a)->target,
                       static_cast<t_tipster_seealso_entry *>(b)->target) < 0;
}

// Compares by number when both labels have the form "words number: rest", and as plain text
// otherwise. Tutorials whose words and numbers agree count as equal, whatever follows the colon.
t_atom_long tipster_compare_tutorials(void *a, void *b) {
    const char *la = static_cast<t_tipster_seealso_entry *>(a)->target;
    const char *lb = static_cast<t_tipster_seealso_entry *>(b)->target;
    const char *ca = std::strchr(la, ':'), *cb = std::strchr(lb, ':');
    if (ca && cb) {
        // "Tutorial 2: Basics" goes before "Tutorial 10: Timing".
        const std::string pa(la, std::min(size_t(ca - la), kTutorialPrefix));
        const std::string pb(lb, std::min(size_t(cb - lb), kTutorialPrefix));
        const size_t blankA = pa.rfind(' '), blankB = pb.rfind(' ');
        int na = 0, nb = 0;
        // For "Tutorial 2" and "Tutorial 10" the last blank is at 8, the first eight characters
        // agree, and 2 < 10 puts the former first. Plain text order would compare "2" with "1" and
        // put Tutorial 10 first.
        if (blankA != std::string::npos && blankB != std::string::npos &&
            std::strncmp(pa.c_str(), pb.c_str(), blankA) == 0 &&
            std::sscanf(pa.c_str() + blankA + 1, "%d", &na) == 1 && std::sscanf(pb.c_str() + blankB + 1, "%d", &nb) == 1)
            return na < nb;
    }
    return std::strcmp(la, lb) < 0;
}

// Only a whole name matches: ">=" gives "greaterthaneq", while a name not in the table comes back
// unchanged, as does null.
t_symbol *tipster_operator_word(t_symbol *name) {
    static const struct {
        const char *op, *word;
    } words[] = {
        {"+", "plus"},         {"-", "minus"},          {"*", "times"},       {"/", "div"},
        {">", "greaterthan"},  {">=", "greaterthaneq"}, {"<", "lessthan"},    {"<=", "lessthaneq"},
        {"==", "equals"},      {"!=", "notequals"},     {"&", "bitand"},      {"&&", "logand"},
        {"%", "modulo"},       {"<<", "shiftleft"},     {">>", "shiftright"}, {"|", "bitor"},
        {"||", "logor"},
    };
    if (!name) return name;
    for (const auto &w : words)
        if (std::strcmp(name->s_name, w.op) == 0) return gensym(w.word);
    return name;
}

// Without a see-also entry the old menu stays as it was. With one, the menu and its entries are
// emptied first, even if the entry turns out not to be a dictionary.
void tipster_fill_seealso(t_tipster *x, t_dictionary *info) {
    const t_tipster_symbols &s = tipster_symbols();
    if (!info || !dictionary_hasentry(info, s.seealsos)) return;
    if (x->seemenu) typedmess(x->seemenu, s.clear, 0, nullptr);
    // Cleared together with the menu, since both must count from the same first item.
    linklist_clear(x->seealso);
    t_object *groups = nullptr;
    if (!dictionary_entryisdictionary(info, s.seealsos) ||
        dictionary_getdictionary(info, s.seealsos, &groups) != KERNEL_ERR_NONE || !groups)
        return;
    auto *seealsos = reinterpret_cast<t_dictionary *>(groups);

    Groups g{linklist_new(), linklist_new(), linklist_new(), linklist_new()};
    // The entries are plain memory blocks, and this flag makes the lists free them as such.
    for (t_linklist *list : {g.objects, g.topics, g.tutorials, g.vignettes}) linklist_flags(list, COLLFLAG_MEMORY);
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(seealsos, &count, &keys) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < count; ++i) {
            t_object *items = nullptr;
            if (dictionary_entryisdictionary(seealsos, keys[i]) &&
                dictionary_getdictionary(seealsos, keys[i], &items) == KERNEL_ERR_NONE && items)
                collectGroup(g, keys[i], reinterpret_cast<t_dictionary *>(items));
        }
        dictionary_freekeys(seealsos, count, keys);
    }
    // Sorting waits until all groups are read, because several groups can add to the objects list.
    linklist_sort(g.objects, tipster_compare_labels);
    linklist_sort(g.topics, tipster_compare_labels);
    linklist_sort(g.vignettes, tipster_compare_labels);
    linklist_sort(g.tutorials, tipster_compare_tutorials);

    appendGroup(x, g.objects, s.objectsheading, true);
    appendGroup(x, g.topics, s.topicsheading, false);
    appendGroup(x, g.tutorials, s.tutorialsheading, false);
    appendGroup(x, g.vignettes, s.vignettesheading, false);
    // This frees the collected entries as well; appendItem has made separate ones for the menu, so
    // those stay valid.
    for (t_linklist *list : {g.objects, g.topics, g.tutorials, g.vignettes}) object_free(list);
}

void tipster_menu_chosen(t_tipster *x, t_object *menu) {
    const t_atom_long index = object_attr_getlong(menu, tipster_symbols().activeindex);
    // A negative index means that no item is chosen.
    if (index < 0) return;
    auto *e = static_cast<t_tipster_seealso_entry *>(linklist_getindex(x->seealso, index));
    if (!e) return;
    switch (e->kind) {
    // Operators are replaced by their words before the help is looked up, so "+" opens the help of
    // "plus".
    case kEntryObject: classname_openhelp(tipster_operator_word(gensym(e->target))->s_name); break;
    case kEntryTutorial: openDocument(menu, e->target, ".tesseltut.xml"); break;
    case kEntryArticle: openDocument(menu, e->target, ".tesselvig.xml"); break;
    default: break;
    }
}
