// Patcher dictionaries with wrongly typed or inconsistent entries: each is
// read as far as it is sound, written back, and the written form is a
// fixed point of reading and writing again.
#include <gtest/gtest.h>

#include <algorithm>

#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/linklist.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Feeds damaged patcher dictionaries through a full round trip: read the text, write it as the
// first form, free the patcher, read that form again and write it once more. The two written texts
// must be equal, while the first may differ from the damaged input. One table varies boxes and
// cords and also checks how many of each survive both readings. The other varies a single
// patcher-level key and checks the text alone.
class MalformedPatcher : public PatcherTest {};

// The ends are raw JSON text and not an id with a number, so a case can give an end of the wrong
// type or length, such as "obj-1" without an array. Further attributes go in as text too, with a
// comma added only if there are any.
std::string cord(const std::string &source, const std::string &destination, const std::string &extra = "") {
    return "{\"patchline\": {\"source\": " + source + ", \"destination\": " + destination +
           (extra.empty() ? "" : ", " + extra) + "}}";
}

// Walks the patcher's own list, so it counts the cords that were really made, not the entries in
// the text.
int countLines(t_object *p) {
    int n = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
    return n;
}

} // namespace

TEST_F(MalformedPatcher, BadEntriesAreReadAsFarAsTheyAreSoundAndWrittenStably) {
    const std::string a = objectBoxJson("obj-1", "ptest_obj A", 0, 0);
    const std::string b = objectBoxJson("obj-2", "ptest_obj B", 0, 50);
    // Some rows separate similar rules. Outlet 2 is out of range and its cord is dropped, yet 1.7
    // gives a cord, so a fraction is cut to 1 and not rounded to 2. Inlet 4294967297 is 2^32 + 1:
    // cut to 32 bits it would be 1, an inlet that other rows use, so dropping that cord shows that
    // the full value is checked. A cord with one unknown end is kept, one with two is dropped.
    struct Case {
        const char *name;
        std::vector<std::string> boxes;
        std::vector<std::string> lines;
        // Boxes expected after both the first and the second reading. A box whose class is not
        // text is lost, but one with a missing, empty or doubled id is kept.
        int boxCount;
        // Cords expected after both readings. The same cord given twice counts once, while bad
        // attributes on a cord do not remove it.
        int lineCount;
    } cases[] = {
        {"class a number", {"{\"box\": {\"id\": \"obj-1\", \"tesselclass\": 5}}", b}, {}, 1, 0},
        {"box a number", {"{\"box\": 5}", b}, {}, 1, 0},
        {"rect a text", {"{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"ptest_ui\", \"patching_rect\": \"x\"}}"}, {}, 1, 0},
        {"rect too short", {"{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"ptest_ui\", \"patching_rect\": [1]}}"}, {}, 1, 0},
        {"rect of texts", {"{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"ptest_ui\", \"patching_rect\": [\"a\", \"b\", \"c\", \"d\"]}}"}, {}, 1, 0},
        {"id a number", {"{\"box\": {\"id\": 7, \"tesselclass\": \"ptest_ui\"}}", b}, {}, 2, 0},
        {"id empty", {"{\"box\": {\"id\": \"\", \"tesselclass\": \"ptest_ui\"}}", b}, {}, 2, 0},
        {"id an array", {"{\"box\": {\"id\": [1, 2], \"tesselclass\": \"ptest_ui\"}}", b}, {}, 2, 0},
        {"duplicate ids", {a, objectBoxJson("obj-1", "ptest_obj B", 0, 50)}, {cordJson("obj-1", 0, "obj-1", 0)}, 2, 1},
        {"text a number", {"{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"newobj\", \"text\": 42}}"}, {}, 1, 0},
        {"text an array", {"{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"newobj\", \"text\": [\"ptest_obj\", 1]}}"}, {}, 1, 0},
        {"text empty", {"{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"newobj\", \"text\": \"\"}}"}, {}, 1, 0},
        {"inlets a text", {"{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"nothere\", \"numinlets\": \"x\", \"numoutlets\": -4}}", b},
         {cordJson("obj-1", 0, "obj-2", 0)}, 2, 1},
        {"source a symbol", {a, b}, {cord("\"obj-1\"", "[\"obj-2\", 0]")}, 2, 1},
        {"source one atom", {a, b}, {cord("[\"obj-1\"]", "[\"obj-2\", 0]")}, 2, 1},
        {"source a number", {a, b}, {cord("[1, 0]", "[\"obj-2\", 0]")}, 2, 1},
        {"outlet a text", {a, b}, {cord("[\"obj-1\", \"x\"]", "[\"obj-2\", 0]")}, 2, 1},
        {"outlet negative", {a, b}, {cord("[\"obj-1\", -1]", "[\"obj-2\", 0]")}, 2, 0},
        {"outlet huge", {a, b}, {cord("[\"obj-1\", 1000000000000000]", "[\"obj-2\", 0]")}, 2, 0},
        {"outlet out of range", {a, b}, {cord("[\"obj-1\", 2]", "[\"obj-2\", 0]")}, 2, 0},
        {"inlet out of range", {a, b}, {cord("[\"obj-1\", 0]", "[\"obj-2\", 9]")}, 2, 0},
        {"inlet huge", {a, b}, {cord("[\"obj-1\", 0]", "[\"obj-2\", 4294967297]")}, 2, 0},
        {"outlet fraction", {a, b}, {cord("[\"obj-1\", 1.7]", "[\"obj-2\", 0.2]")}, 2, 1},
        {"end a dictionary", {a, b}, {cord("[{}, 0]", "[\"obj-2\", 0]")}, 2, 1},
        {"both ends missing", {a, b}, {cord("[\"obj-8\", 0]", "[\"obj-9\", 0]")}, 2, 0},
        {"one end missing", {a, b}, {cord("[\"obj-1\", 0]", "[\"obj-9\", 0]")}, 2, 1},
        {"no ends", {a, b}, {"{\"patchline\": {}}"}, 2, 0},
        {"patchline a number", {a, b}, {"{\"patchline\": 5}", "7", "\"x\""}, 2, 0},
        {"one outlet to three inlets", {a, b, objectBoxJson("obj-3", "ptest_obj C", 60, 50)},
         {cordJson("obj-1", 0, "obj-3", 0), cordJson("obj-1", 0, "obj-2", 1), cordJson("obj-1", 0, "obj-2", 0)}, 3, 3},
        {"same cord twice", {a, b}, {cordJson("obj-1", 0, "obj-2", 0), cordJson("obj-1", 0, "obj-2", 0)}, 2, 1},
        {"bad cord attributes", {a, b},
         {cord("[\"obj-1\", 0]", "[\"obj-2\", 0]",
               "\"midpoints\": [1, 2, 3], \"color\": \"red\", \"hidden\": \"yes\", \"disabled\": [1, 2], "
               "\"watchpoint_id\": \"w\", \"watchpoint_flags\": 3"),
          cord("[\"obj-2\", 0]", "[\"obj-1\", 1]", "\"midpoints\": \"abc\", \"color\": [1], \"order\": \"x\"")},
         2, 2},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        t_object *p = make(patcherJson(c.boxes, c.lines));
        // Even badly damaged input must give a patcher; the checks after this need one to work on.
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(jpatcher_get_count(p), c.boxCount) << c.name;
        EXPECT_EQ(countLines(p), c.lineCount) << c.name;
        std::string first = writtenJson(p);
        // A watchpoint's number is the first patcher's until it goes.
        object_free(p);
        // The patcher has just been freed here, so it must leave the fixture's list, or clean-up
        // would handle a dead pointer.
        made_.erase(std::find(made_.begin(), made_.end(), p));
        // The second reading starts from the written text, so whatever the first reading dropped
        // or repaired is already settled in it.
        t_object *again = make(first);
        ASSERT_NE(again, nullptr) << c.name;
        EXPECT_EQ(jpatcher_get_count(again), c.boxCount) << c.name;
        EXPECT_EQ(countLines(again), c.lineCount) << c.name;
        // If reading changed something that writing does not settle, such as an id or the order of
        // cords, the two texts would differ here.
        EXPECT_EQ(writtenJson(again), first) << c.name;
    }
}

TEST_F(MalformedPatcher, WronglyTypedPatcherKeysAreSkipped) {
    // Each string is a piece of JSON with one or more keys, placed as it stands inside a patcher.
    // The values have the wrong type, length or content for their key, and some arrays mix several
    // bad elements.
    const char *entries[] = {
        "\"rect\": \"x\"", "\"rect\": [1, 2]", "\"openrect\": [\"a\"]", "\"gridsize\": [\"a\", \"b\"]",
        "\"gridsize\": 5", "\"styles\": [5, {\"name\": 3}, {}]", "\"styles\": 5", "\"parameters\": \"x\"",
        "\"dependencies\": 5", "\"dependencies\": [5, {\"name\": 5}]", "\"arguments\": {}", "\"name\": 5",
        "\"filename\": 5, \"vol\": \"x\"", "\"snippetinfo\": 5", "\"toolbaradditions\": [5, \"a\"]",
        "\"default_fontsize\": \"x\"", "\"fileversion\": \"x\", \"default_fontsize\": 9", "\"appversion\": 5",
        "\"classnamespace\": 5", "\"boxes\": {\"box\": {}}", "\"lines\": 5", "\"title\": [1, 2, 3]",
        "\"bgcolor\": \"x\"", "\"editing_bgcolor\": [1]", "\"boxanimatetime\": \"slow\"",
    };
    for (const char *e : entries) {
        // The entry goes in beside a sound version number and one sound box, so the rest of the
        // patcher is ordinary.
        std::string text = std::string("{\"patcher\": {\"fileversion\": 1, ") + e + ", \"boxes\": [" +
                           objectBoxJson("obj-1", "ptest_obj A", 0, 0) + "]}}";
        // An entry that brings its own "boxes" gets a bare patcher instead, since the template
        // would give that key a second time. The search includes the quotes, so only the key
        // itself matches.
        if (std::string(e).find("\"boxes\"") != std::string::npos)
            text = std::string("{\"patcher\": {") + e + "}}";
        t_object *p = make(text);
        ASSERT_NE(p, nullptr) << e;
        std::string first = writtenJson(p);
        // A watchpoint's number is the first patcher's until it goes.
        object_free(p);
        // As in the box and cord test, a patcher freed early has to be taken off the list by hand.
        made_.erase(std::find(made_.begin(), made_.end(), p));
        t_object *again = make(first);
        ASSERT_NE(again, nullptr) << e;
        // Only stability is checked: a skipped key may vanish from the first text or appear as a
        // default, but the second text must say the same.
        EXPECT_EQ(writtenJson(again), first) << e;
    }
}
