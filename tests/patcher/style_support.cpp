// The style tests' box classes and helpers.
#include "style_support.h"

#include <cstddef>

#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"

namespace tessel::test {

namespace {

// Two box classes share this struct, and the helpers below feed them JSON and read their colours
// back. registerStyleTestClasses runs declare for slots 0 and 1, which fills styledClasses, and
// the styledNew of the same slot allocates from that entry. StyleTest::SetUp registers the classes
// before a test can build a patcher, because the JSON of patcherWithBox names "styletest". Tests
// then go through the attribute interface with colourOf and setColour and do not touch the struct.
struct StyledBox {
    t_jbox b;
    t_jrgba bgcolor, textcolor, bordercolor, stripe;
};

// Each slot is null until declare has registered its class; styledNew gives no object while it is.
t_class *styledClasses[2] = {nullptr, nullptr};

// The constructor's arguments do not carry the class it is called for, so N picks the slot and
// each class gets an instantiation of its own.
template <int N>
void *styledNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_class *c = styledClasses[N];
    t_dictionary *d = object_dictionaryarg(argc, argv);
    auto *x = c ? static_cast<StyledBox *>(object_alloc(c)) : nullptr;
    if (!x || !d) return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The box part must be set up by jbox_new before attributes are applied to it, and jbox_ready
    // comes last, once the box has its values.
    attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void styledFree(StyledBox *x) { jbox_free(&x->b); }

void colourAttribute(t_class *c, const char *name, size_t offset) {
    // Four float64 values match the four doubles of a t_jrgba, so the attribute reads and writes
    // the struct at the given offset.
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr,
                                           reinterpret_cast<method>(jgraphics_attr_setrgba), 0, int32_t(offset)));
    class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
}

template <int N>
void declare(const char *name) {
    t_class *c = class_new(name, reinterpret_cast<method>(styledNew<N>), reinterpret_cast<method>(styledFree),
                           int32_t(sizeof(StyledBox)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    colourAttribute(c, "bgcolor", offsetof(StyledBox, bgcolor));
    colourAttribute(c, "textcolor", offsetof(StyledBox, textcolor));
    colourAttribute(c, "bordercolor", offsetof(StyledBox, bordercolor));
    // This fill shares the storage of "bgcolor": a write to either one replaces the value both
    // hold.
    colourAttribute(c, "bgfillcolor", offsetof(StyledBox, bgcolor));
    colourAttribute(c, "stripefill", offsetof(StyledBox, stripe));
    // These calls find an attribute by its name, so they follow the ones that add it.
    for (const char *attr : {"bgcolor", "textcolor", "bordercolor", "bgfillcolor", "stripefill"})
        class_attr_setstyle(c, attr);
    class_attr_stylemap(c, "textcolor", "textcolor_inverse");
    class_attr_stylemap(c, "stripefill", "stripecolor");
    class_attr_setfill(c, "bgfillcolor", 0);
    class_attr_setfill(c, "stripefill", 0);
    class_register(gensym("box"), c);
    styledClasses[N] = c;
}

} // namespace

void registerStyleTestClasses() {
    // SetUp runs for each test while the classes last for the whole process, so later calls must
    // do nothing.
    static bool done = false;
    if (done) return;
    done = true;
    declare<0>("styletest");
    declare<1>("styletest2");
}

std::array<double, 4> colourOf(t_object *x, const char *attr) {
    t_atom av[4];
    t_atom *p = av;
    t_atom_long ac = 4;
    if (object_attr_getvalueof(x, gensym(attr), &ac, &p) != KERNEL_ERR_NONE || ac < 4) return {-1, -1, -1, -1};
    std::array<double, 4> out{};
    for (int i = 0; i < 4; ++i) out[size_t(i)] = atom_getfloat(p + i);
    // A changed p means the values came back in memory allocated for the caller, which is released
    // here.
    if (p != av) sysmem_freeptr(p);
    return out;
}

void setColour(t_object *x, const char *attr, std::array<double, 4> rgba) {
    t_atom av[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(av + i, rgba[size_t(i)]);
    object_attr_setvalueof(x, gensym(attr), 4, av);
}

// The parts are joined without escaping, so defaults must be bare "key": value pairs, with no
// braces around them.
std::string styleJson(const std::string &name, const std::string &defaults, const std::string &parent) {
    return "{\"name\": \"" + name + "\", \"default\": {" + defaults + "}, \"parentstyle\": \"" + parent +
           "\", \"multi\": 0}";
}

void StyleTest::SetUp() {
    PatcherTest::SetUp();
    registerStyleTestClasses();
}

t_object *StyleTest::patcherWithBox(const std::string &boxKeys, const std::string &styles) {
    std::string json = "{\"patcher\": {\"fileversion\": 1, ";
    // With no entries the "styles" key is left out altogether, not written as an empty array.
    // Several entries come as one string, joined by commas.
    if (!styles.empty()) json += "\"styles\": [" + styles + "], ";
    json += "\"boxes\": [" + boxJson("a", "styletest", 10, 10, boxKeys) + "], \"lines\": []}}";
    return make(json);
}

t_object *StyleTest::boxOf(t_object *patcher, const char *id) { return jpatcher_getboxbyid(patcher, gensym(id)); }

} // namespace tessel::test
