/*
 * Checks what the clue window holds after a menu command is shown and after a jargon word is asked
 * for. The first test loads clues from a temporary file and runs a table of commands against them;
 * the second sends messages to the application object. Both read the result back through the same
 * shared headline and text.
 */
#include <gtest/gtest.h>

#include <string>

#include "menu_support.h"
#include "support/temp_folder.h"
#include "tessel/app/jmenu.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::test;

namespace {

TEST(MenuClues, AnItemShowsItsCommandsClueOrClearsTheWindow) {
    TempFolder folder("menu_clue");
    folder.write("tesselclues.json", R"({"clues": [{"class": "commands", "elements": [
        {"id": "mc_save", "head": "Save", "text": "Writes the patcher"},
        {"id": "mc_named", "text": "Found by clue name"},
        {"id": "mc_empty", "head": "Nothing"}]}]})");
    ASSERT_EQ(jclue_readfile(folderPathId(folder.path())), 0);
    // An entry's own head wins over the label, so mc_save shows "Save" and not "Save As...". An
    // entry without text, a command without an entry and a null command each give two empty
    // strings.
    struct Case {
        t_jcommand *command;
        const char *headline, *text;
    } cases[] = {
        {makeCommand("mc_save", "Save As..."), "Save", "Writes the patcher"},
        // No headline in the entry: the command's label stands in.
        {makeCommand("mc_other", "Other Label", nullptr, nullptr, nullptr, 0, "mc_named"), "Other Label",
         "Found by clue name"},
        {makeCommand("mc_empty", "Empty"), "", ""},
        {makeCommand("mc_none", "None"), "", ""},
        {nullptr, "", ""},
    };
    for (const Case &c : cases) {
        // Stale strings make an empty result proof of clearing, and keep a case from passing on
        // what the one before it left.
        jclue_settext(0, "stale", "stale");
        jmenu_showclue(c.command);
        EXPECT_STREQ(jclue_getheadline(), c.headline);
        EXPECT_STREQ(jclue_gettext(), c.text);
    }
}

TEST(MenuClues, JargonReachesTheClueWindow) {
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    ASSERT_NE(app, nullptr);
    t_atom define[2], ask[1];
    atom_setsym(define, gensym("mc_word"));
    atom_setsym(define + 1, gensym("explained"));
    atom_setsym(ask, gensym("mc_word"));
    // The word has to be defined before it is asked for.
    typedmess(app, gensym("definejargon"), 2, define);
    typedmess(app, gensym("jargon"), 1, ask);
    EXPECT_STREQ(jclue_getheadline(), "mc_word");
    EXPECT_STREQ(jclue_gettext(), "explained");
}

} // namespace
