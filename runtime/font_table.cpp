// Font numbers and names, font-name mappings and the class categories:
// small tables that older patcher files and plug-ins rely on, filled once
// and then changed by messages of the global object. Main thread only.
#include "runtime/font_table.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "kernel/char_class.h"
#include "kernel/main_thread.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/fontinfo.h"
#include "tessel/runtime/post.h"

namespace tessel::runtime {

namespace {

// The families that the numbers 142 to 315 name, in order.
const char *const kFamilies[] = {
    "@Arial Unicode MS", "@MS Mincho", "ADMUI3Lg", "ADMUI3Sm", "Agency FB", "Algerian", "Arial Black",
    "Arial Narrow", "Arial Rounded MT Bold", "Arial Unicode MS", "Baskerville Old Face", "Bauhaus 93", "Bell MT",
    "Berlin Sans FB", "Berlin Sans FB Demi", "Bernard MT Condensed", "Blackadder ITC", "Bodoni MT",
    "Bodoni MT Black", "Bodoni MT Condensed", "Bodoni MT Poster Compressed", "Book Antiqua", "Bookman Old Style",
    "Bookshelf Symbol 7", "Bradley Hand ITC", "Britannic Bold", "Broadway", "Brush Script MT", "Calibri",
    "Californian FB", "Calisto MT", "Cambria", "Cambria Math", "Candara", "Castellar", "Centaur", "Century",
    "Century Gothic", "Century Schoolbook", "Chiller", "Colonna MT", "Comic Sans MS", "Consolas", "Constantia",
    "Cooper Black", "Copperplate Gothic Bold", "Copperplate Gothic Light", "Corbel", "Curlz MT",
    "Edwardian Script ITC", "Elephant", "Engravers MT", "Eras Bold ITC", "Eras Demi ITC", "Eras Light ITC",
    "Eras Medium ITC", "Estrangelo Edessa", "Felix Titling", "Fixedsys", "Footlight MT Light", "Forte",
    "Franklin Gothic Book", "Franklin Gothic Demi", "Franklin Gothic Demi Cond", "Franklin Gothic Heavy",
    "Franklin Gothic Medium", "Franklin Gothic Medium Cond", "Freestyle Script", "French Script MT", "Garamond",
    "Gautami", "Georgia", "Gigi", "Gill Sans MT", "Gill Sans MT Condensed", "Gill Sans MT Ext Condensed Bold",
    "Gill Sans Ultra Bold", "Gill Sans Ultra Bold Condensed", "Gloucester MT Extra Condensed", "Goudy Old Style",
    "Goudy Stout", "Haettenschweiler", "Harlow Solid Italic", "Harrington", "High Tower Text", "Impact",
    "Imprint MT Shadow", "Informal Roman", "Jokerman", "Juice ITC", "Kartika", "Kristen ITC", "Kunstler Script",
    "Latha", "Lucida Bright", "Lucida Calligraphy", "Lucida Console", "Lucida Fax", "Lucida Handwriting",
    "Lucida Sans", "Lucida Sans Typewriter", "Lucida Sans Unicode", "Magneto", "Maiandra GD", "Mangal", "Marlett",
    "Matura MT Script Capitals", "Microsoft Sans Serif", "Mistral", "Modern No. 20", "Monotype Corsiva", "MS Mincho",
    "MS Outlook", "MS Reference Sans Serif", "MS Reference Specialty", "MT Extra", "MV Boli", "Myriad Condensed Web",
    "Myriad Web", "Myriad Web Pro", "Myriad Web Pro Condensed", "Niagara Engraved", "Niagara Solid",
    "OCR A Extended", "Old English Text MT", "Onyx", "Palace Script MT", "Palatino Linotype", "Papyrus", "Parchment",
    "Perpetua", "Perpetua Titling MT", "Playbill", "Poor Richard", "Pristina", "Raavi", "Rage Italic", "Ravie",
    "Rockwell", "Rockwell Condensed", "Rockwell Extra Bold", "Script MT Bold", "Segoe UI", "Showcard Gothic",
    "Shruti", "Small Fonts", "Snap ITC", "Stencil", "Sydnie", "Sylfaen", "System", "Tahoma", "Tempus Sans ITC",
    "Trebuchet MS", "Tunga", "Tw Cen MT", "Tw Cen MT Condensed", "Tw Cen MT Condensed Extra Bold", "Verdana",
    "Viner Hand ITC", "VisualUI", "Vivaldi", "Vladimir Script", "Vrinda", "Webdings", "Wide Latin", "Wingdings 2",
    "Wingdings 3", "WST_Czec", "WST_Engl", "WST_Fren", "WST_Germ", "WST_Ital", "WST_Span",
};
// Keeps the list at exactly 174 names (315 - 142 + 1). fontmap_init finds a family by its
// position, so a missing name would send its last read past the end.
static_assert(sizeof kFamilies / sizeof *kFamilies == 315 - 142 + 1);

// The name of a built-in number below 142.
const char *builtinName(int n) {
    // Arial stands for whatever number has no case, so a gap in the cases gives a usable name, not
    // null.
    switch (n) {
    case 2: case 5: case 6: case 7: case 8: case 9: case 20: case 140: return "Times New Roman";
    case 4: case 22: case 141: return "Courier New";
    case 11: case 24: return "Wingdings";
    case 12: case 129: return "Baskerville Old Face";
    case 23: return "Symbol";
    case 128: case 130: return "MS Serif";
    case 131: case 132: case 133: return "MS Sans Serif";
    case 134: return "Courier";
    case 135: return "Modern";
    case 136: return "Roman";
    case 137: return "Script";
    case 138: return "Terminal";
    default: return "Arial"; // 0, 1, 3, 10, 13-19, 21, 25-127, 139
    }
}

// One record is shared by both maps, so a lookup by name and one by number can reach the same name
// and number.
struct Font {
    t_symbol *name;
    int32_t number;
};

// The two maps are filled together by enter() but can differ in size: many numbers may carry one
// name, while a name leads to a single number.
struct Tables {
    std::map<int32_t, std::shared_ptr<Font>> byNumber;
    std::map<t_symbol *, std::shared_ptr<Font>> byName; // by the lower-cased name
    bool built = false;
};
Tables &tables() {
    static Tables t;
    return t;
}

// The result is again a symbol, so byName can compare keys by pointer: gensym gives the same
// symbol for the same text.
t_symbol *lowerCased(t_symbol *s) {
    return gensym(tessel::kernel::lowerAscii(s && s->s_name ? s->s_name : "").c_str());
}

// Each map is overwritten on its own, and nothing is removed from the other. Entering 4 as
// "Georgia" makes 4 name Georgia and Georgia give 4, while "Courier New" still gives 141.
void enter(int32_t number, t_symbol *name) {
    auto font = std::make_shared<Font>(Font{name, number});
    tables().byNumber[number] = font;
    tables().byName[lowerCased(name)] = font;
}

struct Mapping {
    t_symbol *source, *target;
    bool generic;
};
// Holds at most one mapping for a source, since fontmapSet is the only writer and looks for the
// source first.
std::vector<Mapping> &mappings() {
    static std::vector<Mapping> m;
    return m;
}
std::vector<Mapping> &saveMappings() {
    static std::vector<Mapping> m;
    return m;
}

// Names that differ only in case count as equal here. Both binary searches in oblistAdd depend on
// this order, and neither symbol may be null.
bool before(t_symbol *a, t_symbol *b) { return tessel::kernel::compareIgnoringCase(a->s_name, b->s_name) < 0; }

struct Category {
    t_symbol *name;
    std::vector<t_symbol *> classes; // in name order, case ignored
};
// Stays sorted by before(). Appending to it directly would break the search in oblistAdd.
std::vector<Category> &categories() {
    static std::vector<Category> c;
    return c;
}

} // namespace

void fontinfoEnter(int32_t number, t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The built-in entries must go in first: filled later, they would overwrite the number or name
    // entered here.
    fontmap_init();
    if (name) enter(number, name);
}

void fontmapSet(t_symbol *source, t_symbol *target, bool generic) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!source || !target) return;
    for (Mapping &m : mappings())
        if (m.source == source) {
            // Only the target changes; the mapping keeps its place and its generic flag.
            m.target = target;
            return;
        }
    mappings().push_back({source, target, generic});
}

// Unlike fontmapSet, this doesn't look for the source, so repeated calls leave repeated triples in
// call order.
void fontmapSave(t_symbol *source, t_symbol *target, bool generic) {
    if (source && target) saveMappings().push_back({source, target, generic});
}

std::vector<FontMapping> savedFontMappings() {
    std::vector<FontMapping> out;
    for (const Mapping &m : saveMappings()) out.push_back({m.source, m.target, m.generic});
    return out;
}

void oblistAdd(t_symbol *category, t_symbol *classname) {
    if (!category || !classname) return;
    std::vector<Category> &cats = categories();
    // Finds the first category that doesn't sort before the wanted one: either the category itself
    // or the place where it belongs.
    auto at = std::lower_bound(cats.begin(), cats.end(), category,
                               [](const Category &c, t_symbol *s) { return before(c.name, s); });
    // The end test must come first, as there is no element to read there. The insertion may move
    // the vector's storage, so the iterator it returns replaces the old one. The first spelling of
    // a category is the one kept.
    if (at == cats.end() || !tessel::kernel::equalsIgnoringCase(at->name->s_name, category->s_name))
        at = cats.insert(at, Category{category, {}});
    auto &names = at->classes;
    // upper_bound puts a class after those equal to it, so names differing only in case stay in
    // the order they were filed.
    names.insert(std::upper_bound(names.begin(), names.end(), classname, before), classname);
}

void findertest() {
    for (const Category &c : categories()) {
        post("cat: %s", c.name->s_name);
        for (t_symbol *s : c.classes) post(" %s", s->s_name);
    }
}

std::vector<t_symbol *> classCategories() {
    std::vector<t_symbol *> out;
    for (const Category &c : categories()) out.push_back(c.name);
    return out;
}

// Returns a copy, which later oblistAdd calls don't change. A null category matches nothing and
// gives an empty list.
std::vector<t_symbol *> classesOfCategory(t_symbol *category) {
    for (const Category &c : categories())
        if (category && tessel::kernel::equalsIgnoringCase(c.name->s_name, category->s_name)) return c.classes;
    return {};
}

} // namespace tessel::runtime

using namespace tessel::runtime;

// Runs its filling once; later calls return at the flag, so entries changed since then survive.
void fontmap_init(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    Tables &t = tables();
    if (t.built) return;
    t.built = true;
    // In number order, so that a name under several numbers keeps the last.
    for (int n = 0; n <= 141; ++n) enter(n, gensym(builtinName(n)));
    // 142 reads index 0 and 315 reads index 173. Names also found below 142 move up: "Baskerville
    // Old Face" goes from 129 to 152.
    for (int n = 142; n <= 315; ++n) enter(n, gensym(kFamilies[n - 142]));
    // Arial Black already has 148. Both numbers keep naming it, but the name now gives 12077.
    enter(12077, gensym("Arial Black"));
}

// Doesn't fill the tables itself: until fontmap_init has run, each name gives 65535, the same
// answer as for a null or unknown one.
int32_t fontinfo_getnumber(t_symbol *name) {
    Tables &t = tables();
    if (!t.built || !name) return 65535;
    auto it = t.byName.find(lowerCased(name));
    return it == t.byName.end() ? 65535 : it->second->number;
}

t_symbol *fontinfo_getname(int16_t number) {
    Tables &t = tables();
    auto it = t.byNumber.find(number);
    // Covers an unknown number, tables not yet filled, and an entry whose name is empty.
    if (it == t.byNumber.end() || !it->second->name || !*it->second->name->s_name) return gensym("Arial");
    return it->second->name;
}

double fontinfo_getsize(int16_t size) { return double(size); }

// Sources are compared as symbols, so case matters. Only one step is taken: with A to B and B to
// C, asking for A gives B. The flag may be null when the caller needs just the name.
t_symbol *fontmap_getmapping(t_symbol *name, char *mapped) {
    for (const Mapping &m : mappings())
        if (m.source == name) {
            if (mapped) *mapped = 1;
            return m.target;
        }
    if (mapped) *mapped = 0;
    return name;
}

// Accepts any arguments and ignores them; categories are filled through oblistAdd alone.
void finder_addclass(void *, ...) {}
