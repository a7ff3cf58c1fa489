// Proves the plug-in path: a plug-in built as a separate shared object that
// links only libTesselAPI is loaded the way the runtime's loader loads one
// (a pending class pushed around its entry point), and its classes are made
// by name and driven by messages from a host that links only the same.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/tessel.h"

namespace {

std::vector<std::string> received;

struct Receiver {
    t_object ob;
};

void *receiverInt(Receiver *, t_atom_long n) {
    received.push_back(std::to_string(n));
    return nullptr;
}

t_class *receiverClass() {
    static t_class *c = [] {
        t_class *k = class_new("plugin_test_receiver", nullptr, nullptr, int32_t(sizeof(Receiver)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(receiverInt), "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct Plugin {
    void *handle = nullptr;
    std::string error;
    int32_t errorsAfterLoad = -1; // what the load posted, whichever test loads first
};

// Loads the plug-in once, as the loader would for the class name "plugold"
// found in the file "tessel_test_plugin.tse64" of the folder -1.
Plugin &plugin() {
    static Plugin p = [] {
        Plugin r;
        runtime_startup();
        r.handle = dlopen(TESSEL_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!r.handle) {
            r.error = dlerror();
            return r;
        }
        auto ext_main = reinterpret_cast<void (*)(void *)>(dlsym(r.handle, "ext_main"));
        if (!ext_main) {
            r.error = "no ext_main";
            return r;
        }
        errorcount_set(0);
        t_messlist constructor{};
        constructor.m_sym = gensym("plugold");
        class_build_begin(&constructor, gensym("plugold"), -1, gensym("tessel_test_plugin.tse64"));
        ext_main(r.handle);
        class_build_addfilealias("tessel_test_plugin.tse64", "plugold");
        class_build_end(nullptr);
        r.errorsAfterLoad = errorcount_get();
        return r;
    }();
    return p;
}

class PluginEnvironment : public ::testing::Environment {
public:
    // The plug-in stays loaded to the end: its classes point into it.
    void TearDown() override { runtime_shutdown(); }
};
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

struct Made {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    explicit Made(const char *text) { atom_setparse(&ac, &av, text); }
    ~Made() { sysmem_freeptr(av); }
};

void sendInt(void *to, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    typedmess(static_cast<t_object *>(to), gensym("int"), 1, &a);
}

Receiver *listenTo(void *object) {
    auto *r = static_cast<Receiver *>(object_alloc(receiverClass()));
    outlet_add(outlet_nth(object, 0), r);
    return r;
}

} // namespace

TEST(Plugin, LoadsAndCallsTheExportedInterface) {
    Plugin &p = plugin();
    ASSERT_NE(p.handle, nullptr) << p.error;
    auto symbol = reinterpret_cast<t_symbol *(*)()>(dlsym(p.handle, "test_plugin_symbol"));
    auto atoms = reinterpret_cast<int32_t (*)(char *, t_atom_long)>(dlsym(p.handle, "test_plugin_atoms"));
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(atoms, nullptr);
    // The plug-in's symbol is the host's: one table behind both.
    const int32_t before = errorcount_get();
    EXPECT_EQ(symbol(), gensym("tessel_test_plugin_symbol"));
    EXPECT_EQ(p.errorsAfterLoad, 0);
    EXPECT_EQ(errorcount_get(), before);
    // Atoms made, parsed and written by the plug-in through the interface.
    char text[64] = "";
    EXPECT_EQ(atoms(text, sizeof text), 0);
    EXPECT_STREQ(text, "7 1.5 \"two words\" ;");
}

TEST(Plugin, TheCurrentInterfaceClassTakesItsArgumentsAttributesAndInlets) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    t_class *c = class_findbyname(gensym("box"), gensym("plugcounter"));
    ASSERT_NE(c, nullptr);
    // Registered while the plug-in loaded: it belongs to the plug-in's file.
    EXPECT_EQ(class_box_fromfile(gensym("plugcounter")), 1);
    EXPECT_EQ(class_getpath(c), -1);

    Made args("5 @step 2 @label hop");
    void *x = object_new_typed(gensym("box"), gensym("plugcounter"), args.ac, args.av);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getlong(x, gensym("step")), 2);
    EXPECT_EQ(object_attr_getsym(x, gensym("label")), gensym("hop"));
    EXPECT_EQ(inlet_count(x), 2);

    Receiver *r = listenTo(x);
    received.clear();
    typedmess(static_cast<t_object *>(x), gensym("bang"), 0, nullptr); // 5 + 2
    sendInt(x, 10);
    sendInt(inlet_nth(x, 1), 3); // through the proxy: the step
    typedmess(static_cast<t_object *>(x), gensym("bang"), 0, nullptr);
    object_attr_setlong(x, gensym("step"), 100);
    object_method(x, gensym("bang"));
    EXPECT_EQ(received, (std::vector<std::string>{"7", "10", "13", "113"}));

    // The attribute get-message answers through typed dispatch too.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, gensym("step"), &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 100);
    sysmem_freeptr(av);
    freeobject(static_cast<t_object *>(x));
    freeobject(&r->ob);
}

TEST(Plugin, BadAttributeArgumentsAreReportedAndTheObjectStillMade) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    Made args("@nosuch 1 @step 4");
    int32_t before = errorcount_get();
    void *x = object_new_typed(gensym("box"), gensym("plugcounter"), args.ac, args.av);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(errorcount_get(), before + 1);
    EXPECT_EQ(object_attr_getlong(x, gensym("step")), 4);
    freeobject(static_cast<t_object *>(x));
}

TEST(Plugin, TheOlderInterfaceClassIsFoundUnderItsNameAndItsFile) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    t_class *c = class_findbyname(gensym("box"), gensym("plugold"));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(class_findbyname(gensym("box"), gensym("tessel_test_plugin")), nullptr);
    EXPECT_EQ(class_getpath(c), -1);

    Made args("4");
    void *x = object_new_typed(gensym("box"), gensym("tessel_test_plugin"), args.ac, args.av);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("plugold"));
    Receiver *r = listenTo(x);
    received.clear();
    sendInt(x, 3);                // 4 + 3
    sendInt(inlet_nth(x, 1), 20); // sets the total through "in1"
    typedmess(static_cast<t_object *>(x), gensym("bang"), 0, nullptr);
    Made more("1 2 3");
    typedmess(static_cast<t_object *>(x), gensym("add"), int16_t(more.ac), more.av);
    object_method(x, gensym("int"), 4);
    EXPECT_EQ(received, (std::vector<std::string>{"7", "20", "26", "30"}));
    // An older class has no attribute messages.
    EXPECT_EQ(object_attr_get(x, gensym("total")), nullptr);
    freeobject(static_cast<t_object *>(x));
    freeobject(&r->ob);
}

namespace {

// A patcher of one "plugswatch" box made from JSON text, as a file is read.
t_object *swatchPatcher(const std::string &boxKeys) {
    const std::string json = "{\"patcher\": {\"fileversion\": 1, \"appversion\": {\"major\": 7, \"modernui\": 1}, "
                             "\"boxes\": [{\"box\": {\"id\": \"s\", \"tesselclass\": \"plugswatch\", "
                             "\"patching_rect\": [0, 0, 40, 40]" +
                             (boxKeys.empty() ? "" : ", " + boxKeys) + "}}], \"lines\": []}}";
    t_jsonreader *r = jsonreader_new();
    t_atom d;
    jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &d);
    object_free(r);
    if (!atomisdictionary(&d)) return nullptr;
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &d));
    object_free(atom_getobj(&d));
    return p;
}

double firstOf(t_object *x, const char *attr) {
    double v[4] = {-1, -1, -1, -1};
    object_attr_getdouble_array(x, gensym(attr), 4, v);
    return v[0];
}

TEST(Plugin, APlugInBoxTakesItsColoursFromTheStyleSystem) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    t_object *p = swatchPatcher("");
    ASSERT_NE(p, nullptr);
    t_object *box = jpatcher_getboxbyid(p, gensym("s"));
    ASSERT_NE(box, nullptr);
    // Nothing of its own: the default style's accent colour.
    EXPECT_EQ(object_attr_getinherited(box, gensym("swatchcolor")), 1);
    EXPECT_NEAR(firstOf(box, "swatchcolor"), 125 / 255.0, 1e-9);
    EXPECT_EQ(object_attr_stylemapname(box, gensym("swatchcolor")), gensym("accentcolor"));
    EXPECT_EQ(object_attr_attrname_forstylemap(box, gensym("accentcolor")), gensym("swatchcolor"));
    EXPECT_EQ(object_attr_getfill(box, gensym("bgfillcolor")), 1);
    // An entry of its fill makes the fill its own, and its saved form
    // carries the flattened keys.
    t_atom angle;
    atom_setfloat(&angle, 90);
    object_style_setfillattribute(box, gensym("bgfillcolor"), gensym("angle"), 1, &angle);
    EXPECT_EQ(object_attr_getinherited(box, gensym("bgfillcolor")), 0);
    t_dictionary *saved = dictionary_new();
    object_method(box, gensym("jsave"), saved);
    EXPECT_TRUE(dictionary_hasentry(saved, gensym("bgfillcolor_angle")));
    EXPECT_TRUE(dictionary_hasentry(saved, gensym("bgfillcolor_type")));
    object_free(saved);
    t_jrgba c{};
    object_attr_getfillcolor_atposition(box, "bgfillcolor", 0, &c);
    EXPECT_NEAR(c.red, 96 / 255.0, 1 / 255.0) << "the gradient's first colour";
    // The style menu answers a plug-in's box too.
    long row = 0, section = 0;
    t_jpopupmenu *menu = style_getmenu(box, gensym(""), 0, &row, &section);
    jpopupmenu_destroy(menu);
    object_free(p);
}

} // namespace

namespace {

int cordCount(t_object *p) {
    int n = 0;
    for (t_object *c = jpatcher_get_firstline(p); c; c = jpatchline_get_nextline(c)) ++n;
    return n;
}

} // namespace

// A plug-in makes boxes and a cord through the patcher's editing controller:
// each call one step of the patcher's history, which undo walks back.
TEST(Plugin, APlugInsBoxesAndCordsMadeThroughTheControllerAreUndoneStepByStep) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    t_object *p = swatchPatcher("");
    ASSERT_NE(p, nullptr);
    object_method(jpatcher_getboxbyid(p, gensym("s")), gensym("addpair"));
    EXPECT_EQ(jpatcher_get_count(p), 3);
    EXPECT_EQ(cordCount(p), 1);
    t_object *controller = jpatcher_get_controller(p);
    ASSERT_NE(controller, nullptr);
    object_method(controller, gensym("undo"));
    EXPECT_EQ(cordCount(p), 0) << "the connection was the last step";
    EXPECT_EQ(jpatcher_get_count(p), 3);
    object_method(controller, gensym("undo"));
    object_method(controller, gensym("undo"));
    EXPECT_EQ(jpatcher_get_count(p), 1);
    EXPECT_EQ(object_method(controller, gensym("canundo")), nullptr) << "three steps in all";
    object_method(controller, gensym("redo"));
    EXPECT_EQ(jpatcher_get_count(p), 2);
    object_free(p);
}
