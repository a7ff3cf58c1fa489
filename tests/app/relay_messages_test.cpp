#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/relay_messages.h"
#include "platform/debug_output.h"
#include "platform/document_opener.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "app/tessel_support.h"

namespace {

using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

using tessel::test::tesselOb;
using tessel::test::sendToTessel;

t_atom sym(const std::string &s) {
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    return a;
}

TEST(LaunchTarget, OnlyWebAndMailAddressesAndExistingDocumentsPass) {
    TempFolder dir("tessel-launch");
    dir.write("notes.txt", "hello");
    dir.write("run.desktop", "[Desktop Entry]\nExec=/bin/sh\n");
    dir.write("tool.sh", "#!/bin/sh\n");
    // owner_all includes the execute bit, so tool.sh is a program by its permissions as well as by
    // its name.
    std::filesystem::permissions(dir.file("tool.sh"), std::filesystem::perms::owner_all);
    dir.write("tool.jar", "PK");
    dir.write("setup.EXE", "MZ");
    // The link has a harmless name but leads to run.desktop, so it is refused only if the file
    // behind it is judged and not the name given.
    std::filesystem::create_symlink(dir.file("run.desktop"), dir.file("readme.txt"));
    std::filesystem::create_directory(dir.path() / "folder");
    struct Case {
        std::string text;
        bool allowed;
    } cases[] = {
        {"https://example.org/page?a=1", true},
        {"HTTP://example.org", true},
        {"mailto:someone@example.org", true},
        {"mailto:someone@example.org?subject=hello&body=text", true},
        {"mailto:someone@example.org?attach=/etc/passwd", false},
        {"mailto:someone@example.org?%61ttach=/etc/passwd", false},
        {"mailto:someone@example.org?subject=x&Attachment=~/.ssh/id_rsa", false},
        {dir.file("notes.txt"), true},
        {"file://" + dir.file("notes.txt"), true},
        {"https://", false},
        {"ftp://example.org/file", false},
        {"javascript:alert(1)", false},
        {"/bin/sh", false},
        {dir.file("tool.sh"), false},
        {dir.file("run.desktop"), false},
        {"file://" + dir.file("run.desktop"), false},
        {dir.file("tool.jar"), false},
        {dir.file("setup.EXE"), false},
        {dir.file("readme.txt"), false},
        {"file://" + dir.file("readme.txt"), false},
        {dir.file("folder"), false},
        {dir.file("missing.txt"), false},
        {"notes.txt", false},
        {"https://example.org/\nsecond", false},
        {"", false},
    };
    // An empty result means refused. The test compares just that, not the form in which an allowed
    // target is returned.
    for (const Case &k : cases) EXPECT_EQ(!tessel::app::launchTarget(k.text.c_str()).empty(), k.allowed) << k.text;
}

TEST(RelayMessages, LaunchbrowserHandsAnAllowedTargetToTheOpenerAsOneArgument) {
    TempFolder dir("tessel-opener");
    std::string log = dir.file("opened.txt");
    dir.write("opener.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + log + "'\n");
    std::filesystem::permissions(dir.file("opener.sh"), std::filesystem::perms::owner_all);
    tessel::platform::setDesktopOpener(dir.file("opener.sh"));
    {
        ConsoleCapture cap;
        sendToTessel("launchbrowser", {sym("/bin/sh")});
        EXPECT_TRUE(cap.mentions("is not a web address or a document"));
    }
    sendToTessel("launch_browser", {sym("https://example.org/a b;c")});
    // The opener runs as a separate process, so its output may come after the message returns. The
    // loop polls for about ten seconds at most (1000 times 10 ms) and stops once the file has
    // text.
    for (int i = 0; i < 1000 && dir.read("opened.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(dir.read("opened.txt"), "1|https://example.org/a b;c");
    // An opener that cannot be started is reported.
    tessel::platform::setDesktopOpener(dir.file("no-such-opener"));
    ConsoleCapture cap;
    sendToTessel("launchbrowser", {sym("https://example.org")});
    EXPECT_TRUE(cap.mentions("Tessel could not launch URL. err = "));
    // The opener setting outlives this test, while the folder it points into lasts only as long as
    // dir.
    tessel::platform::setDesktopOpener("");
}

struct Target {
    t_object ob;
};
std::vector<std::string> heard;
// Logs the selector and argument count, so "poke" with two atoms becomes "poke/2".
void *hear(Target *, t_symbol *s, t_atom_long argc, t_atom *) {
    heard.push_back(std::string(s->s_name) + "/" + std::to_string(argc));
    return nullptr;
}

TEST(RelayMessages, SendtonamedReachesOnlyLiveObjectsWithASelector) {
    static t_class *c = [] {
        t_class *k = class_new("relay_test_target", nullptr, nullptr, int32_t(sizeof(Target)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(hear), "poke", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *t = static_cast<t_object *>(object_alloc(c));
    // Binding the object to the symbol's s_thing is what lets a message find it by name.
    gensym("relay_test_named")->s_thing = t;
    heard.clear();
    t_atom n;
    atom_setlong(&n, 4);
    // The first atom names the receiver, the second is the selector and the rest are passed on, so
    // two numbers remain as arguments.
    sendToTessel("sendtonamed", {sym("relay_test_named"), sym("poke"), n, n});
    sendToTessel("sendtonamed", {sym("relay_test_named")});
    sendToTessel("sendtonamed", {sym("relay_test_unbound"), sym("poke")});
    static int notAnObject = 0;
    // The symbol now points at memory that holds no object. The relay has to notice this before it
    // calls a method through it.
    gensym("relay_test_fake")->s_thing = reinterpret_cast<t_object *>(&notAnObject);
    sendToTessel("sendtonamed", {sym("relay_test_fake"), sym("poke")});
    gensym("relay_test_fake")->s_thing = nullptr;
    // A relay message to something that is not a relay goes nowhere.
    sendToTessel("handleremotesend", {sym("relay_test_named"), sym("poke")});
    sendToTessel("midi", {sym("poke")});
    // One entry for all the sends above: each of the later ones must leave the log untouched.
    EXPECT_EQ(heard, std::vector<std::string>{"poke/2"});
    // The name is unbound before the object is freed, so the symbol doesn't keep a dangling
    // pointer.
    gensym("relay_test_named")->s_thing = nullptr;
    object_free(t);
}

TEST(RelayMessages, HtmlrefWithoutAPagePostsWhereToPutIt) {
    ConsoleCapture cap;
    sendToTessel("htmlref", {sym("nosuchobjectanywhere")});
    EXPECT_TRUE(cap.mentions("Tessel could not locate nosuchobjectanywhere.tesselref.xml"));
    EXPECT_TRUE(cap.mentions("Please make sure that the xml object "));
    EXPECT_TRUE(cap.mentions("reference is in the Tessel search path."));
}

TEST(RelayMessages, ServerStartWritesTheDebugLineAndTheSeparatorIsTwoColons) {
    tessel::platform::debugOutputCaptureBegin();
    sendToTessel("starttesselserver", {});
    // A repeated start writes its line again, while the stop adds none, hence two lines in the
    // captured text.
    sendToTessel("starttesselserver", {});
    sendToTessel("stoptesselserver", {});
    EXPECT_EQ(tessel::platform::debugOutputCaptureEnd(), "tessel_starttesselserver\ntessel_starttesselserver\n");
    auto *sep = static_cast<const char *>(object_method(tesselOb(), gensym("getpattr_separator")));
    ASSERT_NE(sep, nullptr);
    EXPECT_STREQ(sep, "::");
}

} // namespace
