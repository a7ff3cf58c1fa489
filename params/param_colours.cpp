// The colour registry of parameter interface objects ("param_global", one
// instance): the current colour of every named palette entry, the 24
// palette names with their built-in colours, and the class attributes whose
// defaults follow a palette colour, rewritten into the object defaults each
// time the palette changes. Main thread only.
#include <cstdio>
#include <cstring>

#include "object/method_cast.h"
#include "params/param_object.h"
#include "params/parameter_setup.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using tessel::M;

namespace tessel::params {

namespace {

// One palette row. The components run from 0 to 1, so 0.6 stands for the 8-bit value 153.
struct BuiltinColour {
    const char *name;
    double r, g, b, a;
};

// The palette in list order: 8-bit colours divided by 255, to six decimals.
constexpr BuiltinColour kBuiltin[] = {
    {"surface_bg", 0.552941, 0.552941, 0.552941, 1.0},
    {"control_bg", 0.6, 0.6, 0.6, 1.0},
    {"control_text_bg", 0.74902, 0.74902, 0.74902, 1.0},
    {"control_fg", 0.0, 0.019608, 0.078431, 1.0},
    {"control_fg_on", 0.0, 0.0, 0.0, 1.0},
    {"control_fg_off", 0.0, 0.0, 0.0, 1.0},
    {"control_selection", 1.0, 0.788235, 0.027451, 1.0},
    {"control_zombie", 0.490196, 0.482353, 0.478431, 1.0},
    {"value_arc", 0.94902, 0.376471, 0.0, 1.0},
    {"value_bar", 0.94902, 0.376471, 0.0, 1.0},
    {"active_automation", 1.0, 0.070588, 0.0, 1.0},
    {"inactive_automation", 0.329412, 0.329412, 0.329412, 1.0},
    {"macro_assigned", 0.0, 0.854902, 0.282353, 1.0},
    {"contrast_frame", 0.196078, 0.196078, 0.196078, 1.0},
    {"key_assignment", 1.0, 0.392157, 0.0, 1.0},
    {"midi_assignment", 0.25098, 0.203922, 0.937255, 1.0},
    {"macro_assignment", 0.0, 0.854902, 0.282353, 1.0},
    {"assignment_text_bg", 0.709804, 0.698039, 0.694118, 1.0},
    {"control_fg_zombie", 0.321569, 0.321569, 0.321569, 1.0},
    {"value_arc_zombie", 0.752941, 0.784314, 0.839216, 1.0},
    {"numbox_triangle", 1.0, 0.380392, 0.0, 1.0},
    {"macro_title", 0.709804, 0.698039, 0.694118, 1.0},
    {"selection", 0.498039, 1.0, 1.0, 1.0},
    {"led_bg", 0.4, 0.4, 0.4, 1.0},
};
constexpr int kPaletteSize = int(sizeof kBuiltin / sizeof kBuiltin[0]);

// The class and attribute together name the object default to write; the colour is the key under
// which its value is looked up.
struct RegisteredDefault {
    t_class *cls;
    t_symbol *attr;
    t_symbol *colour;
};

struct t_param_global {
    t_object ob;
    t_hashtab *colours;   // name -> block of four doubles (flags 2: freed here)
    t_linklist *defaults; // RegisteredDefault blocks, in registration order
    t_linklist *names;    // the palette names, in list order
    // Null when no "defaults" class was found as the instance was made; sendDefault then writes
    // nothing.
    t_object *defaultsObject;
};

t_class *s_class = nullptr;
t_param_global *s_instance = nullptr;

// Compares the text of the names, so it needs neither the instance nor its lists. A null or
// unknown name gives -1.
int paletteIndex(t_symbol *name) {
    for (int i = 0; i < kPaletteSize; ++i)
        if (name && !std::strcmp(name->s_name, kBuiltin[i].name)) return i;
    return -1;
}

// Compares symbol pointers, not text; this works because gensym returns the same symbol for the
// same name.
bool paletteHas(t_param_global *g, t_symbol *name) {
    return g->names && linklist_objptr2index(g->names, name) >= 0;
}

// Returns the table's own block, not a copy: colorsChanged writes new colours through this
// pointer. Null means that the colour has no entry yet.
double *colourOf(t_param_global *g, t_symbol *name) {
    void *block = nullptr;
    if (!g || !g->colours || hashtab_lookup(g->colours, name, reinterpret_cast<t_object **>(&block)) != KERNEL_ERR_NONE)
        return nullptr;
    return static_cast<double *>(block);
}

// Writes a registered default's colour into the object defaults.
void sendDefault(t_param_global *g, const RegisteredDefault &d, size_t limit, bool reportMissing) {
    char name[512];
    // The default's name joins class and attribute: class "dial" with attribute "bgcolor" gives
    // "dial_bgcolor". The limit cuts longer names and must not exceed the size of the buffer.
    std::snprintf(name, limit, "%s_%s", class_nameget(d.cls)->s_name, d.attr->s_name);
    double *rgba = colourOf(g, d.colour);
    if (!rgba) {
        if (reportMissing) cpost("missing colorname in ColorsChanged(): %s\n", d.colour->s_name);
        return;
    }
    if (!g->defaultsObject) return;
    // The named default is initialised before its value is set, but only where the defaults object
    // has a method for it.
    if (methodOf(g->defaultsObject, gensym("initnameddefault")))
        object_method(g->defaultsObject, gensym("initnameddefault"), gensym(name));
    object_attr_setdouble_array(g->defaultsObject, gensym(name), 4, rgba);
}

// Works in two passes: first every colour in the dictionary goes into the table, then the
// registered defaults are rewritten from the table. The order matters, because sendDefault reads
// the table and would otherwise write the old colours.
t_max_err colorsChanged(t_param_global *g, t_dictionary *d) {
    if (!g || !g->colours || !d) return KERNEL_ERR_NONE;
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &count, &keys) == KERNEL_ERR_NONE && keys) {
        for (t_atom_long i = 0; i < count; ++i) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(d, keys[i], &ac, &av) != KERNEL_ERR_NONE) continue;
            // An atom array entry gives its own atoms.
            if (ac == 1 && av && atom_gettype(av) == ATOMTYPE_OBJ) {
                auto *o = static_cast<t_object *>(atom_getobj(av));
                if (o && object_classname(o) == psym().atomarrayClass) {
                    int32_t n = 0;
                    t_atom *inner = nullptr;
                    atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &inner);
                    ac = n;
                    av = inner;
                }
            }
            // Missing components become 0, except alpha, which becomes 1. An entry with only 0.5
            // and 0.2 is stored as 0.5, 0.2, 0, 1.
            const double rgba[4] = {ac > 0 ? atom_getfloat(av) : 0.0, ac > 1 ? atom_getfloat(av + 1) : 0.0,
                                    ac > 2 ? atom_getfloat(av + 2) : 0.0, ac > 3 ? atom_getfloat(av + 3) : 1.0};
            // A known colour keeps its block and only the contents change; a block is allocated
            // just for a name seen for the first time.
            double *block = colourOf(g, keys[i]);
            if (!block) {
                block = reinterpret_cast<double *>(sysmem_newptrclear(4 * sizeof(double)));
                if (!block) {
                    error("out of memory");
                    continue;
                }
                hashtab_storeflags(g->colours, keys[i], reinterpret_cast<t_object *>(block), 2);
            }
            std::memcpy(block, rgba, sizeof rgba);
        }
        // Releases the key array that the dictionary call handed out; the table goes on using the
        // symbols themselves.
        dictionary_freekeys(d, count, keys);
    }
    // Rewrites the defaults of all palette colours, not just of those in the dictionary. A default
    // tied to a name outside the palette is skipped, so it is written only when it is registered.
    if (g->defaults)
        for (t_atom_long i = 0, n = linklist_getsize(g->defaults); i < n; ++i) {
            auto *rd = static_cast<RegisteredDefault *>(linklist_getindex(g->defaults, i));
            if (rd && paletteHas(g, rd->colour)) sendDefault(g, *rd, 512, true);
        }
    return KERNEL_ERR_NONE;
}

t_symbol *indexToColorname(t_param_global *g, t_atom_long i) {
    return g->names ? static_cast<t_symbol *>(static_cast<void *>(linklist_getindex(g->names, i))) : nullptr;
}

// Gives -1 when there is no list, the same answer as for an unknown name.
t_atom_long colornameToIndex(t_param_global *g, t_symbol *s) {
    return g->names ? linklist_objptr2index(g->names, s) : -1;
}

t_object *getDefaults(t_param_global *g) { return g->defaultsObject; }

// There is one instance, so creating the object again returns the existing one.
void *newParamGlobal() {
    if (s_instance) return s_instance;
    auto *g = static_cast<t_param_global *>(object_alloc(s_class));
    if (!g) return nullptr;
    g->colours = hashtab_new(0);
    psym();
    // Publishes the table under a symbol, which is how object_parameter_color_get finds it without
    // going through the instance.
    gensym("loom_current_colors")->s_thing = reinterpret_cast<t_object *>(g->colours);
    g->defaults = linklist_new();
    // The items are plain memory blocks, not objects, so the list must not free them as objects;
    // param_global_free releases them.
    if (g->defaults) linklist_flags(g->defaults, COLLFLAG_DATA);
    g->names = linklist_new();
    if (g->names) {
        // The list holds symbols, which it must never free.
        linklist_flags(g->names, COLLFLAG_DATA);
        // Appending in table order makes list position i match row i of kBuiltin, which
        // param_global_initializecolors relies on.
        for (const BuiltinColour &c : kBuiltin) linklist_append(g->names, gensym(c.name));
    }
    gensym("loom_color_list")->s_thing = reinterpret_cast<t_object *>(g->names);
    if (class_findbyname(psym().nobox, gensym("defaults")))
        g->defaultsObject = static_cast<t_object *>(object_new(psym().nobox, gensym("defaults")));
    gensym("param_global_instance")->s_thing = &g->ob;
    s_instance = g;
    return g;
}

// Does nothing on purpose of the object's own release: the lists and the table are taken down by
// param_global_free.
void freeParamGlobal(t_param_global *) {}

// Creates the instance on first use. Before param_global_initclass has registered the class there
// is nothing to create it from, and the result is null.
t_param_global *instance() {
    if (!s_instance && s_class) newParamGlobal();
    return s_instance;
}

} // namespace

void param_global_initclass() {
    if (s_class) return;
    t_class *c = class_new("param_global", M(newParamGlobal), M(freeParamGlobal), int32_t(sizeof(t_param_global)),
                           nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, M(colorsChanged), "colors_changed", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(indexToColorname), "index_to_colorname", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(colornameToIndex), "colorname_to_index", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getDefaults), "getdefaults", ATOMTYPE_CANT, 0);
    if (class_register(psym().nobox, c) != KERNEL_ERR_NONE) return;
    // Must be set before the call below, because instance() creates nothing while the class
    // pointer is null.
    s_class = c;
    instance();
}

// Takes down what the instance holds, but keeps the instance. Each member is set to null once
// released, so a second call finds nothing left to free.
void param_global_free() {
    t_param_global *g = instance();
    if (!g) return;
    if (g->defaults) {
        // The blocks are freed by hand before the list goes, since a list of plain data does not
        // free its items.
        for (t_atom_long i = linklist_getsize(g->defaults) - 1; i >= 0; --i)
            sysmem_freeptr(linklist_getindex(g->defaults, i));
        linklist_flags(g->defaults, COLLFLAG_DATA);
        object_free(g->defaults);
        g->defaults = nullptr;
    }
    if (g->colours) {
        int32_t n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(g->colours, &n, &keys);
        // The colour blocks are freed while the table can still look them up; only then is the
        // table itself discarded.
        for (int32_t i = 0; i < n; ++i) sysmem_freeptr(colourOf(g, keys[i]));
        if (keys) sysmem_freeptr(keys);
        hashtab_chuck(g->colours);
        g->colours = nullptr;
        // Clearing the published pointer keeps object_parameter_color_get off the released table;
        // from then on it answers with the built-in colours.
        gensym("loom_current_colors")->s_thing = nullptr;
    }
    if (g->names) {
        object_free(g->names);
        g->names = nullptr;
        gensym("loom_color_list")->s_thing = nullptr;
    }
}

void param_shutdown() { param_global_free(); }

} // namespace tessel::params

using namespace tessel::params;

// Puts the built-in colours into a dictionary and sends it through colorsChanged, so the table and
// the registered defaults are updated just as for any palette change. Table entries outside the
// palette keep their colours.
void param_global_initializecolors(void) {
    t_param_global *g = instance();
    t_dictionary *d = dictionary_new();
    if (!g || !d) return;
    // The index serves both the name list and kBuiltin, so the loop stops at the end of the
    // shorter one.
    for (t_atom_long i = 0, n = g->names ? linklist_getsize(g->names) : 0; i < n && i < kPaletteSize; ++i) {
        t_atom rgba[4];
        atom_setfloat(rgba, kBuiltin[i].r);
        atom_setfloat(rgba + 1, kBuiltin[i].g);
        atom_setfloat(rgba + 2, kBuiltin[i].b);
        atom_setfloat(rgba + 3, kBuiltin[i].a);
        if (t_atomarray *a = atomarray_new(4, rgba))
            dictionary_appendatomarray(d, indexToColorname(g, i), reinterpret_cast<t_object *>(a));
    }
    colorsChanged(g, d);
    object_free(d);
}

// Records that a class attribute follows a colour, and writes the default at once if that colour
// is known. Null arguments are ignored and still return no error.
t_max_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname) {
    t_param_global *g = instance();
    if (!g || !c || !attrname || !colorname) return KERNEL_ERR_NONE;
    auto *rd = reinterpret_cast<RegisteredDefault *>(sysmem_newptrclear(sizeof(RegisteredDefault)));
    if (!rd) {
        error("out of memory");
        return KERNEL_ERR_NONE;
    }
    *rd = RegisteredDefault{c, attrname, colorname};
    if (g->defaults) linklist_append(g->defaults, rd);
    // A colour not yet in the table is passed over without a message here; if it is a palette
    // name, the next colorsChanged call that has its colour writes the default.
    sendDefault(g, *rd, 256, false);
    return KERNEL_ERR_NONE;
}

// Looks in the current colours first, then in the built-in palette. A name changed by
// colorsChanged therefore gives its new colour, and a palette name still gives an answer before
// the table is filled.
t_max_err object_parameter_color_get(t_object *, t_symbol *colorname, t_jrgba *color) {
    if (!color) return KERNEL_ERR_GENERIC;
    auto *table = static_cast<t_hashtab *>(static_cast<void *>(gensym("loom_current_colors")->s_thing));
    void *block = nullptr;
    if (table && colorname &&
        hashtab_lookup(table, colorname, reinterpret_cast<t_object **>(&block)) == KERNEL_ERR_NONE && block) {
        const auto *rgba = static_cast<const double *>(block);
        color->red = rgba[0];
        color->green = rgba[1];
        color->blue = rgba[2];
        color->alpha = rgba[3];
        return KERNEL_ERR_NONE;
    }
    // Set before the lookup, so an unknown name returns an error with alpha at 1 and red, green
    // and blue left as the caller had them.
    color->alpha = 1.0;
    const int i = paletteIndex(colorname);
    if (i < 0) return KERNEL_ERR_GENERIC;
    color->red = kBuiltin[i].r;
    color->green = kBuiltin[i].g;
    color->blue = kBuiltin[i].b;
    color->alpha = kBuiltin[i].a;
    return KERNEL_ERR_NONE;
}
