// The objects owner, "browser_objects": the object classes of plug-in
// files, with the packages as tabs and the packages' tags as their
// subcategories, the categories objects were added to with the global
// object's "addobjecttocategory" as further tabs, math operators hidden
// unless the option toggle shows them, and help and reference pages of the
// selected object.
#include "browser/category_owners.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/settings_messages.h"
#include "browser/category_owner.h"
#include "browser/sql_text.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/post.h"

namespace tessel::browser {

namespace {

// Supplies a browser with the SQL, tabs and texts for listing object classes. In a first phase
// basequery and baseresult work in turns: index 0 collects package names, and each later index
// collects the tags of one package. finalize then turns these into a kept dictionary of tabs and
// ends that phase. Afterwards filtertab hands out copies of the tabs, ouc_dictionary turns tab
// numbers into names, and query turns the names into a search. Tab numbers tie the parts together:
// 0 is "All", then come the packages in table order, then the added categories in sorted order.
constexpr TogglePlace kOperatorsTogglePlace{5, 2, 24, 24, 23, 115};

struct Package {
    t_symbol *name;
    std::map<t_symbol *, t_symbol *> subcategories; // display name -> tag
    std::vector<t_symbol *> sorted;                  // the display names, sorted
};

// Kept behind a pointer because its members need C++ construction, which object_alloc does not do
// for ObjectsOwner.
struct State {
    std::vector<t_symbol *> gathered; // the package rows, until the table is made
    std::vector<Package> packages;
    // Package name to its place in packages. The tab number is that place plus one, so packages
    // must not be reordered once the table is made.
    std::map<t_symbol *, size_t> index;
    bool tableMade = false;
    bool finalized = false;
    t_dictionary *tabs = nullptr; // the packages' tabs, made by finalize
    OptionToggle toggle;
    // Holds the strings whose character data is handed to the browser. Such a pointer is good
    // until the next answer of the same kind overwrites it.
    OwnerAnswers answers;
};

struct ObjectsOwner {
    // Has to stay the first member, since a pointer to the object is also used as a pointer to the
    // head.
    t_categoryowner head;
    // The object whose details were last made; "help" and "ref" act on it.
    t_symbol *selected;
    t_symbol *kind;
    t_object *browser;
    t_symbol *rolename;
    char showOperators;
    char multiselect;
    State *state;
};

t_class *objectsClass = nullptr;

// The translated word is both a label and the mark for "no restriction", so objectsQuery compares
// names with this symbol and not with the plain "All".
t_symbol *all() { return symbol_tr(gensym("All")); }

bool contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

// Moves the gathered names into the table, once. The first row of tags triggers it, or finalize
// when no such row came.
void makeTable(State &s) {
    if (s.tableMade) return;
    for (t_symbol *name : s.gathered) {
        s.index[name] = s.packages.size();
        s.packages.push_back(Package{name, {}, {}});
    }
    s.gathered.clear();
    s.tableMade = true;
}

// The caller counts index up until the answer is 0 with a null sql. With three packages, 0 asks
// for the packages, 1 to 3 for their tags, and 4 ends it. After finalize every index gives 0.
long objectsBasequery(ObjectsOwner *x, long index, char **sql) {
    *sql = nullptr;
    State &s = *x->state;
    if (s.finalized) return 0;
    if (index == 0) {
        // Grouping by the lower-case name gives one row for packages whose names differ only in
        // case.
        s.answers.sql = "SELECT DISTINCT _package FROM _things WHERE _status = '' AND _kind = 'object' AND _type = "
                        "'ts64' GROUP BY LOWER(_package)";
    } else {
        // Index 1 is asked before any tag row has made the table, so the names are then still in
        // gathered; makeTable empties that list, and from there on packages has to be used.
        size_t count = s.tableMade ? s.packages.size() : s.gathered.size();
        if (index < 0 || size_t(index) > count) return 0;
        t_symbol *package = s.tableMade ? s.packages[size_t(index) - 1].name : s.gathered[size_t(index) - 1];
        s.answers.sql = printText("SELECT _tags FROM _things WHERE _status = '' AND _kind = 'object' AND _type = "
                                  "'ts64' AND _package = %s",
                                  sqlQuoted(package->s_name).c_str());
    }
    *sql = s.answers.sql.data();
    return long(s.answers.sql.size());
}

// One tag of a package: its subcategory's display name, or none.
void addTag(Package &p, std::string tag) {
    const std::string package = p.name->s_name;
    // This one package gets no subcategories, and a tag that just repeats the package's name adds
    // none.
    if (package == "Tessel for Loom" || tag == package) return;
    // A tag that mentions one of these names counts only in the package of exactly that name:
    // "Weft Filters" is kept in "Weft" and dropped elsewhere.
    for (const char *family : {"VQX", "Tessel", "Weft"})
        if (contains(tag, family) && package != family) return;
    size_t start = 0;
    // The display name is what follows the package's name and its spaces. In "Weft", the tag "Weft
    // filters" gives start 5, so "Filters" is shown and the tag becomes "Weft Filters".
    if (size_t at = tag.find(package); at != std::string::npos) {
        start = at + package.size();
        while (start < tag.size() && tag[start] == ' ') ++start;
    }
    // Nothing is left to show, as with the package's name followed only by spaces.
    if (start >= tag.size()) return;
    // The display name's first letter is made a capital in the tag itself,
    // which the query then searches for.
    tag[start] = char(std::toupper(static_cast<unsigned char>(tag[start])));
    t_symbol *display = gensym(tag.c_str() + start);
    // emplace keeps the first tag when two of them lead to the same display name.
    p.subcategories.emplace(display, gensym(tag.c_str()));
}

void objectsBaseresult(ObjectsOwner *x, long index, long, long, char **row) {
    State &s = *x->state;
    if (!row || !row[0]) return;
    if (index == 0) {
        if (*row[0] && std::strcmp(row[0], "testpackage") != 0) s.gathered.push_back(gensym(row[0]));
        return;
    }
    // From here on the list of packages is fixed, so all rows of index 0 must have come before the
    // first row of tags.
    makeTable(s);
    if (index < 1 || size_t(index) > s.packages.size()) return;
    Package &p = s.packages[size_t(index) - 1];
    const std::string tags = row[0];
    // Splits at commas and skips empty parts: "a,,b" gives "a" and "b". The last part ends at the
    // text's size, which puts from one past it and stops the loop; an empty text passes once and
    // adds nothing.
    for (size_t from = 0; from <= tags.size();) {
        size_t comma = tags.find(',', from);
        if (comma == std::string::npos) comma = tags.size();
        if (comma > from) addTag(p, tags.substr(from, comma - from));
        from = comma + 1;
    }
}

t_dictionary *tabWithSubcategories(t_symbol *label, const std::vector<t_symbol *> &names) {
    t_dictionary *tab = dictionary_new();
    dictionary_appendsym(tab, gensym("label"), label);
    // One more than the names, for "All" in front. Name i therefore sits at subtab i + 1, which
    // objectsOucDictionary reverses, and the array is never empty.
    std::vector<t_atom> atoms(names.size() + 1);
    atom_setsym(&atoms[0], all());
    for (size_t i = 0; i < names.size(); ++i) atom_setsym(&atoms[i + 1], names[i]);
    dictionary_appendatoms(tab, gensym("subcategories"), t_atom_long(atoms.size()), atoms.data());
    return tab;
}

void objectsFinalize(ObjectsOwner *x) {
    State &s = *x->state;
    if (s.finalized) return;
    // Needed when no package returned a row of tags; otherwise the table is already there and this
    // does nothing.
    makeTable(s);
    t_atomarray *tabs = atomarray_new(0, nullptr);
    // The tab dictionaries then belong to the array and are freed with it.
    atomarray_flags(tabs, ATOMARRAY_FLAG_FREECHILDREN);
    auto add = [&](t_dictionary *tab) {
        t_atom a;
        atom_setobj(&a, tab);
        atomarray_appendatom(tabs, &a);
    };
    t_dictionary *first = dictionary_new();
    dictionary_appendsym(first, gensym("label"), all());
    add(first);
    for (Package &p : s.packages) {
        p.sorted.clear();
        for (const auto &[display, tag] : p.subcategories) p.sorted.push_back(display);
        // The map is ordered by symbol address, not by spelling, so the names are sorted here. The
        // subtab numbers follow this order.
        symbolarray_sort(t_atom_long(p.sorted.size()), p.sorted.data());
        add(tabWithSubcategories(p.name, p.sorted));
    }
    s.tabs = dictionary_new();
    dictionary_appendatomarray(s.tabs, gensym("tabs"), reinterpret_cast<t_object *>(tabs));
    dictionary_appendlong(s.tabs, gensym("defaultvalue"), 0);
    s.finalized = true;
}

// The categories that objects were added to, by name.
std::vector<t_symbol *> addedCategories() {
    std::vector<t_symbol *> names = app::categoryNames();
    // objectsFiltertab numbers its tabs by this order and objectsOucDictionary looks them up by
    // it, so both must get the names from here.
    symbolarray_sort(t_atom_long(names.size()), names.data());
    return names;
}

// A copy of the kept tabs (the caller owns what it is given), with a tab
// for each category objects were added to.
void objectsFiltertab(ObjectsOwner *x, t_dictionary **tabs) {
    // Before finalize there are no kept tabs, so an empty set is the base.
    t_dictionary *d = x->state->tabs ? dictionary_clone(x->state->tabs) : tabsDictionary({});
    t_object *list = nullptr;
    dictionary_getatomarray(d, gensym("tabs"), &list);
    // Read afresh at each call and added to the copy alone, so new categories show up and none is
    // added twice.
    for (t_symbol *category : addedCategories()) {
        t_atom a;
        atom_setobj(&a, tabWithSubcategories(category, {}));
        if (list) atomarray_appendatom(reinterpret_cast<t_atomarray *>(list), &a);
    }
    *tabs = d;
}

void objectsSubmenucount(ObjectsOwner *x, long tab, int32_t *count) {
    // The count leaves out the "All" entry. Tab 0 and the tabs of added categories have no
    // submenu.
    const auto &packages = x->state->packages;
    *count = tab > 0 && size_t(tab) <= packages.size() ? int32_t(packages[size_t(tab) - 1].subcategories.size()) : 0;
}

// Puts into words what objectsQuery later reads back from the dictionary. The caller receives a
// new dictionary each time.
void objectsOucDictionary(ObjectsOwner *x, long tab, long subtab, t_dictionary **extra) {
    const auto &packages = x->state->packages;
    t_dictionary *d = dictionary_new();
    if (tab <= 0) {
        dictionary_appendsym(d, gensym("category"), all());
    } else if (size_t(tab) <= packages.size()) {
        const Package &p = packages[size_t(tab) - 1];
        dictionary_appendsym(d, gensym("category"), p.name);
        dictionary_appendsym(d, gensym("subcategory"), subtab > 0 && size_t(subtab) <= p.sorted.size()
                                                           ? p.sorted[size_t(subtab) - 1]
                                                           : all());
    } else {
        std::vector<t_symbol *> added = addedCategories();
        // With three packages and two added categories, tab 4 gives place 0 and tab 5 place 1; tab
        // 6 is past the end and falls back to "All".
        size_t at = size_t(tab) - packages.size() - 1;
        dictionary_appendsym(d, gensym("category"), at < added.size() ? added[at] : all());
    }
    *extra = d;
}

long objectsQuery(ObjectsOwner *x, t_symbol *text, t_dictionary *extra, char **sql) {
    State &s = *x->state;
    t_symbol *everything = all();
    std::string search = likeClause("_name", text, 1);
    std::string package, tag, math;
    t_symbol *category = dictSymbol(extra, "category");
    // A package wins over an added category of the same name, because the added objects are looked
    // up only when this is false.
    bool isPackage = s.index.count(category) != 0;
    const std::vector<t_symbol *> *added = isPackage ? nullptr : app::categoryObjects(category);
    if (*category->s_name && category != everything) {
        // An added category lists its objects by name, as in _name IN ('a', 'b'). A name with no
        // added objects is searched for as a package instead.
        if (added && !added->empty()) {
            package = "AND _name IN (";
            for (size_t i = 0; i < added->size(); ++i)
                package += (i ? ", " : "") + sqlQuoted((*added)[i]->s_name);
            package += ")";
        } else {
            package = "AND _package=" + sqlQuoted(category->s_name);
        }
    }
    t_symbol *subcategory = dictSymbol(extra, "subcategory");
    // A subcategory has meaning only within a known package; this test also ensures that the index
    // lookup below finds an entry and does not insert one.
    if (*subcategory->s_name && subcategory != everything && isPackage) {
        const Package &p = s.packages[s.index[category]];
        // The dictionary holds the display name, while the search needs the tag behind it. The
        // tags are one comma-separated text, so one pattern finds the tag at its start and the
        // other after a comma. Both match by beginning, so longer tags that start the same are
        // found too.
        if (auto found = p.subcategories.find(subcategory); found != p.subcategories.end())
            tag = "AND (_tags LIKE " + likeOperand("", found->second->s_name, "%") + " OR _tags LIKE " +
                  likeOperand("%,", found->second->s_name, "%") + ")";
    }
    // The doubled percent signs come out of printText as single ones. The clause is then an
    // argument of the next printText and not its format, so it is not expanded again.
    if (!x->showOperators)
        math = printText("AND (_tags NOT LIKE 'Operator%%' AND _tags NOT LIKE '%%,Operator%%' AND _tags NOT LIKE "
                         "'Math%%' AND _tags NOT LIKE '%%,Math%%')");
    // A clause that does not apply is an empty string and leaves only spaces in the query.
    s.answers.sql = printText(
        "SELECT _name FROM _things WHERE _kind = 'object' AND _type = 'ts64' AND _status = '' %s %s %s %s ORDER BY _name",
        package.c_str(), search.c_str(), tag.c_str(), math.c_str());
    *sql = s.answers.sql.data();
    return long(s.answers.sql.size());
}

void objectsFilter(ObjectsOwner *x, long, long, char **row, t_dictionary *, char **display, long *, t_object **,
                   t_symbol **kind) {
    // Copied because the browser gets a writable pointer that has to outlast this call; a missing
    // row gives an empty text.
    x->state->answers.display = row && row[0] ? row[0] : "";
    *display = x->state->answers.display.data();
    *kind = gensym("object");
}

void objectsMakedetails(ObjectsOwner *x, t_dictionary *entry, char **text, char *free) {
    // Remembered here so that a later "help" or "ref" knows which object is meant.
    x->selected = entryFilename(entry);
    x->state->answers.details = "<b>" + std::string(x->selected->s_name) + "</b> - ";
    *text = x->state->answers.details.data();
    *free = 0;
}

void *objectsHelp(ObjectsOwner *x, t_symbol *, long, t_atom *) {
    if (x->selected && *x->selected->s_name) classname_openhelp(x->selected->s_name);
    return nullptr;
}

void *objectsRef(ObjectsOwner *x, t_symbol *, long, t_atom *) {
    if (x->selected && *x->selected->s_name) classname_openrefpage(x->selected->s_name);
    return nullptr;
}

void *objectsOptionLayout(ObjectsOwner *x, t_object *browser, t_object *patcher, long, t_rect *r) {
    // Kept for objectsNotify, which has to tell this browser to search again.
    x->browser = browser;
    if (r && placeOptionToggle(x->state->toggle, patcher, *r, kOperatorsTogglePlace, "Show Math Operators", x->showOperators))
        object_attach_byptr(x, x->state->toggle.toggle);
    return nullptr;
}

void *objectsNotify(ObjectsOwner *x, t_symbol *, t_symbol *message, t_object *sender, void *) {
    t_atom_long value = 0;
    if (message == gensym("modified") && isFrom(sender, x->state->toggle.toggle) && firstValueOf(sender, &value)) {
        // Compared with zero before the cast, since a value such as 256 would become 0 if it were
        // cut to a char directly.
        x->showOperators = char(value != 0);
        // The flag is set first, because the new query is built from it.
        tellBrowser(x->browser, "sendquery");
    }
    return nullptr;
}

void *objectsClose(ObjectsOwner *x) {
    // The toggle belongs to the browser's layout, so it goes when that closes and not when the
    // owner is freed.
    freeOptionToggle(x->state->toggle);
    return nullptr;
}

void objectsFree(ObjectsOwner *) { cpost("objects_categoryowner_free\n"); }

t_object *objectsNew(t_symbol *, t_symbol *) {
    auto *x = static_cast<ObjectsOwner *>(object_alloc(objectsClass));
    if (!x) return nullptr;
    ownerSetHead(&x->head, HeadValues{22, 60, "Objects", "objects", "kind:object factory:true", ""});
    x->kind = gensym("object");
    x->rolename = gensym("object");
    // Must be set before the object is handed out, as the other methods use it without a test.
    x->state = new State;
    return &x->head.c_ob;
}

} // namespace

void objects_categoryowner_initclass() {
    if (objectsClass) return;
    t_class *c = ownerClassNew("objects_categoryowner", objectsNew, reinterpret_cast<method>(objectsFree),
                               sizeof(ObjectsOwner), kHeadNoPrefix);
    addSymbolAttribute(c, "kind", offsetof(ObjectsOwner, kind));
    addSymbolAttribute(c, "rolename", offsetof(ObjectsOwner, rolename));
    addCharAttribute(c, "operators", offsetof(ObjectsOwner, showOperators));
    // The inner quotes keep the three words together as one label.
    class_attr_addattr_parse(c, "operators", "label", gensym("symbol"), 0, "\"Show Math Operators\"");
    addCharAttribute(c, "multiselect", offsetof(ObjectsOwner, multiselect));
    addDirect(c, reinterpret_cast<method>(objectsBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(objectsBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(objectsFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(objectsQuery), "query");
    addDirect(c, reinterpret_cast<method>(objectsFilter), "filter");
    addDirect(c, reinterpret_cast<method>(objectsFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(objectsSubmenucount), "submenucount");
    addDirect(c, reinterpret_cast<method>(objectsOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(objectsMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    addDirect(c, reinterpret_cast<method>(objectsOptionLayout), "option_layout");
    addDirect(c, reinterpret_cast<method>(objectsNotify), "notify");
    addDirect(c, reinterpret_cast<method>(objectsClose), "close");
    // Unlike the direct methods above, these two take a list of atoms and so can be called by an
    // ordinary message.
    class_addmethod(c, reinterpret_cast<method>(objectsHelp), "help", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(objectsRef), "ref", ATOMTYPE_GIMME, 0);
    // objectsNew allocates from objectsClass, so it is set before objectsNew is passed on for
    // registration.
    objectsClass = c;
    ownerClassRegister(c, "browser_objects", objectsNew);
}

} // namespace tessel::browser
