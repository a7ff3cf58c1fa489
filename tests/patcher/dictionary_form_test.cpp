// The patcher dictionary form: which keys the writer writes and how, and how
// the reader takes each key, present, missing or malformed.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "patcher/style.h"
#include "object/dictionary_record.h"
#include "object/dictionary_region.h"
#include "patcher/cords/patchline_record.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/patcher/patchline.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dependencies.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/params/hub.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// The answers the latest probe box got, or -1 before the first one. Nothing resets them between
// tests, so a test has to make a probe box before it reads them.
t_atom_long versionSeen = -1, modernSeen = -1;
// A bare object without fields of its own; both box classes below take their instance size from
// it.
struct Probe {
    t_object ob;
};
t_class *probeClass = nullptr;
// Runs in the middle of a read, when the patcher makes its boxes, so the two questions are
// answered for the dictionary being read. The same calls made after the read answer for the
// runtime itself.
void *probeNew(t_symbol *, t_atom_long, t_atom *) {
    versionSeen = jpatcher_dictionary_version();
    modernSeen = jpatcher_dictionary_modernui(nullptr);
    return object_alloc(probeClass);
}

// A box that, while it is made, tells the patcher dictionary being read that
// it is of the older form, as a plug-in that upgrades the boxes after it may.
t_class *flipClass = nullptr;
void *flipNew(t_symbol *, t_atom_long, t_atom *) {
    // While a patcher is read, the symbol "#PD" holds its dictionary. The change is made in that
    // dictionary's own appversion entry, so boxes made later in the same read see it; without a
    // dictionary or an appversion entry the box is simply made.
    auto *d = static_cast<t_dictionary *>(gensym("#PD")->s_thing);
    t_object *version = nullptr;
    if (d && dictionary_getdictionary(d, gensym("appversion"), &version) == KERNEL_ERR_NONE && version)
        dictionary_appendlong(reinterpret_cast<t_dictionary *>(version), gensym("modernui"), 0);
    return object_alloc(flipClass);
}

// The names the patcher's hub keeps for a box path, as text ("(none)"
// when it keeps none); taking them uses them up.
std::string cachedNames(t_object *patcher, const char *path) {
    t_object *hub = param_hub_get(patcher, 0);
    // A patcher without a hub gets a text of its own, so that a test can tell it from a hub that
    // keeps nothing for this path.
    if (!hub) return "(no hub)";
    auto *names = static_cast<t_atomarray *>(object_method(hub, gensym("getcachedvalsforboxpath"), gensym(path)));
    if (!names) return "(none)";
    int32_t n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(names, &n, &av);
    std::string out;
    for (int32_t i = 0; i < n; ++i) out += (i ? " " : "") + std::string(atom_string(av + i));
    // The array taken from the hub is the caller's to free, after its atoms have been copied into
    // the text.
    object_free(names);
    return out;
}

class DictionaryForm : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        // The classes live in globals and are registered by the first test that runs; the later
        // ones find the pointer set and skip this.
        if (!probeClass) {
            probeClass = class_new("ptest_versionprobe", reinterpret_cast<method>(probeNew), nullptr, int32_t(sizeof(Probe)),
                                   nullptr, ATOMTYPE_GIMME, 0);
            class_register(gensym("box"), probeClass);
        }
        if (!flipClass) {
            flipClass = class_new("ptest_modernflip", reinterpret_cast<method>(flipNew), nullptr, int32_t(sizeof(Probe)),
                                  nullptr, ATOMTYPE_GIMME, 0);
            class_register(gensym("box"), flipClass);
        }
    }
    // The patcher made from the inner keys given (a JSON object's body).
    t_object *withKeys(const std::string &keys) { return make("{\"patcher\": {" + keys + "}}"); }
    // The patcher is serialised anew on each call, so the answer reflects its present state. The
    // fragment must follow the writer's spacing, with a blank on both sides of the colon.
    bool writes(t_object *p, const std::string &fragment) { return writtenJson(p).find(fragment) != std::string::npos; }
};

} // namespace

// The openrect key has a position half and a size half. With both halves set, openrect is written
// alone; with both zero, rect is written alone; with one half set, the two keys are written
// together, since neither tells the whole.
TEST_F(DictionaryForm, TheWindowRectangleRule) {
    struct Case {
        const char *openrect;
        bool rect, open;
    };
    const Case cases[] = {{"0, 0, 0, 0", true, false},
                          {"100, 100, 400, 300", false, true},
                          {"0, 0, 400, 300", true, true},
                          {"100, 100, 0, 0", true, true}};
    for (const Case &c : cases) {
        t_object *p = withKeys(std::string("\"fileversion\": 1, \"openrect\": [") + c.openrect + "]");
        EXPECT_EQ(writes(p, "\"rect\" :"), c.rect) << c.openrect;
        EXPECT_EQ(writes(p, "\"openrect\" :"), c.open) << c.openrect;
    }
    // Only the non-zero halves take effect on the window.
    t_object *p = withKeys("\"rect\": [5, 6, 200, 100], \"openrect\": [0, 50, 300, 250]");
    t_rect r{};
    jpatcher_get_rect(p, &r);
    EXPECT_EQ(r.x, 5.0);
    EXPECT_EQ(r.width, 300.0);
}

// The file holds the flag plus one: 2 for on and 1 for off. A stored 1 therefore reads as 0, as
// does a missing key, and both are written back as 1.
TEST_F(DictionaryForm, GridFlagsAreTwoForOn) {
    struct Case {
        const char *keys;
        bool on;
    };
    for (Case c : {Case{"\"gridonopen\": 2", true}, Case{"\"gridonopen\": 1", false}, Case{"\"fileversion\": 1", false}}) {
        t_object *p = withKeys(c.keys);
        EXPECT_EQ(object_attr_getlong(p, gensym("gridonopen")), c.on ? 1 : 0) << c.keys;
        EXPECT_TRUE(writes(p, c.on ? "\"gridonopen\" : 2" : "\"gridonopen\" : 1")) << c.keys;
    }
    // A list of the wrong length is ignored as a whole: x stays at the default 15 and does not
    // become the 10 that comes first.
    t_object *three = withKeys("\"gridsize\": [10, 20, 30]");
    double x = 0, y = 0;
    jpatcher_get_gridsize(three, &x, &y);
    EXPECT_EQ(x, 15.0) << "three numbers are not a grid size";
    t_object *two = withKeys("\"gridsize\": [10, 20]");
    jpatcher_get_gridsize(two, &x, &y);
    EXPECT_EQ(y, 20.0);
}

// The keys given here include no fileversion, which makes this a dictionary of the older form and
// brings the font size conversion into play.
TEST_F(DictionaryForm, KeysTheReaderTranslates) {
    t_object *p = withKeys("\"classnamespace\": \"\", \"default_fontsize\": 10, \"bgcolor\": [0.1, 0.2, 0.3, 1], "
                           "\"name\": \"inner\", \"title\": \"T\"");
    EXPECT_EQ(object_attr_getsym(p, gensym("classnamespace")), gensym("box"));
    // A file of the older form converts its font size by the plain font's
    // own height-to-character-height ratio.
    t_symbol *fontname = object_attr_getsym(p, gensym("fontname"));
    // The expected size is worked out from the same font at the stored size of 10. With a ratio of
    // 1.25, for example, it would be 13.333 / 1.25, or about 10.667.
    t_jfont *font = jfont_create(fontname ? fontname->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, 10);
    ASSERT_NE(font, nullptr);
    double ratio = jfont_get_heighttocharheightratio(font);
    jfont_destroy(font);
    // With a ratio of exactly 1 the comparison after it would also pass for a reader that left the
    // ratio out.
    EXPECT_NE(ratio, 1.0) << "a measured font";
    EXPECT_NEAR(object_attr_getfloat(p, gensym("fontsize")), 10 * 1.333333333333 / ratio, 1e-9);
    t_jrgba c{};
    jpatcher_get_bgcolor(p, &c);
    EXPECT_EQ(c.green, 0.2);
    EXPECT_EQ(jpatcher_get_name(p), gensym("inner"));
    EXPECT_EQ(object_attr_getlong(p, gensym("fileversion")), 1) << "every read patcher is of the current form";
    EXPECT_TRUE(writes(p, "\"bgcolor\" : [ "));
    EXPECT_TRUE(writes(p, "\"title\" : \"T\""));
    // The counterpart to the checks above: with nothing set, neither key may appear in the text.
    t_object *plain = withKeys("\"fileversion\": 1");
    EXPECT_FALSE(writes(plain, "\"bgcolor\"")) << "a default colour is not written";
    EXPECT_FALSE(writes(plain, "\"title\""));
}

TEST_F(DictionaryForm, AnEmptyTopPatcherWritesEmptyListsAndItsDependencyCache) {
    t_object *p = makeEmpty();
    EXPECT_TRUE(writes(p, "\"boxes\" : [  ]"));
    EXPECT_TRUE(writes(p, "\"lines\" : [  ]"));
    EXPECT_TRUE(writes(p, "\"dependency_cache\" : [  ]"));
    // A patcher made while "#P" holds another one becomes its subpatcher. The symbol is cleared
    // straight after, or patchers made later would become subpatchers too.
    gensym("#P")->s_thing = p;
    t_object *sub = makeEmpty();
    gensym("#P")->s_thing = nullptr;
    EXPECT_FALSE(writes(sub, "dependency_cache")) << "only a patcher that is its own top writes it";
}

TEST_F(DictionaryForm, ObjectFormatKeysComeBackAsTheyWereRead) {
    t_object *p = withKeys("\"fileversion\": 1, \"color\": [1, 0, 0, 1], \"textcolor\": [0, 0, 1, 1], "
                           "\"default_bgcolor\": [0.5, 0.5, 0.5, 1], \"bgfillcolor_type\": \"gradient\"");
    std::string once = writtenJson(p);
    // The fragments start with the opening quote of the key, so "color" cannot be found by mistake
    // inside "textcolor". They stop after the first digits, which leaves the number format open.
    for (const char *key : {"\"color\" : [ 1", "\"textcolor\" : [ 0", "\"default_bgcolor\" : [ 0.5",
                            "\"bgfillcolor_type\" : \"gradient\""})
        EXPECT_NE(once.find(key), std::string::npos) << key << " in " << once;
    // The colours are the patcher's attributes: a change is what is written.
    t_atom green[4];
    // Sets the components at index 1 and 3, which gives 0, 1, 0, 1: opaque green in place of the
    // red that was read.
    for (int i = 0; i < 4; ++i) atom_setfloat(green + i, i == 1 || i == 3 ? 1 : 0);
    object_attr_setvalueof(p, gensym("color"), 4, green);
    t_object *again = make(writtenJson(p));
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // With a null pointer and a count of zero passed in, the call allocates the atoms itself, so
    // they are freed below.
    ASSERT_EQ(object_attr_getvalueof(again, gensym("color"), &n, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(atom_getfloat(av + 1), 1.0);
    EXPECT_EQ(atom_getfloat(av), 0.0);
    sysmem_freeptr(av);
    EXPECT_TRUE(writes(again, "\"textcolor\" : [ 0"));
    EXPECT_TRUE(writes(again, "\"bgfillcolor_type\" : \"gradient\""));
    EXPECT_FALSE(writes(withKeys("\"fileversion\": 1"), "\"textcolor\"")) << "nothing read, nothing written";
}

TEST_F(DictionaryForm, AnOpenSubpatcherIsWrittenVisible) {
    const std::string sub = "{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", \"text\": \"p sub\", "
                            "\"patching_rect\": [100, 100, 60, 22], \"patcher\": {\"boxes\": [], \"lines\": []}}}";
    t_object *outer = make("{\"patcher\": {\"fileversion\": 1, \"boxes\": [" + sub + "], \"lines\": []}}");
    ASSERT_NE(outer, nullptr);
    // The box is a "newobj" whose text makes a subpatcher, so the object inside it is a patcher.
    // The class name is checked before a view is opened on it.
    t_object *inner = jbox_get_object(jpatcher_getboxbyid(outer, gensym("obj-1")));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(object_classname(inner), gensym("jpatcher"));
    // Asked before and after the view is made, so the key can be put down to the open window and
    // not to the subpatcher as such.
    EXPECT_FALSE(writes(outer, "\"visible\"")) << "no window open";
    // A view that is its own window: it does not answer "rootpatcherview".
    t_object *view = makeTestView(inner);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(writes(outer, "\"visible\" : 1"));
    freeTestView(view);
}

TEST_F(DictionaryForm, AMissingVersionRecordIsTheOlderOne) {
    t_dictionary *d = dictionaryFromJson(patcherJson({objectBoxJson("obj-1", "ptest_versionprobe", 0, 0)}, {}));
    t_object *p = makeEmpty();
    // Read straight from the dictionary and not through make(), because the test looks at the
    // caller's dictionary again afterwards.
    jpatcher_fromdictionary(p, d);
    // Without an appversion entry the read counts as version 5 without the modern interface,
    // whatever the runtime's own version is.
    EXPECT_EQ(versionSeen, 5);
    EXPECT_EQ(modernSeen, 0);
    // The record stood in for the read only: the caller's dictionary is
    // given back without it.
    t_object *inner = nullptr;
    dictionary_getdictionary(d, gensym("patcher"), &inner);
    EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(inner), gensym("appversion")));
    object_free(d);
    // Once the read is over, the same two functions answer with the runtime's own values, 7 and 1.
    EXPECT_EQ(jpatcher_dictionary_version(), 7) << "outside a read";
    EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1);
    // Read for the sake of the probe box, whose constructor runs again and now sees the version
    // the writer put into the text.
    t_object *written = make(writtenJson(p));
    (void)written;
    EXPECT_EQ(versionSeen, 7) << "a written patcher carries this runtime's version";
    EXPECT_EQ(modernSeen, 1);
}

// The flag is asked of the dictionary as it stands when each box is made: a
// box that changes it during the read is heard by the boxes after it.
TEST_F(DictionaryForm, TheModernFlagIsReadAsEachBoxIsMade) {
    // The plain case first: with no other box in between, the probe sees the modernui of 1 that
    // the file holds.
    t_object *p = make("{\"patcher\": {\"fileversion\": 1, \"appversion\": {\"major\": 8, \"modernui\": 1}, "
                       "\"boxes\": [" + objectBoxJson("obj-1", "ptest_versionprobe", 0, 0) + "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(modernSeen, 1);
    // The boxes are made in file order, so the flip box stands before the probe. The flag in the
    // file is 1, yet the probe sees 0; the major version, which the flip box leaves alone, still
    // arrives as 8.
    p = make("{\"patcher\": {\"fileversion\": 1, \"appversion\": {\"major\": 8, \"modernui\": 1}, \"boxes\": [" +
             objectBoxJson("obj-1", "ptest_modernflip", 0, 0) + ", " + objectBoxJson("obj-2", "ptest_versionprobe", 0, 20) +
             "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(versionSeen, 8);
    EXPECT_EQ(modernSeen, 0);
    EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1) << "outside a read";
}

TEST_F(DictionaryForm, BadEntriesAreSkippedAndTheRestIsRead) {
    struct Case {
        const char *json;
        t_atom_long boxes;
    };
    // The cases in turn: a dictionary where the box list belongs; a list with one good box among a
    // number, a string and null; a patcher entry that is a number, so the boxes beside it are
    // read; boxes with no usable class; damaged cords; and scalar keys of the wrong type.
    const Case cases[] = {
        {"{\"patcher\": {\"boxes\": {\"box\": {\"tesselclass\": \"ptest_ui\"}}}}", 0},
        {"{\"patcher\": {\"boxes\": [7, \"text\", {\"box\": {\"tesselclass\": \"ptest_ui\"}}, null]}}", 1},
        {"{\"patcher\": 3, \"boxes\": [{\"box\": {\"tesselclass\": \"ptest_ui\"}}]}", 1},
        {"{\"patcher\": {\"boxes\": [{\"box\": 5}, {\"box\": {\"id\": 9}}, {\"box\": {\"tesselclass\": 12}}]}}", 0},
        {"{\"patcher\": {\"lines\": [3, {\"patchline\": 4}, {\"patchline\": {\"source\": 1}}, {}]}}", 0},
        {"{\"patcher\": {\"rect\": \"wide\", \"gridsize\": \"fine\", \"fileversion\": \"one\", \"boxes\": []}}", 0},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        t_object *p = make(c.json);
        ASSERT_NE(p, nullptr) << c.json;
        EXPECT_EQ(jpatcher_get_count(p), c.boxes) << c.json;
        EXPECT_EQ(jpatcher_get_firstline(p), nullptr) << c.json;
        // A patcher read from damaged input must still be one that can be written.
        EXPECT_FALSE(writtenJson(p).empty());
    }
}

TEST_F(DictionaryForm, AttributesComeBackAfterAWrite) {
    t_object *p = withKeys("\"fileversion\": 1, \"boxanimatetime\": 90, \"enablehscroll\": 0, \"description\": \"rack\", "
                           "\"toolbaradditions\": [\"a\", \"b\"], \"globalpatchername\": \"g1\", \"isolateaudio\": 1");
    // The values are checked on a second patcher made from the first one's text, so a key lost by
    // either the writer or the reader shows up here.
    t_object *q = make(writtenJson(p));
    EXPECT_EQ(object_attr_getlong(q, gensym("boxanimatetime")), 90);
    EXPECT_EQ(object_attr_getlong(q, gensym("enablehscroll")), 0);
    EXPECT_EQ(object_attr_getsym(q, gensym("description")), gensym("rack"));
    EXPECT_TRUE(writes(q, "\"toolbaradditions\" : [ \"a\", \"b\" ]"));
    EXPECT_TRUE(writes(q, "\"isolateaudio\" : 1"));
}

TEST_F(DictionaryForm, LocalStylesAreReadBeforeTheBoxesAndARenamedStyleTakesItsBoxesAlong) {
    const std::string styles = "\"styles\": [{\"name\": \"warm\", \"default\": {\"color\": [1, 0, 0, 1]}}, "
                               "{\"name\": \"warm\", \"default\": {\"color\": [0, 1, 0, 1]}}]";
    t_object *p = make("{\"patcher\": {" + styles + ", \"boxes\": [" +
                       boxJson("a", "ptest_ui", 0, 0, "\"style\": \"warm\"") + "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    // Both styles are called "warm". The second is renamed "warm-1" on reading, and the box that
    // asks for "warm" follows the rename, which works because the styles are read before the
    // boxes.
    std::vector<t_symbol *> local = tessel::patcher::style_getstylenames(p);
    ASSERT_EQ(local.size(), 2u) << "a clash loses neither style";
    EXPECT_STREQ(local[1]->s_name, "warm-1");
    // The table of renames is emptied when the read ends; a box added later that asks for "warm"
    // must not be redirected.
    EXPECT_EQ(tessel::patcher::style_renamedname(p, gensym("warm")), nullptr) << "the renames last only while reading";
    EXPECT_STREQ(object_attr_getsym(jpatcher_getboxbyid(p, gensym("a")), gensym("style"))->s_name, "warm-1");
    EXPECT_TRUE(writes(p, "\"styles\" : [")) << writtenJson(p);
    EXPECT_FALSE(writes(makeEmpty(), "\"styles\"")) << "written only when there are local styles";
}

TEST_F(DictionaryForm, ParametersGoBackToTheHubWithTheArgumentsFilledIn) {
    const std::string stored = "\"parameters\": {\"obj-1\": [\"#1\", \"#0\", 3], \"obj-2\": [\"plain\"]}";
    // The placeholders count from zero: "#0" takes the first argument, 7, and "#1" the second,
    // "x". So the stored "#1", "#0", 3 comes out as "x 7 3".
    t_dictionary *d = dictionaryFromJson("{\"patcher\": {\"arguments\": [7, \"x\"], " + stored + "}}");
    // The patcher is made from the text of d and not from d itself, which is read again below with
    // its placeholders.
    t_object *p = make(jsonOf(d));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cachedNames(p, "obj-1"), "x 7 3");
    EXPECT_EQ(cachedNames(p, "obj-1"), "(none)") << "a box's names are taken once";
    EXPECT_EQ(cachedNames(p, "obj-2"), "plain");

    // The dictionary read keeps its placeholders; without arguments they stay.
    t_object *q = makeEmpty();
    // This patcher was made empty and has no arguments. The "arguments" entry in d does not fill
    // the placeholders here, so they reach the hub as text.
    jpatcher_fromdictionary(q, d);
    EXPECT_EQ(cachedNames(q, "obj-1"), "#1 #0 3");
    object_free(d);

    t_object *none = withKeys("\"parameters\": 5");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(cachedNames(none, "obj-1"), "(no hub)") << "an entry that is no dictionary is skipped";
}

TEST_F(DictionaryForm, DependenciesStandBetweenTheFlagsAndTheNames) {
    t_object *p = withKeys("\"isolateaudio\": 1, \"globalpatchername\": \"g\", \"dependencies\": "
                           "[{\"name\": \"loop.wav\", \"type\": \"WAVE\"}], \"boxes\": [], \"lines\": []");
    ASSERT_NE(p, nullptr);
    std::string written = writtenJson(p);
    // The position of each key in the text stands for the order of writing, so the fragments carry
    // their quotes to match whole keys.
    size_t flag = written.find("\"isolateaudio\""), deps = written.find("\"dependencies\""),
           name = written.find("\"globalpatchername\""), boxes = written.find("\"boxes\"");
    ASSERT_NE(deps, std::string::npos) << written;
    EXPECT_LT(flag, deps) << written;
    EXPECT_LT(deps, name) << written;
    EXPECT_LT(deps, boxes) << written;
}

TEST_F(DictionaryForm, BoxesAddedToAPatcherBringNoDependencies) {
    const std::string json = "{\"patcher\": {\"dependencies\": [{\"name\": \"loop.wav\", \"type\": \"WAVE\"}], "
                             "\"boxes\": [" + objectBoxJson("obj-1", "ptest_obj A", 0, 0) + "], \"lines\": []}}";
    t_object *read = make(json);
    ASSERT_NE(read, nullptr);
    // The lookup gives the index of the dependency, 0 for the first, and -1 when there is none.
    EXPECT_EQ(jpatcher_dependency_find(read, gensym("loop.wav"), 0), 0) << "a patcher read has its own";
    t_object *p = makeEmpty();
    t_dictionary *d = dictionaryFromJson(json);
    // Reading into a patcher that already exists adds the boxes, hence the count of 1, but leaves
    // the dependency list of the dictionary aside.
    jpatcher_fromdictionary(p, d);
    object_free(d);
    EXPECT_EQ(jpatcher_get_count(p), 1);
    EXPECT_EQ(jpatcher_dependency_find(p, gensym("loop.wav"), 0), -1) << "pasted boxes add none";
}

namespace {

// The dictionary under key, inside the item-th wrapper of the array key.
t_dictionary *itemOf(t_dictionary *patcher, const char *array, int item, const char *wrapperKey,
                     t_dictionary **wrapper) {
    // Goes from the array to its item, a wrapper such as {"box": {...}}, and on to the dictionary
    // inside. A missing array, an index past its end or a missing inner key gives null.
    t_object *list = nullptr, *inner = nullptr;
    t_atom a{};
    if (dictionary_getatomarray(patcher, gensym(array), &list) != KERNEL_ERR_NONE ||
        atomarray_getindex(reinterpret_cast<t_atomarray *>(list), item, &a) != KERNEL_ERR_NONE)
        return nullptr;
    *wrapper = reinterpret_cast<t_dictionary *>(atom_getobj(&a));
    // The wrapper has been handed out by now, even if the inner dictionary is missing. Both
    // dictionaries still belong to the save; the caller gets no ownership with them.
    if (dictionary_getdictionary(*wrapper, gensym(wrapperKey), &inner) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(inner);
}

// Numbers are printed as floats with six decimals, so a long 0 reads "0.000000" and a long and a
// float of equal value look the same. A missing key gives "none".
std::string atomsOf(t_dictionary *d, const char *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != KERNEL_ERR_NONE) return "none";
    std::string s;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (i) s += " ";
        s += av[i].a_type == ATOMTYPE_SYM ? std::string(av[i].a_w.w_sym->s_name) : std::to_string(atom_getfloat(av + i));
    }
    return s;
}

} // namespace

// The lists of the box and cord dictionaries a save makes lie in the save's
// own storage: asked for as atom arrays, changed, replaced and copied, and
// kept past the saved dictionary and the patcher, they answer as the atom
// arrays the save stored, and the storage goes with the last of them.
TEST_F(DictionaryForm, ASavedBoxAndCordKeptPastThePatcherAnswerAsTheirAtomArrays) {
    // Taken before the save, so that the checks below measure the storage of this save and not
    // what is alive already.
    int32_t regions = tessel::object::regionLiveCount();
    t_object *p = make(patcherJson({objectBoxJson("obj-1", "ptest_obj 1", 30, 40), objectBoxJson("obj-2", "ptest_obj 2", 30, 120)},
                                   {cordJson("obj-1", 0, "obj-2", 0)}));
    t_dictionary *saved = dictionary_new();
    ASSERT_EQ(jpatcher_appendtodictionary(p, saved), KERNEL_ERR_NONE);
    // The text as it stands before anything is asked for; the queries below must leave it
    // unchanged.
    const std::string text = jsonOf(saved);
    t_dictionary *patcher = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved, gensym("patcher"), reinterpret_cast<t_object **>(&patcher)), KERNEL_ERR_NONE);
    t_dictionary *boxWrapper = nullptr, *cordWrapper = nullptr;
    t_dictionary *box = itemOf(patcher, "boxes", 0, "box", &boxWrapper);
    t_dictionary *cord = itemOf(patcher, "lines", 0, "patchline", &cordWrapper);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(atomsOf(cord, "source"), "obj-1 0.000000");
    EXPECT_EQ(atomsOf(cord, "destination"), "obj-2 0.000000");
    EXPECT_EQ(dictionary_entryisatomarray(box, gensym("patching_rect")), 1);

    // Asked for as atom arrays: those of the attribute store own nothing,
    // those of a list store own their atoms' objects.
    t_object *rect = nullptr, *source = nullptr;
    ASSERT_EQ(dictionary_getatomarray(box, gensym("patching_rect"), &rect), KERNEL_ERR_NONE);
    ASSERT_EQ(dictionary_getatomarray(cord, gensym("source"), &source), KERNEL_ERR_NONE);
    EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(rect)), 4);
    EXPECT_EQ(atomarray_getflags(reinterpret_cast<t_atomarray *>(rect)), 0);
    EXPECT_EQ(atomarray_getflags(reinterpret_cast<t_atomarray *>(source)), ATOMARRAY_FLAG_FREECHILDREN);
    EXPECT_EQ(jsonOf(saved), text) << "asking changes nothing the text shows";

    // Changed through the array and replaced by a store.
    t_atom four[4];
    for (int i = 0; i < 4; ++i) atom_setlong(four + i, i + 1);
    // The array handed out is the entry itself and not a copy, so the new atoms show when the box
    // is asked for its rectangle again.
    atomarray_setatoms(reinterpret_cast<t_atomarray *>(rect), 4, four);
    // A count of 2 stores just the first two of the four atoms, so the destination becomes 1 and
    // 2.
    dictionary_appendatoms(cord, gensym("destination"), 2, four);
    EXPECT_EQ(atomsOf(box, "patching_rect"), "1.000000 2.000000 3.000000 4.000000");
    EXPECT_EQ(atomsOf(cord, "destination"), "1.000000 2.000000");
    t_dictionary *copy = dictionary_clone(box);
    EXPECT_EQ(jsonOf(copy), jsonOf(box));

    // Kept: taken out of their wrappers, past the saved dictionary and the
    // patcher.
    const std::string boxText = jsonOf(box), cordText = jsonOf(cord);
    // Taking the entries out of their wrappers without freeing them is what lets the box and the
    // cord outlive the dictionary freed next; left in, they would go with it.
    dictionary_chuckentry(boxWrapper, gensym("box"));
    dictionary_chuckentry(cordWrapper, gensym("patchline"));
    object_free(saved);
    object_free(p);
    // The patcher has just been freed by hand, so the fixture's list must not keep the pointer to
    // it.
    made_.clear();
    // One region more than at the start, not two: the box and the cord share the storage of the
    // one save that made them.
    EXPECT_EQ(tessel::object::regionLiveCount(), regions + 1) << "the save's storage stays with them";
    EXPECT_EQ(jsonOf(box), boxText);
    EXPECT_EQ(jsonOf(cord), cordText);
    EXPECT_EQ(atomsOf(box, "outlettype"), atomsOf(copy, "outlettype"));
    // Cloned after the save and the patcher are gone, so the clone draws on the kept storage
    // alone. It must still read the same once the cord itself is freed.
    t_dictionary *late = dictionary_clone(cord);
    EXPECT_EQ(jsonOf(late), cordText);
    // An entry whose array was handed out and changed is deleted first, so that both this and the
    // freeing of a box with an entry missing are exercised.
    dictionary_deleteentry(box, gensym("patching_rect"));
    object_free(box);
    object_free(cord);
    EXPECT_EQ(jsonOf(late), cordText);
    object_free(late);
    object_free(copy);
    // With the last holder freed the count is back where it began; a higher number would mean
    // leaked storage.
    EXPECT_EQ(tessel::object::regionLiveCount(), regions);
}

// A whole save keeps each box and cord, a subpatcher's among them, as a
// record of its storage, not as a dictionary of its own; asked for, each
// is the dictionary the partial writers make into a plain dictionary, and
// the text is the same.
TEST_F(DictionaryForm, AWholeSavesBoxesAndCordsAreItsRecordsAndAnswerAsThePartialWritersDictionaries) {
    // The subpatcher has two boxes and a cord of its own, so the save has to handle a nested
    // patcher as well.
    const std::string sub = "{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-3\", \"text\": \"p sub\", "
                            "\"patching_rect\": [100, 100, 60, 22], \"patcher\": {\"boxes\": [" +
                            objectBoxJson("obj-1", "ptest_obj in", 10, 10) + ", " +
                            objectBoxJson("obj-2", "ptest_obj out", 10, 60) + "], \"lines\": [" +
                            cordJson("obj-1", 0, "obj-2", 0) + "]}}}";
    t_object *p = make(patcherJson({objectBoxJson("obj-1", "ptest_obj 1", 30, 40), sub,
                                    objectBoxJson("obj-2", "ptest_obj 2", 30, 120)},
                                   {cordJson("obj-1", 0, "obj-2", 0), cordJson("obj-2", 0, "obj-1", 0)}));
    ASSERT_NE(p, nullptr);
    // Counted before the save: the five boxes and three cords, nested ones included, must add no
    // dictionary, which leaves the three named below.
    const int32_t beforeSave = tessel::object::dictionaryInstanceCount();
    t_dictionary *saved = dictionary_new();
    ASSERT_EQ(jpatcher_appendtodictionary(p, saved), KERNEL_ERR_NONE);
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), beforeSave + 3)
        << "the saved one, the patcher's and its version's alone";
    // The partial writers fill a plain dictionary from the same patcher, which serves as the
    // measure for what the save's records answer.
    t_dictionary *parts = dictionary_new();
    jpatcher_appendboxes(p, parts, 0);
    jpatcher_appendlines(p, parts, 0);
    t_dictionary *patcher = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved, gensym("patcher"), reinterpret_cast<t_object **>(&patcher)), KERNEL_ERR_NONE);
    // Counted again after the partial writers have made their dictionaries, so that the next check
    // sees the effect of writing the text alone.
    const int32_t before = tessel::object::dictionaryInstanceCount();
    const std::string text = jsonOf(saved);
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before) << "writing the text makes no dictionary";
    for (const char *array : {"boxes", "lines"}) {
        const char *wrapperKey = std::string(array) == "boxes" ? "box" : "patchline";
        // There are three boxes but two cords, so the third index of "lines" lies past the end and
        // must give null.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(array) + " " + std::to_string(i));
            t_dictionary *wrapper = nullptr, *partWrapper = nullptr;
            t_dictionary *item = itemOf(patcher, array, i, wrapperKey, &wrapper);
            t_dictionary *part = itemOf(parts, array, i, wrapperKey, &partWrapper);
            if (std::string(array) == "lines" && i == 2) {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_NE(item, nullptr);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(jsonOf(item), jsonOf(part));
            // Made when asked, it takes stores as the save's dictionary did.
            dictionary_appendlong(item, gensym("added"), i);
            dictionary_appendlong(part, gensym("added"), i);
            EXPECT_EQ(jsonOf(wrapper), jsonOf(partWrapper));
        }
    }
    EXPECT_NE(text.find("\"text\" : \"ptest_obj out\""), std::string::npos) << "the subpatcher's boxes are written";
    object_free(parts);
    object_free(saved);
}

namespace {

// Does the stock work first and then adds a key of its own, by which a test can see for which
// cords it was called.
t_max_err replacedCordSave(t_object *l, t_dictionary *d) {
    t_max_err err = jpatchline_appendtodictionary(l, d);
    dictionary_appendlong(d, gensym("replaced"), 1);
    return err;
}

// Cuts off the two closing braces of the cord's JSON, adds the extra keys and closes it again. The
// extra text must be complete "key": value pairs without a leading or trailing comma.
std::string cordWith(const std::string &from, int outlet, const std::string &to, int inlet, const std::string &extra) {
    std::string j = cordJson(from, outlet, to, inlet);
    return extra.empty() ? j : j.substr(0, j.size() - 2) + ", " + extra + "}}";
}

} // namespace

// A whole save makes the record of a cord that writes its two ends alone
// without a dictionary: it and every other kind of cord (hidden, disabled,
// coloured, bent, one of several from its outlet, one with an end pending)
// write what the partial writer writes, and answer as its dictionaries. A replaced "appendtodictionary"
// of the cord class is called for every cord.
TEST_F(DictionaryForm, AWholeSavesCordsOfEveryKindWriteWhatThePartialWriterWrites) {
    std::vector<std::string> boxes;
    for (int i = 1; i <= 4; ++i)
        boxes.push_back(objectBoxJson("obj-" + std::to_string(i), "ptest_obj " + std::to_string(i), 30, 40 * i));
    // Nine cords. The two from outlet 0 of obj-4 share an outlet, and the last one names obj-99, a
    // box that does not exist, so its end stays pending.
    const std::vector<std::string> cords = {
        cordWith("obj-1", 0, "obj-2", 0, ""),
        cordWith("obj-1", 1, "obj-2", 1, "\"hidden\": 1"),
        cordWith("obj-2", 0, "obj-3", 0, "\"disabled\": 1"),
        cordWith("obj-2", 1, "obj-3", 1, "\"color\": [0.5, 0.25, 0.125, 1.0]"),
        cordWith("obj-3", 0, "obj-4", 0, "\"midpoints\": [10.0, 20.0, 30.0, 40.0]"),
        cordWith("obj-3", 1, "obj-4", 1, ""),
        cordWith("obj-4", 0, "obj-1", 0, ""),
        cordWith("obj-4", 0, "obj-1", 1, ""),
        cordWith("obj-4", 1, "obj-99", 0, ""),
    };
    // Saves the patcher as a whole and through the partial writer and compares cord by cord. It
    // also counts the cords that carry expectedKey. An ASSERT that fails in here leaves the lambda
    // alone, not the test around it.
    auto compare = [&](t_object *p, const char *expectedKey, int expectedCount) {
        t_dictionary *saved = dictionary_new();
        ASSERT_EQ(jpatcher_appendtodictionary(p, saved), KERNEL_ERR_NONE);
        t_dictionary *parts = dictionary_new();
        jpatcher_appendlines(p, parts, 0);
        t_dictionary *patcher = nullptr;
        ASSERT_EQ(dictionary_getdictionary(saved, gensym("patcher"), reinterpret_cast<t_object **>(&patcher)),
                  KERNEL_ERR_NONE);
        const std::string text = jsonOf(saved);
        int withKey = 0;
        for (size_t i = 0; i < cords.size(); ++i) {
            SCOPED_TRACE(i);
            t_dictionary *wrapper = nullptr, *partWrapper = nullptr;
            t_dictionary *item = itemOf(patcher, "lines", int(i), "patchline", &wrapper);
            t_dictionary *part = itemOf(parts, "lines", int(i), "patchline", &partWrapper);
            ASSERT_NE(item, nullptr);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(jsonOf(item), jsonOf(part));
            // Counted before the "added" store below, from the dictionary of the whole save and
            // not from that of the partial writer.
            if (dictionary_hasentry(item, gensym(expectedKey))) ++withKey;
            dictionary_appendlong(item, gensym("added"), 1);
            dictionary_appendlong(part, gensym("added"), 1);
            EXPECT_EQ(jsonOf(wrapper), jsonOf(partWrapper));
        }
        EXPECT_EQ(withKey, expectedCount) << text;
        object_free(parts);
        object_free(saved);
    };
    t_object *p = make(patcherJson(boxes, cords));
    ASSERT_NE(p, nullptr);
    {
        SCOPED_TRACE("each kind");
        // Two cords have an "order" key, the pair that shares outlet 0 of obj-4; a cord alone on
        // its outlet has none.
        compare(p, "order", 2);
    }
    t_class *cordClass = tessel::patcher::cordClass();
    // Adding a method under a name the class already has replaces it, for the existing cords too,
    // since they look it up in their class.
    class_addmethod(cordClass, reinterpret_cast<method>(replacedCordSave), "appendtodictionary", ATOMTYPE_CANT, 0);
    {
        SCOPED_TRACE("replaced");
        // The mark must be on all nine cords, including those with two plain ends that the save
        // would otherwise record without calling the method.
        compare(p, "replaced", int(cords.size()));
    }
    // The class is shared by the whole process, so the stock method goes back in; otherwise cords
    // saved by later tests would carry the "replaced" key.
    class_addmethod(cordClass, reinterpret_cast<method>(jpatchline_appendtodictionary), "appendtodictionary",
                    ATOMTYPE_CANT, 0);
}
