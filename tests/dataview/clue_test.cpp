/*
 * Checks the clue table and the current clue text through the public jclue functions. The first
 * test writes kClues into a temporary folder, has it read through the folder's path id and
 * compares lookups, then shows entries by class and id. The second sets, clears and resets the
 * current text and mode. That state is global, so each test sets the texts it starts from.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "tessel/dataview/clue.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"

namespace {

// Gives 0 when no path entry can be made for the folder.
t_pathid folderId(const std::filesystem::path &p) {
    t_pathentry e;
    if (pathentry_fromfolder(&e, p.string().c_str()) != 0) return 0;
    return path_id_ensure(&e);
}

// Holds the odd cases on purpose: an element without a headline, one without an id, one that is no
// dictionary, an id used twice and a class listed twice.
const char *kClues = R"({"clues": [
  {"class": "ct_patcher", "elements": [{"id": "growbox", "head": "Grow", "text": "Drag to resize"}]},
  {"class": "ct_menu", "elements": [
    {"id": "bare", "text": "No headline"},
    {"head": "No id", "text": "skipped"},
    "not a dictionary",
    {"id": "twice", "head": "First", "text": "one"},
    {"id": "twice", "head": "Second", "text": "two"}]},
  {"class": "ct_patcher", "elements": [{"id": "listbutton", "head": "List", "text": "Opens the object list"}]}
]})";

std::string lookup(const char *cls, const char *id) {
    // The "?" would show in the result if a successful lookup left either part unset; "bare" must
    // give an empty headline instead.
    t_symbol *head = gensym("?"), *text = gensym("?");
    if (!jclue_lookup(gensym(cls), gensym(id), &head, &text)) return "miss";
    return std::string(head->s_name) + "|" + text->s_name;
}

TEST(ClueTable, ReadsClassesAndElementsALaterClassReplacingTheEarlier) {
    tessel::test::TempFolder folder("clue_test");
    t_pathid dir = folderId(folder.path());
    EXPECT_EQ(jclue_readfile(dir), -1); // no clue file there yet
    folder.write("tesselclues.json", kClues);
    ASSERT_EQ(jclue_readfile(dir), 0);
    struct Case {
        const char *cls, *id, *expected;
    } cases[] = {
        {"ct_patcher", "listbutton", "List|Opens the object list"},
        {"ct_patcher", "growbox", "miss"}, // the second table of the class replaced the first
        {"ct_menu", "bare", "|No headline"},
        {"ct_menu", "twice", "Second|two"},
        {"ct_menu", "missing", "miss"},
        {"ct_nothing", "bare", "miss"},
    };
    for (const Case &c : cases) EXPECT_EQ(lookup(c.cls, c.id), c.expected) << c.cls << " " << c.id;

    // Starts from empty texts, so the check after the missing entry shows that it brought in no
    // text.
    jclue_settext(0, "", "");
    jclue_showentry(gensym("ct_menu"), gensym("missing"));
    EXPECT_STREQ(jclue_gettext(), "");
    jclue_showentry(gensym("ct_menu"), gensym("twice"));
    EXPECT_STREQ(jclue_getheadline(), "Second");
    EXPECT_STREQ(jclue_gettext(), "two");
}

TEST(ClueTexts, ClearingKeepsTheModeOfTheLastClue) {
    jclue_settext(1, "Mine", "A box of my own");
    EXPECT_EQ(jclue_getmode(), 1);
    jclue_clear();
    EXPECT_STREQ(jclue_getheadline(), "");
    EXPECT_STREQ(jclue_gettext(), "");
    EXPECT_EQ(jclue_getmode(), 1);
    jclue_settext(0, jclue_getheadline(), "again"); // the stored copy itself
    EXPECT_STREQ(jclue_gettext(), "again");
    EXPECT_EQ(jclue_getmode(), 0);
}

} // namespace
