// Help patchers read from their files, whose tipster box the runtime loads
// from the plug-in by class name and whose load-bang builds the header. The
// header's box classes are stand-ins; the class reference data, which the
// runtime does not keep, comes from this program's own query (it takes the
// runtime's place for the plug-in, as the documentation would), and the
// global application object is a probe while a test needs one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "help_box_standins.h"
#include "support/queue_drain.h"
#include "tessel/tessel.h"

using tipster_test::attributeText;
using tipster_test::menuItems;
using tipster_test::messagesOf;

namespace {

// Writes small help patchers into a temporary folder, loads them through the runtime and checks
// the boxes that tipster makes. TipsterHelp::load writes the JSON and notes the load time,
// runClocksUntil steps the scheduler from that time, and named finds a box by its scripting name.
// The reference texts here, the log of queries and probeLog outlive a single test, so SetUp clears
// them. Reference data has to be in the map before load, and useProbe has to come before load if
// errors raised while loading are to be heard.
std::map<std::string, std::string> &referenceJson() {
    static std::map<std::string, std::string> m;
    return m;
}
// Class names in the order they were asked for. The test of the kinds expects exactly one entry
// per load, so a repeated query would show.
std::vector<std::string> &askedClasses() {
    static std::vector<std::string> v;
    return v;
}

} // namespace

// The reference query the plug-in binds by name finds this one first.
extern "C" TESSEL_API t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *classname) {
    // Logged before the lookup, so a query for a class without data is recorded too.
    askedClasses().push_back(classname->s_name);
    auto it = referenceJson().find(classname->s_name);
    // Each call parses a new dictionary, so changes made to one result do not reach the stored
    // text. A class without an entry gives null.
    return it == referenceJson().end() ? nullptr : dictionary_newfromjson(it->second.c_str());
}

namespace {

class TipsterRuntime : public ::testing::Environment {
public:
    void SetUp() override {
        runtime_startup();
        // The tipster box is found by its class name, so the plug-in's folder must be on the
        // search path before the first patcher loads.
        path_addnamed(PATHLIST_SEARCH, TIPSTER_PLUGIN_DIR, 0);
        tipster_test::registerHelpBoxClasses();
    }
    void TearDown() override { runtime_shutdown(); }
};
// GoogleTest takes ownership of the environment and deletes it. Registering it in the initializer
// of a namespace variable puts it in place before the tests run.
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new TipsterRuntime);

// Stands for the global application object, and subscribes to errors: every
// message it gets, as "openfile <name> GlobalTransport.tesselpat".
std::vector<std::string> probeLog;
void *probeMessage(t_object *, t_symbol *s, int16_t argc, t_atom *argv) {
    // The blank is added even without arguments, so a bare message is logged with a blank at its
    // end.
    probeLog.push_back(std::string(s->s_name) + " " + tipster_test::atomsText(argc, argv));
    return nullptr;
}
t_class *probeClass() {
    static t_class *c = [] {
        t_class *k = class_new("tipster_probe", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        // One method serves all three messages; the selector it receives tells them apart in the
        // log.
        for (const char *m : {"openfile", "showdoc", "error"})
            class_addmethod(k, reinterpret_cast<method>(probeMessage), m, ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

std::string tempFolder() {
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so it needs the
    // string's own writable buffer.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tipster_XXXXXX";
    char *made = mkdtemp(pattern.data());
    // Empty on failure, which SetUp turns into a failed assertion.
    return made ? made : "";
}

t_pathid folderId(const std::string &folder) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname(folder.c_str(), &id, name) == 0 ? id : 0;
}

void writeFile(const std::string &path, const std::string &text) {
    FILE *f = std::fopen(path.c_str(), "w");
    // A failed ASSERT returns from this helper only, which must therefore be void; the calling
    // test goes on.
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

std::string boxJson(const std::string &id, const std::string &cls, double x, double y, const std::string &extra = "") {
    char rect[96];
    std::snprintf(rect, sizeof rect, "[%g, %g, 100.0, 20.0]", x, y);
    // Found by their ids as scripting names, unless they carry names of their own.
    const std::string name = extra.find("varname") == std::string::npos ? ", \"varname\": \"" + id + "\"" : "";
    return "{\"box\": {\"id\": \"" + id + "\", \"tesselclass\": \"" + cls + "\", \"patching_rect\": " + rect + name +
           extra + "}}";
}

std::string objectBoxJson(const std::string &id, const std::string &text, double x, double y) {
    // The text goes into the JSON unescaped, so it must not hold quotes or backslashes.
    return boxJson(id, "newobj", x, y, ", \"text\": \"" + text + "\"");
}

std::string join(const std::vector<std::string> &parts) {
    std::string s;
    // No parts give an empty string, which leaves a valid empty array in the patcher.
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
    return s;
}

std::string rectText(t_object *box) {
    t_rect r{};
    // A missing box yields a text too, so a comparison fails with a readable message instead of
    // using a null pointer.
    if (!box || jbox_get_patching_rect(box, &r) != KERNEL_ERR_NONE) return "(none)";
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g", r.x, r.y, r.width, r.height);
    return text;
}

class TipsterHelp : public ::testing::Test {
protected:
    void SetUp() override {
        folder = tempFolder();
        ASSERT_FALSE(folder.empty());
        referenceJson().clear();
        askedClasses().clear();
        probeLog.clear();
    }
    void TearDown() override {
        // Runs after a failed assertion as well, hence the null checks. The patcher goes first and
        // the queue is drained while the probe still stands, so that late messages to the global
        // object find a live receiver. The probe then leaves the error list and the symbol before
        // it is freed.
        if (patcher) object_free(patcher);
        tessel::test::drainQueue();
        if (probe) {
            error_unsubscribe(probe);
            gensym("tessel")->s_thing = previousGlobal;
            object_free(probe);
        }
    }

    // A help patcher of that name and width: the tipster box (with its
    // text's arguments) at (300, 200) and the boxes and cords given.
    void load(const std::string &name, double width, const std::string &tipsterArgs = "",
              const std::vector<std::string> &boxes = {}, const std::vector<std::string> &cords = {}) {
        // The arguments follow the class name directly and so must begin with a blank: " 3" gives
        // "tipster 3".
        std::vector<std::string> all{objectBoxJson("tip", "tipster" + tipsterArgs, 300, 200)};
        all.insert(all.end(), boxes.begin(), boxes.end());
        char rect[96];
        std::snprintf(rect, sizeof rect, "[100.0, 100.0, %g, 500.0]", width);
        writeFile(folder + "/" + name, std::string("{\"patcher\": {\"fileversion\": 1, \"rect\": ") + rect +
                                           ", \"boxes\": [" + join(all) + "], \"lines\": [" + join(cords) + "]}}");
        // The fixture holds one patcher. A test that loads several must free the last one and set
        // the pointer to null before it loads again.
        patcher = fileload(name.c_str(), folderId(folder));
        ASSERT_NE(patcher, nullptr) << name;
        // Clock times in runClocksUntil count from here.
        loadedAt = tessel_clock_gettime();
    }

    // The probe stands for the global object and hears every error.
    void useProbe() {
        probe = static_cast<t_object *>(object_alloc(probeClass()));
        // Kept so that TearDown can put the former global object back.
        previousGlobal = static_cast<t_object *>(gensym("tessel")->s_thing);
        gensym("tessel")->s_thing = probe;
        error_subscribe(probe);
    }

    // Looked up anew at each call, so a box that was deleted or built again leaves no stale
    // pointer in the test.
    t_object *named(const char *varname) { return jpatcher_getnamedbox(patcher, gensym(varname)); }
    // The object inside the box, which takes messages such as dblclick, and not the box around it.
    t_object *tipsterObject() { return jbox_get_object(named("tip")); }
    int boxCount() {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    }
    // Runs the animation clock through the ticks due by then.
    void runClocksUntil(double msAfterLoad) {
        // Each call starts again at 50 ms after the load; times an earlier call has passed bring
        // no second tick, which the colour test relies on. A value below 50 runs no clock and only
        // drains the queue.
        for (double t = 50; t <= msAfterLoad; t += 50) scheduler_run(scheduler_get(), loadedAt + t);
        tessel::test::drainQueue();
    }

    std::string folder;
    // Owned by the fixture and freed in TearDown unless the test has set it to null.
    t_object *patcher = nullptr;
    t_object *probe = nullptr;
    t_object *previousGlobal = nullptr;
    double loadedAt = 0;
};

// The expected rectangles are written as rectText gives them: x, y, width, height.
struct WidthCase {
    double width;
    const char *title, *digest, *description, *refButton, *topPanel;
};

// At width 400 the panel is 10 narrower than the patcher (390) and the title 20 narrower (380). At
// 800 the same sums would give 790 and 780, but the widths stop at 495 and 485. The button's left
// edge is the panel's width less 15 in both cases: 375 and 480.
TEST_F(TipsterHelp, TheHeaderIsLaidOutByThePatchersWidth) {
    const WidthCase cases[] = {
        {800, "10 8 485 20", "10 36 485 20", "10 57 485 20", "480 22 20 20", "5 5 495 52"},
        {400, "10 8 380 20", "10 36 380 20", "10 57 380 20", "375 22 20 20", "5 5 390 52"},
    };
    for (const WidthCase &c : cases) {
        load("cycle~.tesselhelp", c.width);
        EXPECT_EQ(rectText(named("tipster_top_title")), c.title) << c.width;
        EXPECT_EQ(rectText(named("tipster_top_digest")), c.digest) << c.width;
        EXPECT_EQ(rectText(named("tipster_top_description")), c.description) << c.width;
        EXPECT_EQ(rectText(named("tipster_top_ref")), c.refButton) << c.width;
        EXPECT_EQ(rectText(named("tipster_top_panel")), c.topPanel) << c.width;
        // Freed here because the next load overwrites the pointer; null keeps TearDown from
        // freeing it twice.
        object_free(patcher);
        patcher = nullptr;
    }
}

TEST_F(TipsterHelp, ABuildMakesTheHeaderOfItsBoxClassesAndHidesItsOwnBox) {
    load("cycle~.tesselhelp", 800);
    const struct {
        const char *varname, *cls;
    } made[] = {{"tipster_top_panel", "panel"},   {"tipster_top_title", "comment"},  {"tipster_top_digest", "comment"},
                {"tipster_top_description", "comment"}, {"tipster_top_ref", "textbutton"},
                {"tipster_see_title", "comment"}, {"tipster_see_menu", "umenu"},     {"tipster_see_panel", "panel"}};
    for (const auto &m : made) {
        t_object *box = named(m.varname);
        ASSERT_NE(box, nullptr) << m.varname;
        // gensym gives one symbol for each name, so comparing the pointers compares the names.
        EXPECT_EQ(object_classname(box), gensym(m.cls)) << m.varname;
    }
    EXPECT_EQ(named("tipster_top_picture"), nullptr) << "no icon, no picture";
    EXPECT_EQ(named("tipster_itm_panel"), nullptr) << "no transport button, no timing panel";
    EXPECT_TRUE(jbox_get_hidden(named("tip")));
    EXPECT_TRUE(jbox_get_background(named("tipster_top_panel")));
    EXPECT_EQ(messagesOf(named("tipster_see_title")), std::vector<std::string>{"set See Also:"});
    // Without reference data the title keeps its first text.
    EXPECT_EQ(attributeText(named("tipster_top_title"), "text"), "ObjectName");
    EXPECT_EQ(attributeText(named("tipster_top_ref"), "fontlink"), "1");
    // The "See Also:" panel stands where the tipster box stood.
    EXPECT_EQ(rectText(named("tipster_see_title")), "305 204 100 20");
    // The menu lies 20 below the title. Its right edge, 305 + 130 = 435, stays 5 inside the
    // panel's, 300 + 140 = 440.
    EXPECT_EQ(rectText(named("tipster_see_menu")), "305 224 130 20");
    EXPECT_EQ(rectText(named("tipster_see_panel")), "300 200 140 50");

    const int boxes = boxCount();
    object_method(tipsterObject(), gensym("dblclick"));
    EXPECT_EQ(boxCount(), boxes) << "a second build finds what the first made";
    // The second "set" proves that the second build really ran; without it an unchanged box count
    // would say little.
    EXPECT_EQ(messagesOf(named("tipster_see_title")), (std::vector<std::string>{"set See Also:", "set See Also:"}));
}

// The shift is the end of the description less the top of the highest visible box: 57 + 20 - 10 =
// 67. The hidden box at 0 would have made it 77 had it counted. Every box that moves goes down by
// the same 67, so 30 becomes 97 and 400 becomes 467.
TEST_F(TipsterHelp, ThePatchersContentMovesBelowTheHeaderWithItsCordBends) {
    load("gate.tesselhelp", 800, "",
         {boxJson("content", "comment", 20, 10), boxJson("hidden", "comment", 20, 0, ", \"hidden\": 1"),
          objectBoxJson("from", "t b", 40, 30), objectBoxJson("to", "t b", 40, 90),
          boxJson("dac", "comment", 20, 400, ", \"varname\": \"tipster_dac\""),
          boxJson("named", "comment", 20, 400, ", \"varname\": \"tipster_own\"")},
         {"{\"patchline\": {\"source\": [\"from\", 0], \"destination\": [\"to\", 0], \"midpoints\": [200.0, 150.0, "
          "300.0, 250.0]}}"});
    // The description ends at 77; the topmost visible box stood at 10.
    EXPECT_EQ(rectText(named("content")), "20 77 100 20");
    EXPECT_EQ(rectText(named("hidden")), "20 67 100 20") << "moved, though it did not count";
    EXPECT_EQ(rectText(named("from")), "40 97 100 20");
    // This box moves although its name begins like those of the header; the prefix alone does not
    // keep tipster_own's neighbour in place.
    EXPECT_EQ(rectText(named("tipster_dac")), "20 467 100 20");
    EXPECT_EQ(rectText(named("tipster_own")), "20 400 100 20") << "the header's own names stay";
    t_object *cord = jpatcher_get_firstline(patcher);
    ASSERT_NE(cord, nullptr);
    float xy[4] = {};
    ASSERT_EQ(object_attr_getfloat_array(cord, gensym("midpoints"), 4, xy), 4);
    // The bends are x, y pairs and only y changes: 150 + 67 = 217 and 250 + 67 = 317.
    EXPECT_EQ(std::vector<float>(xy, xy + 4), (std::vector<float>{200, 217, 300, 317}));

    // Built again, the content already lies below the header.
    object_method(tipsterObject(), gensym("dblclick"));
    // Gives work that is timed after the build its turn, so that a late second move would show in
    // the next check.
    runClocksUntil(200);
    EXPECT_EQ(rectText(named("content")), "20 77 100 20");
}

TEST_F(TipsterHelp, AHeaderBoxDeletedBeforeTheSecondShiftIsNotTouched) {
    load("gate.tesselhelp", 800, "", {boxJson("content", "comment", 20, 10)});
    // Deleted after the load and before any clock runs, so whatever happens later in the build
    // must cope with the box being gone. The content must still end up at 77.
    jpatcher_deleteobj(patcher, named("tipster_top_description"));
    runClocksUntil(200);
    EXPECT_EQ(rectText(named("content")), "20 77 100 20");
    // Built again, the header gets a new description.
    object_method(tipsterObject(), gensym("dblclick"));
    EXPECT_EQ(rectText(named("tipster_top_description")), "10 57 485 20");
}

struct KindCase {
    const char *file, *documented, *gradient, *titleText;
};

// The class asked for is the file name without ".tesselhelp"; the last case loses only ".json".
// The class decides the panel's gradient and, with it, a dark or a light title text.
TEST_F(TipsterHelp, TheHeaderIsColouredByTheKindOfTheDocumentedClass) {
    const KindCase cases[] = {
        {"cycle~.tesselhelp", "cycle~", "0.88 0.98 0.78 1", "0.2 0.2 0.2 1"},
        {"wft.matrix.tesselhelp", "wft.matrix", "0.86 0.86 0.75 1", "0.27 0.35 0.47 1"},
        {"wft.cellblock.tesselhelp", "wft.cellblock", "0.27 0.35 0.47 1", "0.93 0.93 0.97 1"},
        {"loom.gain~.tesselhelp", "loom.gain~", "0.42 0.45 0.53 1", "0.93 0.93 0.97 1"},
        // A patcher whose name does not end in the help suffix documents its whole name.
        {"foo.tesselpat.json", "foo.tesselpat", "0.27 0.35 0.47 1", "0.93 0.93 0.97 1"},
    };
    for (const KindCase &c : cases) {
        // Cleared for each case, since the log is compared with a single name.
        askedClasses().clear();
        load(c.file, 800);
        EXPECT_EQ(askedClasses(), std::vector<std::string>{c.documented}) << c.file;
        EXPECT_EQ(attributeText(named("tipster_top_panel"), "grad1"), c.gradient) << c.file;
        EXPECT_EQ(attributeText(named("tipster_top_title"), "textcolor"), c.titleText) << c.file;
        // Work put off by the build has to run before the patcher's background is read.
        tessel::test::drainQueue();
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // With a null pointer and a count of 0 the getter allocates the atoms, and the caller
        // frees them.
        object_attr_getvalueof(patcher, gensym("bgcolor"), &ac, &av);
        const bool grey = tipster_test::atomsText(ac, av) == "0.67 0.7 0.72 1";
        sysmem_freeptr(av);
        // Checks both directions: loom.gain~ must be grey and the other four must not be.
        EXPECT_EQ(grey, std::string(c.documented) == "loom.gain~") << c.file << ": only a live help patcher is grey";
        object_free(patcher);
        patcher = nullptr;
    }
}

// ".tesselhelp" is as long as the suffix itself, so no class name is left. The probe is set before
// the load because the error comes while loading.
TEST_F(TipsterHelp, APatcherNameNoLongerThanTheSuffixBuildsNothing) {
    useProbe();
    load(".tesselhelp", 800);
    EXPECT_EQ(named("tipster_top_panel"), nullptr);
    EXPECT_FALSE(jbox_get_hidden(named("tip")));
    ASSERT_EQ(probeLog.size(), 1u);
    // Searched for and not compared whole, since the logged line begins with the message name.
    EXPECT_NE(probeLog[0].find("tipster only works in a tesselhelp..."), std::string::npos) << probeLog[0];
}

// A step is a tenth of the way between the two colours: red goes from 0.27 to 0.4 in steps of
// 0.013, so one step gives 0.283 and eleven give 0.27 + 0.143 = 0.413. The times checked fit a
// first step within 50 ms and one each 100 ms after it, the eleventh by 1050.
TEST_F(TipsterHelp, TheLinkButtonsColourMovesElevenTenthsToTheHoverColourAndBack) {
    load("gate.tesselhelp", 800);
    t_object *ref = named("tipster_top_ref");
    EXPECT_EQ(attributeText(ref, "textcolor"), "0.27 0.35 0.47 1");
    EXPECT_EQ(attributeText(ref, "textovercolor"), "0.4 0.5 0.65 1");
    runClocksUntil(50);
    EXPECT_EQ(attributeText(ref, "textcolor"), "0.283 0.365 0.488 1");
    runClocksUntil(1050);
    EXPECT_EQ(attributeText(ref, "textcolor"), "0.413 0.515 0.668 1") << "one step past the hover colour";
    // The turn takes no step; the way back starts a step later.
    runClocksUntil(1150);
    EXPECT_EQ(attributeText(ref, "textcolor"), "0.413 0.515 0.668 1");
    runClocksUntil(1250);
    // One step back from 0.413 gives 0.4, the hover colour itself.
    EXPECT_EQ(attributeText(ref, "textcolor"), "0.4 0.5 0.65 1");
}

TEST_F(TipsterHelp, ATransportButtonGetsATimingPanelAndOpensTheGlobalTransport) {
    useProbe();
    load("gate.tesselhelp", 800, "",
         {boxJson("transport", "textbutton", 200, 300, ", \"varname\": \"tipster_global_transport\"")});
    t_object *transport = named("tipster_global_transport");
    // The places follow from the button at (200, 300): the title is 3 to the left and 17 above,
    // the panel 9 to the left and 21 above. The panel ends at 279 + 45 = 324, 4 below the button's
    // lower edge.
    EXPECT_EQ(rectText(named("tipster_itm_title")), "197 283 100 20");
    EXPECT_EQ(rectText(named("tipster_itm_panel")), "191 279 158 45");
    EXPECT_EQ(messagesOf(named("tipster_itm_title")), std::vector<std::string>{"set Timing:"});
    EXPECT_EQ(attributeText(named("tipster_itm_panel"), "bgcolor"), "0.85 0.85 0.85 0.75");
    EXPECT_EQ(attributeText(transport, "underline"), "1");

    // The notification takes the place of a real click and reaches tipster only if it listens to
    // the button.
    object_notify(transport, gensym("mousedown"), nullptr);
    ASSERT_EQ(probeLog.size(), 1u);
    EXPECT_EQ(probeLog[0].rfind("openfile ", 0), 0u) << probeLog[0];
    // The expected ending is 26 characters long with its blank; the name between it and "openfile"
    // is left open.
    EXPECT_EQ(probeLog[0].substr(probeLog[0].size() - 26), " GlobalTransport.tesselpat");

    // A button gone stops the animation that coloured it.
    jpatcher_deleteobj(patcher, transport);
    runClocksUntil(500);
    // A running animation would have made about five steps in 500 ms, so the first colour shows
    // that it stopped.
    EXPECT_EQ(attributeText(named("tipster_top_ref"), "textcolor"), "0.27 0.35 0.47 1");
}

// The icon pushes the title 30 to the right and takes the same 30 from its width: 10 becomes 40
// and 485 becomes 455. The picture sits 4 inside its frame on each side, so 31 - 8 = 23.
TEST_F(TipsterHelp, TheClassIconSitsInAFrameBesideTheTitle) {
    char support[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path_getsupportpath(), "", support), 0);
    const std::string icons = std::string(support) + "/object-icons";
    const std::string icon = icons + "/tipstericonprobe.svg";
    // The result is not looked at, as the folder may already exist.
    mkdir(icons.c_str(), 0755);
    writeFile(icon, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    load("tipstericonprobe.tesselhelp", 800);
    // Removed before the checks, so a failed one leaves no icon behind. rmdir takes away only an
    // empty folder, so one that holds other icons stays.
    std::remove(icon.c_str());
    rmdir(icons.c_str());
    EXPECT_EQ(rectText(named("tipster_top_title")), "40 8 455 20");
    EXPECT_EQ(rectText(named("tipster_top_picture_panel")), "10 7 31 31");
    EXPECT_EQ(rectText(named("tipster_top_picture")), "14 11 23 23");
    EXPECT_EQ(attributeText(named("tipster_top_picture"), "pic"), icon);
    EXPECT_EQ(attributeText(named("tipster_top_picture"), "autofit"), "1");
    // The frame is drawn over the icon.
    std::vector<t_object *> order;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) order.push_back(b);
    // Position in the patcher's list of boxes, where a later box is drawn over an earlier one. A
    // missing box gives the length of the list.
    auto at = [&](const char *n) { return std::find(order.begin(), order.end(), named(n)) - order.begin(); };
    EXPECT_LT(at("tipster_top_picture"), at("tipster_top_picture_panel"));
}

// The entries are out of order on purpose of the sorting checks, one object has a display name,
// one is no dictionary, and the topic has no digest. In a raw string the \n stays two characters,
// which the JSON parser turns into a line break.
const char *const kReferenceData = R"({
    "h31object": "seealsoprobe", "digest": "Probe the menu", "description": "one\ntwo\nthree\nfour\nfive",
    "seealsos": {
        "object": {"Zeta": {}, "+": {}, "Alpha": {"displayname": "Beta"}, "-": {}, "notadictionary": 1},
        "tutorial": {"t10": {"digest": "Tutorial 10: Timing"}, "t2": {"digest": "Tutorial 2: Basics"}},
        "vignette": {"v1": {"digest": "Basics"}, "v2": {"digest": "Alpha"}},
        "topic": {"tp": {}}
    }})";

TEST_F(TipsterHelp, ReferenceDataGiveTheTextsAndTheSeeAlsoMenu) {
    referenceJson()["seealsoprobe"] = kReferenceData;
    // The argument 3 limits the description to its first three lines.
    load("seealsoprobe.tesselhelp", 800, " 3");
    EXPECT_EQ(messagesOf(named("tipster_top_title")), std::vector<std::string>{"set seealsoprobe"});
    EXPECT_EQ(messagesOf(named("tipster_top_digest")), std::vector<std::string>{"set Probe the menu"});
    EXPECT_EQ(messagesOf(named("tipster_top_description")), std::vector<std::string>{"set one\ntwo\nthree"});
    EXPECT_EQ(attributeText(named("tipster_top_ref"), "text"), "open seealsoprobe reference");
    // Alpha appears under its display name in lower case, "-" gets a backslash, "notadictionary"
    // is left out, and the topic falls back on its key. Tutorial 2 comes before Tutorial 10, so
    // the numbers are compared as numbers; by characters 10 would be first.
    const std::vector<std::string> menu{"(Objects:)",   "+",
                                        "\\-",          "beta",
                                        "zeta",         "<separator>",
                                        "(Topics:)",    "tp",
                                        "(Tutorials:)", "Tutorial 2: Basics",
                                        "Tutorial 10: Timing", "(Vignettes:)",
                                        "Alpha",        "Basics"};
    EXPECT_EQ(menuItems(named("tipster_see_menu")), menu);

    object_method(tipsterObject(), gensym("dblclick"));
    // Appending to the old items would give 28 entries instead of 14.
    EXPECT_EQ(menuItems(named("tipster_see_menu")), menu) << "each item once after a second build";
}

TEST_F(TipsterHelp, ADescriptionWithoutALineLimitIsShownWhole) {
    referenceJson()["seealsoprobe"] = kReferenceData;
    load("seealsoprobe.tesselhelp", 800);
    EXPECT_EQ(messagesOf(named("tipster_top_description")),
              std::vector<std::string>{"set one\ntwo\nthree\nfour\nfive"});
}

TEST_F(TipsterHelp, ChoosingAnItemOpensWhatItNames) {
    referenceJson()["seealsoprobe"] = kReferenceData;
    const std::string documents = tempFolder();
    // The file carries the key of the tutorial, t2, and not its title. Its folder must be on the
    // search path before the item is chosen.
    writeFile(documents + "/t2.tesseltut.xml", "<tutorial/>");
    path_addnamed(PATHLIST_SEARCH, documents.c_str(), 0);
    useProbe();
    load("seealsoprobe.tesselhelp", 800);
    t_object *menu = named("tipster_see_menu");
    auto choose = [&](t_atom_long index) {
        probeLog.clear();
        t_atom a;
        atom_setlong(&a, index);
        object_attr_setvalueof(menu, gensym("activeindex"), 1, &a);
        object_notify(menu, gensym("modified"), nullptr);
        return probeLog;
    };
    EXPECT_TRUE(choose(0).empty()) << "a heading";
    EXPECT_TRUE(choose(5).empty()) << "the separator";
    EXPECT_TRUE(choose(-1).empty()) << "nothing chosen";
    EXPECT_TRUE(choose(40).empty()) << "past the last item";
    // "+" has its help under "plus"; this runtime opens no help patcher.
    const std::vector<std::string> plus = choose(1);
    ASSERT_EQ(plus.size(), 1u);
    EXPECT_NE(plus[0].find("plus"), std::string::npos) << plus[0];
    // Item 9 of the menu, counted from 0, is "Tutorial 2: Basics".
    const std::vector<std::string> tutorial = choose(9);
    ASSERT_EQ(tutorial.size(), 1u);
    EXPECT_EQ(tutorial[0], "showdoc " + documents + "/t2.tesseltut.xml");
    // Item 12 is the vignette "Alpha", for which no file was written.
    EXPECT_TRUE(choose(12).empty()) << "a vignette that cannot be found is only posted";
}

// Needs no patcher and so no fixture; the global environment has already started the runtime and
// added the plug-in's folder.
TEST(Tipster, AssistanceSaysNothingIsExpected) {
    t_object *x = static_cast<t_object *>(object_new(gensym("box"), gensym("tipster")));
    ASSERT_NE(x, nullptr);
    char text[ASSIST_STRING_MAXSIZE] = "";
    // object_method passes its arguments as pointers, so the inlet constant is widened to pointer
    // size before the cast. The null after it is inlet index 0, and the answer is written into
    // text.
    object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(t_atom_long(ASSIST_INLET)), nullptr, text);
    EXPECT_STREQ(text, "Hey, nothing expected here... it's just automatic!");
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("undocumented"))), 1);
    object_free(x);
}

} // namespace
