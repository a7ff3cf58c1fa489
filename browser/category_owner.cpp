// The patterns the category owners share. Tab and entry dictionaries are
// filled value by value rather than parsed from "@key value" text, so a
// tab or file name holding quotes or "@" stays one value.
#include "browser/category_owner.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/string_utils.h"

namespace tessel::browser {

namespace {

// The value is read and written straight at this byte offset in the object, with no getter or
// setter of its own, so the type name must fit the field stored there.
void addAttribute(t_class *c, const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, int32_t(offset)));
}

} // namespace

// The offsets below are taken from t_categoryowner, so an owner's struct must begin with one,
// while size covers the whole struct. The class is not registered here: methods and further
// attributes go in before ownerClassRegister.
t_class *ownerClassNew(const char *name, t_categoryowner_new constructor, method destructor, size_t size,
                       int headAttributes) {
    t_class *c = class_new(name, reinterpret_cast<method>(constructor), destructor, int32_t(size), nullptr,
                           ATOMTYPE_CANT, 0);
    addAttribute(c, "rowheight", "long", offsetof(t_categoryowner, c_rowheight));
    if (!(headAttributes & kHeadNoDetailsHeight))
        addAttribute(c, "detailsheight", "long", offsetof(t_categoryowner, c_detailsheight));
    addAttribute(c, "label", "symbol", offsetof(t_categoryowner, c_label));
    addAttribute(c, "description", "symbol", offsetof(t_categoryowner, c_description));
    addAttribute(c, "omnistring", "symbol", offsetof(t_categoryowner, c_omnistring));
    if (!(headAttributes & kHeadNoPrefix)) addAttribute(c, "prefix", "symbol", offsetof(t_categoryowner, c_prefix));
    return c;
}

// Such a method is called with plain C arguments, as the model does with "query" and "filter". The
// cast hides its signature from the compiler, so it must match the call exactly.
void addDirect(t_class *c, method m, const char *name) { class_addmethod(c, m, name, ATOMTYPE_CANT, 0); }

void addSymbolAttribute(t_class *c, const char *name, size_t offset) { addAttribute(c, name, "symbol", offset); }
void addCharAttribute(t_class *c, const char *name, size_t offset) { addAttribute(c, name, "char", offset); }

void ownerClassRegister(t_class *c, const char *category, t_categoryowner_new constructor) {
    class_register(gensym("nobox"), c);
    categoryowner_register(gensym(category), constructor);
}

// Clears the caller's component as well, so that no stale pointer is taken for a preview.
void *answerNoPreview(t_object *, t_object *, void **component) {
    if (component) *component = nullptr;
    return nullptr;
}

// Only the label and description are translated; omnistring and prefix stay as given. Fields are
// filled even where the class left out their attribute.
void ownerSetHead(t_categoryowner *x, const HeadValues &v) {
    x->c_rowheight = v.rowheight;
    x->c_detailsheight = v.detailsheight;
    x->c_label = symbol_tr(gensym(v.label));
    x->c_description = symbol_tr(gensym(v.description));
    x->c_omnistring = gensym(v.omnistring);
    x->c_prefix = gensym(v.prefix);
}

// Replaces tabs as a whole, so a second call rebuilds the list from gathered instead of appending
// to it.
void GatheredTabs::finalize() {
    tabs.assign(gathered.begin(), gathered.end());
    symbolarray_sort(t_atom_long(tabs.size()), tabs.data());
    finalized = true;
}

// Never null: a missing dictionary or key gives the empty symbol, which is why callers such as
// boldFilename read s_name unchecked.
t_symbol *dictSymbol(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym(key), &s) != KERNEL_ERR_NONE || !s) return gensym("");
    return s;
}

t_symbol *entryFilename(t_dictionary *entry) { return dictSymbol(entry, "filename"); }

// Null is an ordinary answer, since the model adds "metadata" only when the owner's filter
// supplied a dictionary.
t_dictionary *entryMetadata(t_dictionary *entry) {
    t_object *d = nullptr;
    if (!entry || dictionary_getdictionary(entry, gensym("metadata"), &d) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(d);
}

t_dictionary *tabsDictionary(const std::vector<t_symbol *> &names, bool withAll) {
    t_dictionary *d = dictionary_new();
    t_atomarray *tabs = atomarray_new(0, nullptr);
    // The atoms hold bare pointers to the tab dictionaries; with this flag they are freed along
    // with the array.
    atomarray_flags(tabs, ATOMARRAY_FLAG_FREECHILDREN);
    auto addTab = [&](t_symbol *label) {
        t_dictionary *tab = dictionary_new();
        dictionary_appendsym(tab, gensym("label"), label);
        t_atom a;
        atom_setobj(&a, tab);
        atomarray_appendatom(tabs, &a);
    };
    if (withAll) addTab(symbol_tr(gensym("All")));
    for (t_symbol *name : names) addTab(name);
    dictionary_appendatomarray(d, gensym("tabs"), reinterpret_cast<t_object *>(tabs));
    dictionary_appendlong(d, gensym("defaultvalue"), 0);
    return d;
}

// Turns a tab index from a bar built with "All" into a filter. With three names, tab 1 gives
// names[0] and tab 3 gives names[2]; tab 0, a negative tab or tab 4 leaves the dictionary empty.
// Testing tab > 0 first keeps a negative value from the unsigned cast.
t_dictionary *categoryExtra(const std::vector<t_symbol *> &names, long tab) {
    t_dictionary *d = dictionary_new();
    if (tab > 0 && size_t(tab) <= names.size()) dictionary_appendsym(d, gensym("category"), names[size_t(tab) - 1]);
    return d;
}

// Null items are skipped, so positions in the result can differ from those in the list.
std::vector<t_symbol *> symbolsOf(t_linklist *list) {
    std::vector<t_symbol *> out;
    t_atom_long n = list ? linklist_getsize(list) : 0;
    for (t_atom_long i = 0; i < n; ++i)
        if (auto *s = static_cast<t_symbol *>(linklist_getindex(list, i))) out.push_back(s);
    return out;
}

t_object *collectionManager() { return static_cast<t_object *>(gensym("##collectionmanager##")->s_thing); }

// Case matters. "pi" finds "piano" but not "epic", while "ian", being three bytes long, finds
// "piano" too. Null or empty text matches every name; otherwise name must not be null.
bool matchesSearch(const char *name, t_symbol *text) {
    // From this length a search text matches inside a name.
    constexpr size_t kContainsFrom = 3;
    const char *t = text ? text->s_name : "";
    size_t n = std::strlen(t);
    return n == 0 || std::strncmp(name, t, n) == 0 || (n >= kContainsFrom && std::strstr(name, t) != nullptr);
}

// When the lookup fails, path is left untouched; when no id can be had it is set to 0. Both return
// false, so use path only after true.
bool folderOfFile(const char *folder, const char *file, t_pathid *path, char *name) {
    std::string full = std::string(folder ? folder : "") + "/" + (file ? file : "");
    t_pathentry entry;
    if (pathentry_fromname(full.c_str(), &entry, name) != 0) return false;
    *path = path_id_ensure(&entry);
    return *path != 0;
}

// Only the last dot counts: "kick.01.wav" becomes "kick.01", ".wav" becomes empty, and a name
// without a dot is unchanged.
std::string withoutSuffix(const char *name) {
    std::string s = name ? name : "";
    size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.resize(dot);
    return s;
}

std::string boldFilename(t_dictionary *entry) {
    return "<b>" + std::string(entryFilename(entry)->s_name) + "</b><br />";
}

// Makes the toggle and its label on the first call with a patcher, offset from the corner of r.
// Later calls only set the value and do not move the boxes. True is returned just for the call
// that made the toggle, so the caller can do one-time work such as attaching to it.
bool placeOptionToggle(OptionToggle &t, t_object *patcher, const t_rect &r, const TogglePlace &place,
                       const char *text, long value) {
    bool made = false;
    if (!t.toggle && patcher) {
        t.toggle = newobject_sprintf(patcher,
                                     "@tesselclass radiogroup @itemtype 1 @size 1 @patching_rect %.2f %.2f %.2f %.2f "
                                     "@bgcolor 0 0 0 0 @activecolor 0.8 0.8 0.8 1",
                                     r.x + place.dx, r.y + place.dy, place.size, place.toggleHeight);
        t_symbol *font = preferences_uifontname();
        // quotestring answers in a shared buffer: copied before the next call.
        std::string fontName = quotestring(font ? font->s_name : "");
        t.label = newobject_sprintf(patcher,
                                    "@tesselclass comment @patching_rect %.2f %.2f %.2f %.2f @fontsize 11 "
                                    "@fontname %s @text %s @textcolor 0.8 0.8 0.8 1",
                                    r.x + place.labelDx, r.y + place.dy, place.labelWidth, place.toggleHeight,
                                    fontName.c_str(), mayquote(str_tr(text)));
        made = t.toggle != nullptr;
    }
    if (t.toggle) {
        t_atom a;
        atom_setlong(&a, value);
        sendTyped(t.toggle, "set", 1, &a);
    }
    return made;
}

// Clearing both pointers lets placeOptionToggle make the pair again and makes a second call
// harmless.
void freeOptionToggle(OptionToggle &t) {
    if (t.toggle) object_free(t.toggle);
    if (t.label) object_free(t.label);
    t.toggle = t.label = nullptr;
}

// A sender can be the box itself or the object inside it, so both are compared. The null test on
// sender keeps a box without an object from matching a null sender.
bool isFrom(t_object *sender, t_object *box) {
    return box && sender && (sender == box || sender == jbox_get_object(box));
}

// On false, value keeps what the caller put there. The atoms fetched from the sender belong to
// this function and are freed even when the count is 0.
bool firstValueOf(t_object *sender, t_atom_long *value) {
    int64_t ac = 0;
    t_atom *av = nullptr;
    object_getvalueof(sender, &ac, &av);
    bool got = ac > 0 && av;
    if (got) *value = atom_getlong(av);
    if (av) sysmem_freeptr(av);
    return got;
}

void tellBrowser(t_object *browser, const char *message) {
    if (browser) object_method(browser, gensym(message));
}

// The reply is dropped, so this suits only messages whose answer does not matter.
void sendTyped(t_object *x, const char *message, long argc, t_atom *argv) {
    t_atom rv;
    object_method_typed(x, gensym(message), argc, argv, &rv);
}

} // namespace tessel::browser

namespace {

// A clipping's description is at most this long.
constexpr size_t kDescriptionChars = 510;

} // namespace

// Takes the text between two "##" marks: "## Warm pad ## x" gives "Warm pad". An end mark with a
// space before it is preferred, so that space is left out; "##Warm##" falls back to the bare mark.
// Without both marks d is unchanged, whereas "## ##" stores an empty description.
void browser_markerdescription(const char *text, t_dictionary *d) {
    if (!text || !d) return;
    const char *start = std::strstr(text, "##");
    if (!start) return;
    start += 2;
    if (*start == ' ') ++start;
    const char *end = std::strstr(start, " ##");
    if (!end) end = std::strstr(start, "##");
    if (!end) return;
    size_t n = std::min(size_t(end - start), kDescriptionChars);
    dictionary_appendstring(d, gensym("description"), std::string(start, n).c_str());
}

// Answers 1 when a belongs before b or equals it, not the three-way result of strcmp. Null counts
// as an empty name and comes first; "Bass" precedes "alto" because 'B' is 66 and 'a' is 97.
t_atom_long browser_namecompare(void *a, void *b) {
    const char *x = a ? static_cast<t_symbol *>(a)->s_name : "";
    const char *y = b ? static_cast<t_symbol *>(b)->s_name : "";
    return std::strcmp(x, y) <= 0 ? 1 : 0; // strcmp compares as unsigned bytes
}
