#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/tessel_object.h"
#include "object/video_library.h"
#include "runtime/font_table.h"
#include "files/path_table.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/path_lists.h"
#include "tessel/app/main.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object.h"
#include "tessel/runtime/fontinfo.h"
#include "tessel/object/registry.h"
#include "app/tessel_support.h"

using tessel::app::tesselObject;

namespace {

using tessel::test::tesselOb;

// A receiver that records the messages it is sent.
struct Recorder {
    t_object ob;
};
// Filled by every recorder in the process; a test clears it before the message whose reply it
// wants to see.
std::vector<std::string> received;

// Keeps the selector alone, which is enough where the answer is the selector, such as "x64".
void *recordPlain(Recorder *, t_symbol *s, t_atom_long, t_atom *) {
    received.push_back(s->s_name);
    return nullptr;
}

// Registers the class on the first call and then makes one instance per call, bound to the given
// name. The caller owns the instance: it must free it and clear the symbol's s_thing, or the name
// is left pointing at freed memory.
t_object *newRecorder(const char *boundTo) {
    static t_class *c = [] {
        t_class *k = class_new("tessel_test_recorder", nullptr, nullptr, int32_t(sizeof(Recorder)), nullptr, 0);
        // These are the replies it can record; an answer with another selector would not show up
        // in the list.
        for (const char *sel : {"x64", "arm64", "int", "float", "list"})
            class_addmethod(k, reinterpret_cast<method>(recordPlain), sel, ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<t_object *>(object_alloc(c));
    gensym(boundTo)->s_thing = x;
    return x;
}

TEST(TesselObject, IsBoundRegisteredAndStartsWithItsInitialValues) {
    ASSERT_NE(tesselObject(), nullptr);
    EXPECT_EQ(object_classname(tesselOb()), gensym("tessel"));
    t_symbol *ns = nullptr, *name = nullptr;
    // Finds the name under which the pointer was registered, so it succeeds only for a registered
    // object.
    ASSERT_EQ(object_findregisteredbyptr(&ns, &name, tesselOb()), 0);
    EXPECT_EQ(ns, gensym("nobox"));
    struct Case {
        const char *attr;
        double value;
    } longs[] = {{"eventinterval", 2},    {"locked", 1},          {"opentesselzip", 1}, {"scrollbarmode", 2},
                 {"isruntime", 1},        {"islib", 0},           {"quitting", 0},      {"mixergbitmode", 0},
                 {"mixerlatency", 30.0},  {"mixerramptime", 10.0}, {"fontpanelfontsize", 12.0}};
    // Reading as float serves integer and float attributes alike, so one table is enough.
    for (const Case &c : longs) EXPECT_EQ(object_attr_getfloat(tesselOb(), gensym(c.attr)), c.value) << c.attr;
    EXPECT_EQ(object_attr_getsym(tesselOb(), gensym("fontpanelfontname")), gensym("Arial"));
    EXPECT_EQ(object_attr_getsym(tesselOb(), gensym("tesselurlproxy")), gensym(""));
    // The -1 values can't be mistaken for a colour, so the comparison proves that all four parts
    // were written.
    double rgba[4] = {-1, -1, -1, -1};
    EXPECT_EQ(object_attr_getdouble_array(tesselOb(), gensym("fontpanelfontcolor"), 4, rgba), 4);
    EXPECT_EQ(std::vector<double>(rgba, rgba + 4), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(tesselObject()->pbs, gensym("production"));
    // "invisible" is an attribute of the attribute "quitting", not of the object; its presence
    // alone is checked.
    EXPECT_EQ(object_attr_attr_get(tesselOb(), gensym("quitting"), gensym("invisible")) != nullptr, true);
}

TEST(TesselObject, OpaqueAttributesRefuseMessagesButTakeTheRuntimesCalls) {
    t_object *window = newRecorder("tessel_test_window");
    t_atom a;
    atom_setobj(&a, window);
    tessel::test::ConsoleCapture cap;
    // The same atom is sent twice, first as a message, which must change nothing, then through the
    // attribute call, which must store it. That separates what a patcher can do from what the
    // runtime can.
    typedmess(tesselOb(), gensym("activewindow"), 1, &a);
    EXPECT_EQ(object_attr_getobj(tesselOb(), gensym("activewindow")), nullptr);
    ASSERT_EQ(object_attr_setvalueof(tesselOb(), gensym("activewindow"), 1, &a), 0);
    EXPECT_EQ(object_attr_getobj(tesselOb(), gensym("activewindow")), window);
    // Anything but an object clears it.
    atom_setlong(&a, 5);
    object_attr_setvalueof(tesselOb(), gensym("activewindow"), 1, &a);
    EXPECT_EQ(object_attr_getobj(tesselOb(), gensym("activewindow")), nullptr);
    // A settable attribute takes a message.
    atom_setlong(&a, 1);
    typedmess(tesselOb(), gensym("islib"), 1, &a);
    EXPECT_EQ(object_attr_getlong(tesselOb(), gensym("islib")), 1);
    // Back to 0, the initial value that the first test of this group expects.
    atom_setlong(&a, 0);
    typedmess(tesselOb(), gensym("islib"), 1, &a);
    // The attribute was cleared above, so it no longer refers to the window when that is freed.
    object_free(window);
    gensym("tessel_test_window")->s_thing = nullptr;
}

// A recognisable made-up address. It is compared but never dereferenced.
void *answerNativeWindow(t_object *) { return reinterpret_cast<void *>(0x5150); }

TEST(TesselObject, TheFrameIsTheActiveWindowsNativeWindow) {
    t_class *c = class_new("tessel_test_syswindow", nullptr, nullptr, int32_t(sizeof(Recorder)), nullptr, 0);
    // Called directly and returning a pointer, unlike the recorder's methods, which take a
    // selector and atoms.
    class_addmethod(c, reinterpret_cast<method>(answerNativeWindow), "getsyswind", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    t_object *patcherWindow = static_cast<t_object *>(object_alloc(c));
    t_object *otherWindow = newRecorder("tessel_test_other_window"); // answers no "getsyswind"
    struct Case {
        t_object *active;
        // The expected native window: null without an active window, null too when the window
        // can't answer "getsyswind", and otherwise exactly what the window returned.
        void *frame;
    } cases[] = {{nullptr, nullptr}, {otherWindow, nullptr}, {patcherWindow, reinterpret_cast<void *>(0x5150)}};
    t_atom a;
    for (const Case &k : cases) {
        if (k.active) atom_setobj(&a, k.active);
        else atom_setlong(&a, 0);
        object_attr_setvalueof(tesselOb(), gensym("activewindow"), 1, &a);
        EXPECT_EQ(main_get_frame(), k.frame);
        // The client window is taken from the same source as the frame, so the two must agree in
        // every row.
        EXPECT_EQ(main_get_client(), k.frame);
    }
    // The attribute is cleared before the windows are freed, so that it does not keep a pointer to
    // a dead object.
    atom_setlong(&a, 0);
    object_attr_setvalueof(tesselOb(), gensym("activewindow"), 1, &a);
    object_free(patcherWindow);
    object_free(otherWindow);
    gensym("tessel_test_other_window")->s_thing = nullptr;
}

// Returns 0 or 1 as stored in the mark, -1 for a message without a mark and -2 for a message that
// does not exist, so a failed comparison tells which case it was.
t_atom_long undocumentedMark(const char *selector) {
    t_method_object *mo = class_getmethod_object(object_class(tesselOb()), gensym(selector));
    if (!mo) return -2;
    // Asked before the value is read, because a missing mark could otherwise be taken for a stored
    // 0.
    if (!object_attr_get(mo, gensym("undocumented"))) return -1;
    return object_attr_getlong(mo, gensym("undocumented"));
}

TEST(TesselObject, MessagesCarryTheirDocumentationMark) {
    // The mark is the reverse of the set's name: documented messages carry "undocumented" with the
    // value 0. A message that gains or loses documentation has to move between these lists.
    const std::set<std::string> documented = {
        "debug", "size", "preempt", "checkpreempt", "pupdate", "quit", "clean", "interval", "sendinterval",
        "getversion", "hidemenubar", "showmenubar", "tesselinwmenu", "paths", "externs", "dumppathcache",
        "refresh", "sendapppath", "seteventinterval", "geteventinterval", "setslop", "getslop",
        "setpollthrottle", "getpollthrottle", "setqueuethrottle", "getqueuethrottle", "setsysqelemthrottle",
        "getsysqelemthrottle", "objectfile", "fileformat", "midi", "system", "getsystem", "getarch", "runtime",
        "getruntime", "notypeinfo", "launchbrowser", "htmlref", "refreshrate", "getrefreshrate",
        "enablerefresh", "getenablerefresh", "setdefaultpatcherwidth", "getdefaultpatcherwidth",
        "setdefaultpatcherheight", "getdefaultpatcherheight", "hidecursor", "showcursor", "openfile",
        "closefile", "buildcollective", "fixwidthratio", "getfixwidthratio", "enablepathcache",
        "getenablepathcache"};
    // These messages exist but have no mark, which is a different state from 0; the helper gives
    // -1 for them.
    const std::set<std::string> unmarked = {"dspstatus", "sendtonamed", "copysupportinfotoclipboard",
                                            "testing_dialogsuppress", "addfiletosearchpath",
                                            "removefilefromsearchpath", "tesselpat_to_tesselsnip", "setcolor",
                                            "installvideoengine", "testschedulepurge"};
    for (const std::string &s : documented) EXPECT_EQ(undocumentedMark(s.c_str()), 0) << s;
    for (const std::string &s : unmarked) EXPECT_EQ(undocumentedMark(s.c_str()), -1) << s;
    for (const char *s : {"lockoverdrive", "newobj_border", "openrefbar", "setoption", "v2", "newpatcher",
                          "db.search", "settranslation", "takedump", "listrecent"})
        EXPECT_EQ(undocumentedMark(s), 1) << s;
}

TEST(TesselObject, UnderstoodMessagesAreSilentAndUnknownOnesAreReported) {
    tessel::test::ConsoleCapture cap;
    // None of these needs an argument, and none may post to the console, not even a complaint
    // about an empty message.
    for (const char *s : {"hidemenubar", "v2", "start", "timerstats", "showmenubar", "editmenustatus"})
        typedmess(tesselOb(), gensym(s), 0, nullptr);
    t_atom a;
    atom_setlong(&a, 3);
    typedmess(tesselOb(), gensym("int"), 1, &a);
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    object_method_typed(tesselOb(), gensym("no_such_message_here"), 0, nullptr, nullptr);
    // The report has to name the unknown selector, so that a user can find the mistyped message.
    EXPECT_TRUE(cap.mentions("no_such_message_here"));
}

TEST(TesselObject, AnswersGoToTheObjectBoundToTheReceiverName) {
    t_object *r = newRecorder("tessel_test_receiver");
    received.clear();
    t_atom a;
    atom_setsym(&a, gensym("tessel_test_receiver"));
    // The answer is sent as a message whose selector is the architecture, so the expected text
    // depends on the processor the test was built for.
    typedmess(tesselOb(), gensym("getarch"), 1, &a);
#if defined(__aarch64__)
    EXPECT_EQ(received, std::vector<std::string>{"arm64"});
#else
    EXPECT_EQ(received, std::vector<std::string>{"x64"});
#endif
    received.clear();
    typedmess(tesselOb(), gensym("getfloattesselwindow"), 1, &a);
    // The recorder understands "int" and "float", so an empty list means that no number was sent.
    EXPECT_TRUE(received.empty());
    // Unbound names and bindings that are no live object get nothing.
    tessel::test::ConsoleCapture cap;
    atom_setsym(&a, gensym("tessel_test_nobody"));
    typedmess(tesselOb(), gensym("getarch"), 1, &a);
    static int notAnObject = 0;
    // The address is valid memory but no object. The sender has to check what it finds before
    // calling it, as a non-null binding alone proves nothing.
    gensym("tessel_test_nobody")->s_thing = &notAnObject;
    typedmess(tesselOb(), gensym("getarch"), 1, &a);
    gensym("tessel_test_nobody")->s_thing = nullptr;
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    object_free(r);
    gensym("tessel_test_receiver")->s_thing = nullptr;
}

TEST(TesselObject, TheVideoLibraryStandInDropsMessagesUntilTheLibraryExists) {
    auto *weft = static_cast<t_object *>(gensym("weft")->s_thing);
    ASSERT_NE(weft, nullptr);
    EXPECT_EQ(object_classname(weft), gensym("weftdummy"));
    EXPECT_EQ(gensym("wft")->s_thing, weft);
    tessel::test::ConsoleCapture cap;
    typedmess(weft, gensym("anything_at_all"), 0, nullptr);
    // The selector is made up, yet nothing is posted, in contrast to the tessel object, which
    // reports unknown messages.
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    // The stand-in is not the library: nothing binds to its entry points.
    EXPECT_EQ(tessel::object::weft_bind(), 0);
    EXPECT_NE(gensym("#tessel:supportinfo")->s_thing, nullptr);
}

TEST(TesselObject, AVideoLibraryFileThatMakesNoLibraryIsReported) {
    tessel::test::TempFolder folder("weft-library");
    // The file has the name the loader looks for but no usable contents, so the search succeeds
    // and the loading fails.
    folder.write("wft.matrix.tse64", "not a library");
    t_pathid id = tessel::files::pathTableAdd(folder.path().string());
    path_build(path_searchlist(), id, 0);
    auto *weft = static_cast<t_object *>(gensym("weft")->s_thing);
    tessel::test::ConsoleCapture cap;
    typedmess(weft, gensym("anything_at_all"), 0, nullptr);
    EXPECT_TRUE(cap.contains("weftdummy: could not initialize Weft"));
    EXPECT_EQ(object_classname(gensym("weft")->s_thing), gensym("weftdummy"));
    // Removed while the folder still exists, so the search list does not go on naming a deleted
    // folder.
    path_removepath(id);
}

TEST(TesselObject, CreatingItAgainKeepsTheOneInstance) {
    t_tessel *before = tesselObject();
    // The second call must neither replace nor rebuild the object, as other code may hold the
    // pointer.
    tessel_create();
    EXPECT_EQ(tesselObject(), before);
}

} // namespace

namespace {

t_atom symAtom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

TEST(TesselObject, FontAndCategoryMessagesReachTheirTables) {
    using tessel::test::sendToTessel;
    // The first font is the one asked for and the second the one used in its place.
    sendToTessel("fontmap", {symAtom("Tessel Test Geneva"), symAtom("Arial")});
    char mapped = 0;
    EXPECT_EQ(fontmap_getmapping(gensym("Tessel Test Geneva"), &mapped), gensym("Arial"));
    // The flag tells a font found in the map from one handed back as it was; it starts at 0, so
    // the call must have set it.
    EXPECT_EQ(mapped, 1);
    t_atom number;
    atom_setlong(&number, 4321);
    // The number comes first and the name second, and the name can then be looked up by that
    // number.
    sendToTessel("fontinfo", {number, symAtom("Tessel Test Font")});
    EXPECT_EQ(fontinfo_getname(4321), gensym("Tessel Test Font"));
    // The first symbol is the category and the one after it a class in that category.
    sendToTessel("oblist", {symAtom("Tessel Test Category"), symAtom("tessel_test_class")});
    auto classes = tessel::runtime::classesOfCategory(gensym("Tessel Test Category"));
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0], gensym("tessel_test_class"));
    tessel::test::ConsoleCapture console;
    // Lists the known categories on the console, so it relies on the "oblist" message sent above.
    sendToTessel("findertest");
    EXPECT_TRUE(console.mentions("cat: Tessel Test Category"));
}

} // namespace
