// The colour palettes, their files and the process-wide list the popup
// reads. A later file tied to an attribute name (or marked default) wins
// the lookup; every palette read stays in the list.
#include "uikit/colour/colour_palette.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "tessel/app/translation.h"
#include "tessel/files/packages.h"
#include "tessel/files/path_files.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/dictionary_file.h"

#include "uikit/colour/colour_common.h"

namespace tessel::uikit::colour {

namespace {

// At most this many colours come from one file.
constexpr t_atom_long kMaxFileColours = 512;

// Red, green and blue from 0 to 255, one row for each colour. The row count is repeated in
// makeStandard's allocation, count and loop, so all of them change together.
constexpr unsigned char kStandard[30][3] = {
    {179, 106, 226}, {236, 93, 87},  {243, 144, 25}, {245, 211, 40}, {112, 191, 65}, {81, 167, 249},
    {119, 65, 155},  {200, 37, 6},   {222, 106, 16}, {220, 189, 35}, {0, 136, 43},   {3, 101, 192},
    {95, 50, 124},   {134, 16, 1},   {189, 91, 12},  {195, 151, 26}, {11, 93, 24},   {22, 79, 134},
    {59, 31, 78},    {87, 7, 6},     {146, 70, 7},   {163, 117, 18}, {5, 65, 9},     {0, 20, 82},
    {255, 255, 255}, {220, 222, 224}, {166, 170, 169}, {83, 88, 95}, {61, 65, 71},   {0, 0, 0},
};

// Set once by colorpalette_initclass; newPalette allocates from it, so no palette can be made
// before that.
t_class *paletteClass = nullptr;
// The palettes live for the process: the registry is never destroyed, so
// they stay reachable to the end (the lookup's entries are not owned; the
// palettes are in the list).
struct Registry {
    // Keyed by symbol pointer, which works because gensym returns the same pointer for the same
    // name.
    std::unordered_map<t_symbol *, t_colorpalette *> byAttr;
    std::vector<t_colorpalette *> list;
};
Registry &registry() {
    static auto *r = new Registry;
    return *r;
}

t_symbol *emptySymbol() { return gensym(""); }

// Gives all three names a symbol, so that the label comparison in the sort and the key test in
// addPalette never meet a null name in a palette whose file leaves them out.
t_colorpalette *newPalette() {
    auto *p = static_cast<t_colorpalette *>(object_alloc(paletteClass));
    if (!p) return nullptr;
    p->attrname = p->label = p->file = emptySymbol();
    return p;
}

void paletteFree(t_colorpalette *p) {
    sysmem_freeptr(p->colours);
    p->colours = nullptr;
    p->count = 0;
}

void *numcolors(t_colorpalette *p, t_atom_long *out) {
    if (out) *out = p->count;
    return nullptr;
}

void *getnthcolor(t_colorpalette *p, t_atom_long index, t_jrgba *out) {
    if (out) *out = colorpalette_colour(p, index);
    return nullptr;
}

// Assignment into the map replaces an earlier entry, which is how the later palette wins. A
// palette with both an attribute name and the default mark is entered under two keys but stands in
// the list once.
void addPalette(t_colorpalette *p) {
    registry().list.push_back(p);
    if (p->attrname && p->attrname != emptySymbol()) registry().byAttr[p->attrname] = p;
    if (p->isdefault) registry().byAttr[gensym("default")] = p;
}

// A box's "text" as a symbol, or null when it has none.
t_symbol *boxText(t_dictionary *box) {
    t_atom_long n = 0;
    t_atom *v = nullptr;
    if (dictionary_getatoms(box, gensym("text"), &n, &v) != KERNEL_ERR_NONE || n < 1 || !v) return nullptr;
    if (v->a_type == ATOMTYPE_SYM) return atom_getsym(v);
    char buffer[64];
    // Numbers are turned into text so that callers deal with one type; boxInteger parses the
    // digits back, as with the integer 1, which becomes "1" and then 1 again.
    if (v->a_type == ATOMTYPE_LONG) std::snprintf(buffer, sizeof buffer, "%lld", (long long)atom_getlong(v));
    else if (v->a_type == ATOMTYPE_FLOAT) std::snprintf(buffer, sizeof buffer, "%g", atom_getfloat(v));
    else return nullptr;
    return gensym(buffer);
}

// A missing text, or one that does not start with a number, gives 0, so a "default" box without a
// usable number leaves the palette unmarked.
t_atom_long boxInteger(t_dictionary *box) {
    t_symbol *s = boxText(box);
    return s ? t_atom_long(std::strtoll(s->s_name, nullptr, 10)) : 0;
}

// The fallback palette, marked as default so that colorpalette_find has something to return for
// names no file claims. Components are scaled to the range 0 to 1, so 179 becomes about 0.702. If
// the colour block cannot be allocated, the palette is still listed, with a count of 0.
void makeStandard() {
    t_colorpalette *p = newPalette();
    if (!p) return;
    p->label = symbol_tr(gensym("Standard"));
    p->isdefault = 1;
    p->colours = reinterpret_cast<t_jrgba *>(sysmem_newptrclear(sizeof(t_jrgba) * 30));
    if (p->colours) {
        p->count = 30;
        for (int i = 0; i < 30; ++i)
            p->colours[i] = t_jrgba{kStandard[i][0] / 255.0, kStandard[i][1] / 255.0, kStandard[i][2] / 255.0, 1};
    }
    addPalette(p);
}

void readFolder(t_pathid folder) {
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return;
    std::vector<std::string> names;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, 0))
        if (std::strstr(name, ".tesselpat")) names.emplace_back(name);
    path_closefolder(f);
    // The order of reading decides which palette wins a shared name, so the names are sorted to
    // make the result independent of the order in which the folder lists them.
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) colorpalette_readfile(n.c_str(), folder);
}

// Ascending by label, bytes compared unsigned; equal labels keep their order.
bool labelBefore(const t_colorpalette *a, const t_colorpalette *b) {
    return std::strcmp(a->label->s_name, b->label->s_name) < 0;
}

} // namespace

// Opaque white stands in for a null palette or an index outside 0 to count - 1, so getnthcolor
// always has a colour to hand out.
t_jrgba colorpalette_colour(const t_colorpalette *p, t_atom_long index) {
    if (!p || index < 0 || index >= p->count || !p->colours) return t_jrgba{1, 1, 1, 1};
    return p->colours[index];
}

// Reads a patcher file as data: each box with a "bgcolor" adds a colour in box order, and boxes
// with certain "varname" values supply the palette's settings through their text. A file that
// cannot be read adds nothing; one that reads but holds no usable boxes still adds a palette
// without colours.
void colorpalette_readfile(const char *name, t_pathid folder) {
    t_dictionary *d = nullptr;
    if (!name || dictionary_read(name, folder, &d) != KERNEL_ERR_NONE || !d) return;
    t_colorpalette *p = newPalette();
    if (!p) {
        object_free(d);
        return;
    }
    std::vector<t_jrgba> colours;
    t_object *patcher = nullptr;
    t_object *boxes = nullptr;
    int32_t n = 0;
    t_atom *entries = nullptr;
    if (dictionary_getdictionary(d, gensym("patcher"), &patcher) == KERNEL_ERR_NONE && patcher &&
        dictionary_getatomarray(reinterpret_cast<t_dictionary *>(patcher), gensym("boxes"), &boxes) ==
            KERNEL_ERR_NONE &&
        boxes)
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &n, &entries);
    for (int32_t i = 0; i < n && entries; ++i) {
        if (!atomisdictionary(entries + i)) continue;
        t_object *boxObject = nullptr;
        if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(atom_getobj(entries + i)), gensym("box"),
                                     &boxObject) != KERNEL_ERR_NONE ||
            !boxObject)
            continue;
        auto *box = reinterpret_cast<t_dictionary *>(boxObject);
        if (dictionary_hasentry(box, gensym("bgcolor"))) {
            // Past the limit only further colours are dropped; the loop goes on, because a box
            // with the label or attribute name may still follow.
            if (t_atom_long(colours.size()) >= kMaxFileColours) continue;
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            // A colour with fewer than three components, or with a non-number among its first
            // four, stays white but is still added, so the colours after it keep their positions.
            t_jrgba c{1, 1, 1, 1};
            if (dictionary_getatoms(box, gensym("bgcolor"), &ac, &av) == KERNEL_ERR_NONE && ac >= 3 && av) {
                bool numbers = true;
                for (t_atom_long k = 0; k < ac && k < 4; ++k)
                    numbers = numbers && (av[k].a_type == ATOMTYPE_LONG || av[k].a_type == ATOMTYPE_FLOAT);
                if (numbers) atomstojrgba(ac, av, &c);
            }
            colours.push_back(c);
            continue;
        }
        t_symbol *varname = nullptr;
        if (dictionary_getsym(box, gensym("varname"), &varname) != KERNEL_ERR_NONE || !varname) continue;
        if (varname == gensym("attrname")) {
            t_symbol *s = boxText(box);
            p->attrname = s ? s : emptySymbol();
        } else if (varname == gensym("label")) {
            t_symbol *s = boxText(box);
            // A label box without usable text gets a unique symbol.
            p->label = s ? s : symbol_unique();
        } else if (varname == gensym("user")) {
            p->user = boxInteger(box);
        } else if (varname == gensym("default")) {
            p->isdefault = boxInteger(box);
        }
    }
    // The count is set only once the block exists, so it never promises colours that are not
    // there.
    if (!colours.empty()) {
        p->colours = reinterpret_cast<t_jrgba *>(sysmem_newptrclear(sizeof(t_jrgba) * colours.size()));
        if (p->colours) {
            std::copy(colours.begin(), colours.end(), p->colours);
            p->count = t_atom_long(colours.size());
        }
    }
    // Must follow the loop, since the attribute name and the default mark read there decide the
    // lookup keys.
    addPalette(p);
    p->file = gensym(name);
    object_free(d);
}

// Runs its work once; later calls return at the first line. The class has to be stored in
// paletteClass before the folders are read, because each file read allocates a palette from it.
void colorpalette_initclass() {
    if (paletteClass) return;
    t_class *c = class_new("colorpalette", nullptr, reinterpret_cast<method>(paletteFree),
                           int32_t(sizeof(t_colorpalette)), nullptr, 0, 0);
    class_addmethod(c, reinterpret_cast<method>(numcolors), "numcolors", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(getnthcolor), "getnthcolor", ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_colorpalette, label))));
    class_register(gensym("nobox"), c);
    paletteClass = c;

    if (t_linklist *list = packages_createsubpathlist("palettes", 1)) {
        for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
            if (auto folder = t_pathid(intptr_t(linklist_getindex(list, i)))) readFolder(folder);
        object_free(list);
    }
    // addPalette never files a palette under emptySymbol(), so this lookup can only find a default
    // one. The standard palette is therefore made only when no file was marked default.
    if (!colorpalette_find(emptySymbol())) makeStandard();
    // Sorting comes last, so the standard palette takes its place by label too. The lookup map
    // holds palette pointers, not positions, and is unaffected. A palette read after this point
    // goes to the end of the list.
    std::stable_sort(registry().list.begin(), registry().list.end(), labelBefore);
}

// Tries the attribute's own palette, then the default one; a null name goes straight to the
// default. The result still belongs to the registry.
t_colorpalette *colorpalette_find(t_symbol *attrname) {
    if (attrname)
        if (auto it = registry().byAttr.find(attrname); it != registry().byAttr.end()) return it->second;
    if (auto it = registry().byAttr.find(gensym("default")); it != registry().byAttr.end()) return it->second;
    return nullptr;
}

// Both outputs are cleared first, so an empty list or a failed allocation leaves a count of 0 and
// a null block. On success the block is the caller's, as nothing here keeps it; label i belongs to
// colorpalette_getnth(i) as long as no palette is added or moved in between.
void colorpalette_getlabels(t_atom_long *count, t_symbol ***labels) {
    if (count) *count = 0;
    if (labels) *labels = nullptr;
    if (registry().list.empty() || !count || !labels) return;
    auto *block = reinterpret_cast<t_symbol **>(sysmem_newptrclear(sizeof(t_symbol *) * registry().list.size()));
    if (!block) return;
    for (size_t i = 0; i < registry().list.size(); ++i) block[i] = registry().list[i]->label;
    *labels = block;
    *count = t_atom_long(registry().list.size());
}

// An index outside the list gives null, unlike colorpalette_colour, which substitutes a value.
t_colorpalette *colorpalette_getnth(t_atom_long index) {
    return index >= 0 && index < t_atom_long(registry().list.size()) ? registry().list[size_t(index)] : nullptr;
}

t_atom_long colorpalette_count() { return t_atom_long(registry().list.size()); }

} // namespace tessel::uikit::colour
