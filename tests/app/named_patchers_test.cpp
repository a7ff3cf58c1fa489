/*
 * Opens patchers under names through messages to the application object and checks who holds each
 * name, and for how long. A patcher opened with openfile is bound to the symbol itself until
 * closefile or its own end. One opened with openfilefront leaves the symbol free and is found
 * through openFrontPatcher instead. Failures are reported as console text, so the tests capture
 * the console around the request they check. Names last for the whole run, which is why each test
 * uses its own and closes or frees what it opened.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/named_patchers.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "app/tessel_support.h"

namespace {

using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

using tessel::test::tesselOb;

class NamedPatchers : public ::testing::Test {
protected:
    void SetUp() override {
        // The smallest document these tests need: a patcher without boxes or lines.
        dir_.write("named.tesselpat", "{\"patcher\": {\"fileversion\": 1, \"boxes\": [], \"lines\": []}}");
        char name[MAX_PATH_CHARS] = {};
        // Just the folder identifier is kept; the name buffer is there because the call wants one.
        path_frompathname(dir_.path().c_str(), &folder_, name);
    }
    // Sends the name, the file and the folder's identifier, so the file is looked for in the
    // temporary folder.
    void open(const char *selector, const char *name, const char *file) {
        t_atom a[3];
        atom_setsym(a, gensym(name));
        atom_setsym(a + 1, gensym(file));
        atom_setlong(a + 2, folder_);
        typedmess(tesselOb(), gensym(selector), 3, a);
    }
    // For messages of another shape, such as a name alone or an empty argument list.
    void send(const char *selector, std::vector<t_atom> atoms) {
        typedmess(tesselOb(), gensym(selector), int16_t(atoms.size()), atoms.data());
    }
    static t_atom sym(const char *s) {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    TempFolder dir_{"tessel-named"};
    t_pathid folder_ = 0;
};

TEST_F(NamedPatchers, OpenfileBindsTheNameUntilClosefile) {
    open("openfile", "np_one", "named.tesselpat");
    auto *p = static_cast<t_object *>(gensym("np_one")->s_thing);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(ispatcher(p));
    {
        // Each capture is limited to one request, so a text from an earlier step cannot satisfy
        // the check.
        ConsoleCapture cap;
        open("openfile", "np_one", "named.tesselpat");
        EXPECT_TRUE(cap.mentions("openfile: np_one: symbol in use"));
        // The refused request must leave the first patcher bound, neither replaced nor released.
        EXPECT_EQ(gensym("np_one")->s_thing, p);
    }
    send("closefile", {sym("np_one")});
    EXPECT_EQ(gensym("np_one")->s_thing, nullptr);
    ConsoleCapture cap;
    send("closefile", {sym("np_one")});
    EXPECT_TRUE(cap.mentions("closefile: no patcher associated with np_one"));
}

// The user may close a patcher opened under a name: the name is then free
// again and never leads to the freed patcher.
TEST_F(NamedPatchers, APatcherClosedByTheUserFreesItsName) {
    open("openfilefront", "np_table", "named.tesselpat"); // the table exists
    open("openfile", "np_closed", "named.tesselpat");
    auto *p = static_cast<t_object *>(gensym("np_closed")->s_thing);
    ASSERT_NE(p, nullptr);
    {
        ConsoleCapture quiet;
        // Frees the patcher directly, without closefile, as when a user closes it. The binding has
        // to be dropped silently on this way too.
        object_free(p);
        EXPECT_THAT(quiet.texts(), ::testing::IsEmpty());
    }
    EXPECT_EQ(gensym("np_closed")->s_thing, nullptr);
    {
        ConsoleCapture cap;
        send("closefile", {sym("np_closed")});
        EXPECT_TRUE(cap.mentions("closefile: no patcher associated with np_closed"));
    }
    ConsoleCapture cap;
    open("openfile", "np_closed", "named.tesselpat");
    // If the name still led to the freed patcher, this second opening would be refused as in use.
    EXPECT_FALSE(cap.mentions("symbol in use"));
    auto *again = static_cast<t_object *>(gensym("np_closed")->s_thing);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(ispatcher(again));
    send("closefile", {sym("np_closed")});
    EXPECT_EQ(gensym("np_closed")->s_thing, nullptr);
    // Its symbol is not bound, so the patcher has to be fetched by its front name to be freed.
    object_free(tessel::app::openFrontPatcher(gensym("np_table")));
}

TEST_F(NamedPatchers, AFileThatIsNowhereIsReportedAndBindsNothing) {
    ConsoleCapture cap;
    // Without a folder in the message the file has to be searched for, and the search must fail as
    // well.
    t_atom a[2] = {sym("np_missing"), sym("no-such-file-anywhere.tesselpat")};
    send("openfile", {a[0], a[1]});
    EXPECT_TRUE(cap.mentions("openfile: no-such-file-anywhere.tesselpat: file not found"));
    EXPECT_EQ(gensym("np_missing")->s_thing, nullptr);
}

// A folder number beyond the range of folder identifiers names no folder,
// not the one its low bits would name.
TEST_F(NamedPatchers, AFolderNumberOutOfRangeFindsNothing) {
    ConsoleCapture cap;
    t_atom a[3] = {sym("np_far"), sym("named.tesselpat"), {}};
    // Adding 65536 leaves the low 16 bits as they were. A folder -5 becomes 65531, which cut to 16
    // bits would be -5 again and would find the file.
    atom_setlong(a + 2, t_atom_long(folder_) + 65536);
    send("openfile", {a[0], a[1], a[2]});
    EXPECT_TRUE(cap.mentions("openfile: named.tesselpat: file not found"));
    EXPECT_EQ(gensym("np_far")->s_thing, nullptr);
}

// The empty symbol stands for "no name" everywhere: it is never bound.
TEST_F(NamedPatchers, AnEmptyNameIsRefused) {
    for (const char *selector : {"openfile", "openfilefront"}) {
        ConsoleCapture cap;
        open(selector, "", "named.tesselpat");
        // Both selectors report under the word "openfile", so the expected text is the same for
        // each.
        EXPECT_TRUE(cap.mentions("openfile: a name is needed")) << selector;
        EXPECT_EQ(gensym("")->s_thing, nullptr) << selector;
        EXPECT_EQ(tessel::app::openFrontPatcher(gensym("")), nullptr) << selector;
    }
}

TEST_F(NamedPatchers, OpenfilefrontBringsTheSamePatcherBackUntilItIsFreed) {
    open("openfilefront", "np_front", "named.tesselpat");
    EXPECT_EQ(gensym("np_front")->s_thing, nullptr) << "the name is left free";
    t_object *first = tessel::app::openFrontPatcher(gensym("np_front"));
    ASSERT_NE(first, nullptr);
    // The patcher carries its front name as an attribute, which is how the name stays known while
    // the symbol is free.
    EXPECT_EQ(object_attr_getsym(first, gensym("openfrontname")), gensym("np_front"));
    open("openfilefront", "np_front", "named.tesselpat");
    // A second request under the same name brings back the open patcher and does not load the file
    // again.
    EXPECT_EQ(tessel::app::openFrontPatcher(gensym("np_front")), first);
    object_free(first);
    EXPECT_EQ(tessel::app::openFrontPatcher(gensym("np_front")), nullptr);
    open("openfilefront", "np_front", "named.tesselpat");
    t_object *again = tessel::app::openFrontPatcher(gensym("np_front"));
    // The new patcher may lie at the address of the freed one, so comparing the two pointers would
    // prove nothing.
    ASSERT_NE(again, nullptr);
    // A tinge of boxes that do not exist changes nothing.
    ConsoleCapture cap;
    // One request names an open patcher but no existing box, the other a patcher that is not open.
    // Neither may print anything.
    send("tinge", {sym("np_front"), sym("nobox_here")});
    send("showtinge", {sym("np_unknown"), sym("nobox_here")});
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    object_free(again);
}

// A name "openfile" holds is in use for "openfilefront" too: the request
// is refused and the patcher keeps its name.
TEST_F(NamedPatchers, OpenfilefrontLeavesANameBoundByOpenfileAlone) {
    open("openfile", "np_taken", "named.tesselpat");
    auto *p = static_cast<t_object *>(gensym("np_taken")->s_thing);
    ASSERT_NE(p, nullptr);
    {
        ConsoleCapture cap;
        open("openfilefront", "np_taken", "named.tesselpat");
        EXPECT_TRUE(cap.mentions("openfile: np_taken: symbol in use"));
    }
    // The refusal must leave no front entry behind; otherwise one name would lead to a patcher in
    // two ways.
    EXPECT_EQ(tessel::app::openFrontPatcher(gensym("np_taken")), nullptr);
    EXPECT_EQ(gensym("np_taken")->s_thing, p);
    send("closefile", {sym("np_taken")});
    EXPECT_EQ(gensym("np_taken")->s_thing, nullptr);
}

TEST_F(NamedPatchers, ExportimageReportsWhatIsMissing) {
    // The cases go one check further each time: no name at all, a name without a patcher, and a
    // patcher that has no view to draw from.
    struct Case {
        std::vector<t_atom> atoms;
        const char *text;
    } cases[] = {
        {{}, "exportimage: missing arguments"},
        {{sym("np_nobody")}, "exportimage: no patcher associated with np_nobody"},
        {{sym("np_export"), sym("out.png")}, "exportimage: no patcherview for patcher"},
    };
    // Opened before the loop, so that the third case gets past the name check and fails on the
    // missing view.
    open("openfile", "np_export", "named.tesselpat");
    ASSERT_NE(gensym("np_export")->s_thing, nullptr);
    for (Case &k : cases) {
        ConsoleCapture cap;
        send("exportimage", k.atoms);
        EXPECT_TRUE(cap.mentions(k.text)) << k.text;
    }
    send("closefile", {sym("np_export")});
}

} // namespace
