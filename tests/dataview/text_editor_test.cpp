// The text editor object and its code editor, driven through their
// messages and keys without a display: saving and its failures, syntax by
// file name, line selection, find, text conversion, Return's indent, word
// selection, line-end normalising and the status line's link.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dataview/jed_frame_component.h"
#include "dataview/text_editor.h"
#include "dataview/text_editor_internal.h"
#include "support/console_capture.h"
#include "support/mouse_events.h"
#include "support/temp_folder.h"
#include "support/text_editors.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/dictionary.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

using tessel::dataview::JedFrameComponent;
using tessel::dataview::JedTextEditor;
using tessel::dataview::TextEditorObject;

// Symbols are interned, so equal names give the same pointer and the tests can compare symbols
// with EXPECT_EQ.
t_symbol *S(const char *s) { return gensym(s); }

// An owner that saves the text itself and names an error line.
struct Owner {
    // Must stay the first member: the kernel and the editor are handed a pointer to it and treat
    // it as the object.
    t_object ob;
    int saves;
    // Read each time the status is asked for, so a test can change it while the editor lives; null
    // stands for no error.
    const char *status;
    char saved[64]; // what "edsave" was given, cut to fit
    t_symbol *savedName;
};
// The static is initialised on the first call only, so the class is registered once however many
// tests use it. Its constructor returns null because the tests allocate owners with object_alloc
// and fill in the fields themselves.
t_class *ownerClass() {
    static t_class *c = [] {
        t_class *k = class_new("jedtestowner", reinterpret_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               int32_t(sizeof(Owner)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](Owner *o, t_handle text, t_atom_long length, t_symbol *name,
                                                        t_pathid) -> t_atom_long {
                            ++o->saves;
                            // The precision limits the read to the given length, so the text need
                            // not be terminated, and the buffer size cuts the copy at 63 bytes.
                            std::snprintf(o->saved, sizeof o->saved, "%.*s", int(length), *text);
                            o->savedName = name;
                            // A non-zero answer tells the editor that the owner has saved the
                            // text, so it writes no file.
                            return 1;
                        }),
                        "edsave", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](Owner *o, const char **text) -> void * {
                            *text = o->status;
                            return nullptr;
                        }),
                        "geterrorstatus", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Gives each test its own editors and frees them afterwards. A test with an owner frees the editor
// itself, before the owner, and must then empty made_, or TearDown would free the editor a second
// time.
class TextEditor : public ::testing::Test {
protected:
    // Runs before each test, so the class initialiser has to bear being called repeatedly in one
    // process.
    void SetUp() override { tessel::dataview::textEditorClassInit(); }
    void TearDown() override {
        for (t_object *e : made_) object_free(e);
    }
    // The owner may be null. An editor is recorded for TearDown only if it could be made.
    t_object *make(t_object *owner = nullptr) {
        auto *e = static_cast<t_object *>(object_new(S("nobox"), S("jed"), owner));
        if (e) made_.push_back(e);
        return e;
    }
    // Follows the object's pointer at each call, so a test that asks again after a save gets the
    // editor the object holds by then.
    static JedTextEditor &editorOf(t_object *e) { return *reinterpret_cast<TextEditorObject *>(e)->editor; }
    static JedFrameComponent &frameOf(t_object *e) { return *reinterpret_cast<TextEditorObject *>(e)->frame; }
    // The text arrives as an allocated block that the caller owns, hence the free after copying; a
    // null result reads as an empty string.
    static std::string text(t_object *e) {
        char *t = nullptr;
        object_method(e, S("gettext"), &t);
        std::string s = t ? t : "";
        if (t) sysmem_freeptr(t);
        return s;
    }
    // Commands as the menus send them.
    static void command(t_object *e, const char *name) {
        t_atom result;
        object_method_typed(e, S(name), 0, nullptr, &result);
    }
    // Names the character set; the Mac Roman test passes none and so sends the message itself.
    static void setText(t_object *e, const char *t) { object_method(e, S("settext"), t, S("utf-8")); }
    static std::string selection(t_object *e) {
        auto &code = editorOf(e).codeEditor();
        return code.getTextInRange(code.getHighlightedRegion()).toStdString();
    }
    // Goes straight to the key handler, so neither a window nor the keyboard focus is needed.
    static void press(t_object *e, const juce::KeyPress &key) { editorOf(e).codeEditor().keyPressed(key); }
    // Inserts at the caret, which is at the start after setText: typing "!" before "one" gives
    // "!one".
    static void type(t_object *e, const char *t) { editorOf(e).codeEditor().insertTextAtCaret(t); }
    static void caretToEnd(t_object *e) { editorOf(e).codeEditor().moveCaretToEnd(false); }
    static t_pathid folderId(const tessel::test::TempFolder &f) {
        t_pathid id = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(f.path().c_str(), &id, name);
        return id;
    }
    // Messages carry their arguments and result as pointers, so the path id and the error code
    // pass through intptr_t. Zero means saved.
    static t_atom_long saveto(t_object *e, const char *name, t_pathid path) {
        return t_atom_long(reinterpret_cast<intptr_t>(
            object_method(e, S("saveto"), S(name), reinterpret_cast<void *>(intptr_t(path)))));
    }
    std::vector<t_object *> made_;
};

// The preference file writes the editor's font back as it read it, also a
// typeface this system lacks (the default's is one), so a second run reads
// and writes the same file.
TEST_F(TextEditor, TheFontPreferenceKeepsATypefaceThisSystemLacks) {
    // The preference belongs to the whole process, so the old value is kept and put back at the
    // end for the tests that follow.
    t_symbol *before = preferences_getsym("jed_fontname");
    for (const char *name : {"A Typeface No System Has", "Lucida Grande"}) {
        ASSERT_EQ(preferences_setsym("jed_fontname", S(name)), KERNEL_ERR_NONE);
        EXPECT_STREQ(preferences_getsym("jed_fontname")->s_name, name);
    }
    preferences_setsym("jed_fontname", S(""));
    EXPECT_STREQ(preferences_getsym("jed_fontname")->s_name, "Lucida Grande") << "an empty name changes nothing";
    preferences_setsym("jed_fontname", before);
}

TEST_F(TextEditor, SyntaxFollowsTheFileNamesExtensionWithItsLetterCase) {
    const struct {
        // Only the last extension counts, as x.tar.js shows, and .cp is taken as .cpp.
        const char *name, *syntax;
    } cases[] = {{"a.cp", ".cpp"}, {"a.cpp", ".cpp"}, {"a.CPP", ""},       {"a.js", ".js"},  {"b.lua", ".lua"},
                 {"c.kytexpr", ".kytexpr"}, {"notes.txt", ""}, {"README", ""}, {"x.tar.js", ".js"}};
    for (const auto &c : cases) {
        // A new editor for each case, so a syntax set by one name cannot carry over to the next.
        t_object *e = make();
        object_method(e, S("filename"), c.name, reinterpret_cast<void *>(intptr_t(0)));
        EXPECT_EQ(object_attr_getsym(e, S("syntax")), S(c.syntax)) << c.name;
        EXPECT_EQ(object_attr_getsym(e, S("title")), S(c.name));
    }
}

TEST_F(TextEditor, SavingWritesUtf8WithCrLfLineEndsAndNamesTheWindow) {
    tessel::test::TempFolder dir("jed-save");
    t_object *e = make();
    // Mixes a line feed, a carriage return and the pair of both; the pair must come out as one
    // line end, not two. The last two bytes are one accented letter in UTF-8.
    setText(e, "one\ntwo\rthree\r\nvier \xC3\xA9");
    // Replacing the text does not mark it unsaved, but typing does, so this insertion is what sets
    // the flag.
    type(e, "!");
    EXPECT_EQ(object_attr_getlong(e, S("dirty")), 1);
    ASSERT_EQ(saveto(e, "notes.txt", folderId(dir)), 0);
    EXPECT_EQ(dir.read("notes.txt"), "!one\r\ntwo\r\nthree\r\nvier \xC3\xA9");
    EXPECT_EQ(object_attr_getlong(e, S("dirty")), 0);
    EXPECT_EQ(object_attr_getsym(e, S("title")), S("notes.txt"));
    EXPECT_EQ(std::string(object_attr_getsym(e, S("filepath"))->s_name), dir.file("notes.txt"));
    // Saving again replaces the file whole and leaves nothing beside it.
    setText(e, "short");
    ASSERT_EQ(saveto(e, "notes.txt", folderId(dir)), 0);
    EXPECT_EQ(dir.read("notes.txt"), "short");
    // The default-made iterator marks the end, so the distance is the number of entries in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // Saved through a link: the linked file takes the text, the link stays.
    dir.write("real.txt", "before");
    std::filesystem::create_symlink(dir.path() / "real.txt", dir.path() / "link.txt");
    // The editor still holds "short", which is what must reach real.txt.
    ASSERT_EQ(saveto(e, "link.txt", folderId(dir)), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(dir.read("real.txt"), "short");
}

TEST_F(TextEditor, AFailedSaveKeepsTheOldFileTheTitleAndTheUnsavedMark) {
    tessel::test::TempFolder dir("jed-fail");
    t_object *e = make();
    setText(e, "kept");
    ASSERT_EQ(saveto(e, "old.txt", folderId(dir)), 0);
    // Makes the text differ from the file on disk, so the mark and the old contents can both be
    // checked after the failure.
    type(e, "changed ");
    // A name taken by a folder cannot be replaced, whoever runs the test.
    std::filesystem::create_directory(dir.path() / "taken.txt");
    {
        // The inner block ends this capture before the second one starts further down.
        tessel::test::ConsoleCapture console;
        EXPECT_NE(saveto(e, "taken.txt", folderId(dir)), 0);
        EXPECT_TRUE(console.mentions("taken.txt: error")) << "the failure is told";
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "taken.txt"));
    EXPECT_EQ(object_attr_getsym(e, S("title")), S("old.txt"));
    EXPECT_EQ(object_attr_getlong(e, S("dirty")), 1);
    EXPECT_EQ(dir.read("old.txt"), "kept");
    // The two entries are old.txt and the folder taken.txt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no staging file left";
    // A folder that is gone: the file cannot be made.
    tessel::test::TempFolder gone("jed-gone");
    // The id is taken while the folder exists; the save then uses an id whose folder has gone.
    const t_pathid goneId = folderId(gone);
    std::filesystem::remove_all(gone.path());
    tessel::test::ConsoleCapture console;
    EXPECT_NE(saveto(e, "lost.txt", goneId), 0);
    EXPECT_TRUE(console.mentions("lost.txt: error")) << "creating file";
    EXPECT_EQ(object_attr_getsym(e, S("title")), S("old.txt"));
}

TEST_F(TextEditor, AnOwnerThatSavesTheTextGetsItAndNoFileIsWritten) {
    tessel::test::TempFolder dir("jed-owner");
    // No constructor runs, so the fields are set by hand before the editor can send the owner
    // anything.
    auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
    ASSERT_NE(owner, nullptr);
    owner->saves = 0;
    owner->status = nullptr;
    t_object *e = make(&owner->ob);
    // The editor is new and empty, so the whole text is what was typed.
    type(e, "text");
    ASSERT_EQ(saveto(e, "owned.txt", folderId(dir)), 0);
    EXPECT_EQ(owner->saves, 1);
    EXPECT_STREQ(owner->saved, "text") << "the owner is given the text and its length";
    EXPECT_EQ(owner->savedName, S("owned.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "owned.txt"));
    // The owner's answer counts as a successful save: the mark is cleared and the title changes
    // though no file exists.
    EXPECT_EQ(object_attr_getlong(e, S("dirty")), 0);
    EXPECT_EQ(object_attr_getsym(e, S("title")), S("owned.txt"));
    // The editor goes first because it was made with this owner; emptying made_ keeps TearDown
    // from freeing it again.
    object_free(e);
    made_.clear();
    object_free(owner);
}

TEST_F(TextEditor, SelectLineTakesLineOneForZeroAndOne) {
    t_object *e = make();
    setText(e, "first\nsecond\nthird");
    for (t_atom_long n : {0, 1}) {
        // The line number travels as a pointer-sized argument. Lines count from 1, and 0 is taken
        // as 1.
        object_method(e, S("selectline"), reinterpret_cast<void *>(intptr_t(n)));
        EXPECT_EQ(selection(e), "first") << n;
    }
    object_method(e, S("selectline"), reinterpret_cast<void *>(intptr_t(3)));
    EXPECT_EQ(selection(e), "third");
}

TEST_F(TextEditor, FindNextWrapsAndFindPreviousSkipsTheMatchItStandsOn) {
    t_object *e = make();
    // The matches span 0 to 4, 9 to 13 and 18 to 22, and the caret lands on the end of each, which
    // gives the 4, 13 and 22 below.
    setText(e, "Word one word two WORD");
    frameOf(e).findBar()->setText("word");
    auto caret = [&] { return editorOf(e).codeEditor().getCaretPos().getPosition(); };
    command(e, "findnext");
    EXPECT_EQ(caret(), 4);
    command(e, "findnext");
    EXPECT_EQ(caret(), 13);
    command(e, "findnext");
    EXPECT_EQ(caret(), 22) << "capitals found in lower case";
    command(e, "findnext");
    EXPECT_EQ(caret(), 4) << "wrapped to the first";
    // Moves on to the match ending at 13. From there, stepping back must pass over that match and
    // reach the one ending at 4.
    command(e, "findnext");
    command(e, "findprev");
    EXPECT_EQ(caret(), 4) << "the previous one, not the same";
    EXPECT_EQ(selection(e), "Word");
}

TEST_F(TextEditor, TextThatIsNotUtf8IsReadAsMacRoman) {
    t_object *e = make();
    // A lone 0x8E cannot occur in valid UTF-8, and in Mac Roman it is an e with an acute accent,
    // the letter C3 A9 encodes.
    object_method(e, S("settext"), "caf\x8e", nullptr);
    EXPECT_EQ(text(e), "caf\xC3\xA9");
    setText(e, "caf\xC3\xA9");
    EXPECT_EQ(text(e), "caf\xC3\xA9");
}

TEST_F(TextEditor, AnOpenedFileIsTitledWithItsNameAndReadInItsCharacterSet) {
    tessel::test::TempFolder dir("jed-open");
    const struct {
        // The first case keeps its CRLF on opening; line ends change on saving or normalising, not
        // on reading.
        const char *name, *bytes, *text;
    } cases[] = {{"plain.txt", "one\r\ntwo", "one\r\ntwo"}, {"roman.txt", "caf\x8e", "caf\xC3\xA9"},
                 {"code.js", "var a;", "var a;"}};
    for (const auto &c : cases) {
        dir.write(c.name, c.bytes);
        // Made anew for each file, so it holds just the editor that this call opened.
        tessel::test::OpenedTextEditors opened;
        ASSERT_EQ(tessel::dataview::jed_openfile(c.name, folderId(dir)), 0) << c.name;
        std::vector<t_object *> editors = opened.taken();
        ASSERT_EQ(editors.size(), 1u) << c.name;
        // Handed to the fixture, which frees it with the others.
        made_.push_back(editors[0]);
        EXPECT_EQ(object_attr_getsym(editors[0], S("title")), S(c.name));
        EXPECT_EQ(text(editors[0]), c.text);
        EXPECT_EQ(object_attr_getlong(editors[0], S("dirty")), 0);
    }
    // Relies on code.js being the last case, so that its editor is the last one in made_.
    EXPECT_TRUE(editorOf(made_.back()).codeEditor().hasTokeniser()) << "a .js file is coloured";
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(tessel::dataview::jed_openfile("missing.txt", folderId(dir)), -1);
    EXPECT_TRUE(console.mentions("missing.txt: can't open"));
}

TEST_F(TextEditor, ListwindowClearsTheFlagWithoutHiding) {
    t_object *e = make();
    // The flag reads 255 when set, not 1, so the comparison is with that number.
    EXPECT_EQ(object_attr_getlong(e, S("visible")), 255) << "shown when made";
    object_attr_setlong(e, S("listwindow"), 0);
    EXPECT_EQ(object_attr_getlong(e, S("visible")), 0);
    // Hiding an editor whose flag is already clear must leave it clear.
    object_method(e, S("invis"));
    EXPECT_EQ(object_attr_getlong(e, S("visible")), 0);
}

TEST_F(TextEditor, ReturnIndentsAfterBracesOnlyAtTheLineEndWithSyntax) {
    const struct {
        // With a syntax and the caret at the line end, Return repeats the line's indent and adds a
        // tab for each brace left open: one tab and two braces give three tabs. A closing brace
        // takes none away. With the caret at the start, or in a .txt file, only the line end is
        // inserted.
        const char *file, *line;
        bool atEnd;
        const char *expected;
    } cases[] = {
        {"a.js", "\tif (a) {", true, "\tif (a) {\r\n\t\t"},
        {"a.js", "\tf({{", true, "\tf({{\r\n\t\t\t"},
        {"a.js", "\tx = 1; }", true, "\tx = 1; }\r\n\t"},
        {"a.js", "\tif (a) {", false, "\r\n\tif (a) {"},
        {"a.txt", "\tif (a) {", true, "\tif (a) {\r\n"},
    };
    for (const auto &c : cases) {
        t_object *e = make();
        object_method(e, S("filename"), c.file, reinterpret_cast<void *>(intptr_t(0)));
        // Applies the syntax of the new file name before the text and the key arrive.
        tessel::dataview::jed_checksyntax(reinterpret_cast<TextEditorObject *>(e));
        setText(e, c.line);
        // Otherwise the caret stays at the start, where setText leaves it.
        if (c.atEnd) caretToEnd(e);
        press(e, juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_EQ(text(e), c.expected) << c.file << " " << c.line;
    }
}

TEST_F(TextEditor, DoubleClickWordsKeepNumbersAndIdentifiersWhole) {
    t_object *e = make();
    setText(e, "x = 12.5 + obj.method(my_var2)");
    auto &code = editorOf(e).codeEditor();
    const struct {
        // Offsets into the text above: 6 is the point in 12.5 and 5 the digit before it, 12 and 17
        // lie inside obj and method, 25 inside my_var2. A point joins digits but separates names.
        int clicked;
        const char *word;
    } cases[] = {{6, "12.5"}, {5, "12.5"}, {12, "obj"}, {17, "method"}, {25, "my_var2"}};
    for (const auto &c : cases) {
        // Both positions start at the click; findWordAt moves them apart to the ends of the word.
        juce::CodeDocument::Position start(code.getDocument(), c.clicked), end = start;
        code.findWordAt(start, end);
        EXPECT_EQ(code.getDocument().getTextBetween(start, end).toStdString(), c.word) << c.clicked;
    }
}

TEST_F(TextEditor, NormalisingMakesEveryLineEndALineFeed) {
    const struct {
        // A carriage return followed by a line feed is one line end, so "a\r\nb" gets a single
        // line feed; a lone carriage return is replaced too.
        const char *before, *after;
    } cases[] = {{"a\r\nb\rc", "a\nb\nc"}, {"a\r\nb", "a\nb"}, {"x", "x"}, {"\r", "\n"}};
    for (const auto &c : cases) {
        t_object *e = make();
        setText(e, c.before);
        object_method(e, S("normalize"));
        EXPECT_EQ(text(e), c.after);
    }
}

TEST_F(TextEditor, UndoingBackToTheSavePointClearsTheUnsavedMark) {
    t_object *e = make();
    // Setting the text also sets the save point that the undo below returns to.
    setText(e, "text");
    EXPECT_EQ(object_attr_getlong(e, S("dirty")), 0);
    type(e, "more ");
    EXPECT_EQ(object_attr_getlong(e, S("dirty")), 1);
    // Takes back the typed insertion, so the text is again the one at the save point.
    editorOf(e).document().undo();
    EXPECT_EQ(object_attr_getlong(e, S("dirty")), 0);
}

TEST_F(TextEditor, TheFindBarPushesTheEditorDownAndTheStatusLineStaysAtTheBottom) {
    t_object *e = make();
    JedFrameComponent &frame = frameOf(e);
    frame.setSize(400, 300);
    // The status line takes 20 of the 300 pixels, which leaves 280.
    EXPECT_EQ(editorOf(e).annotations().getBounds(), juce::Rectangle<int>(0, 0, 400, 280));
    command(e, "find");
    // The find bar takes 26 from the top, so the editor starts at 26 and keeps 280 - 26 = 254.
    EXPECT_EQ(editorOf(e).annotations().getBounds(), juce::Rectangle<int>(0, 26, 400, 254));
    EXPECT_EQ(frame.statusLine()->getBounds(), juce::Rectangle<int>(0, 280, 400, 20));
    object_method(e, S("finddoneclicked"));
    EXPECT_EQ(editorOf(e).annotations().getY(), 0);
}

TEST_F(TextEditor, AnnotationsFollowTheLinesInViewAndTheGutterWidensPastTenThousand) {
    t_object *e = make();
    juce::String lines;
    // Enough lines for the numbers in view to go from four digits to five.
    for (int i = 1; i <= 10050; ++i) lines << "line " << i << "\n";
    setText(e, lines.toRawUTF8());
    auto &stack = editorOf(e).annotations();
    stack.setSize(400, 200);
    auto &code = editorOf(e).codeEditor();
    // The error is sent as a dictionary with a line number and a message.
    t_dictionary *error = dictionary_new();
    dictionary_appendlong(error, S("line"), 3);
    dictionary_appendstring(error, S("msg"), "bad");
    t_atom arg;
    atom_setobj(&arg, error);
    object_method_typed(e, S("seterror"), 1, &arg, nullptr);
    // Freed before the checks, so the annotation has to live on without the dictionary.
    object_free(error);
    ASSERT_EQ(stack.annotationCount(), 1);
    EXPECT_TRUE(stack.annotation(0).badge().isVisible());
    // Four digits and 8 pixels of margin, rounded to a whole pixel as the gutter does it.
    EXPECT_EQ(stack.gutter().getWidthNeeded(), int(std::lround(4 * code.getCharWidth() + 8)));
    code.scrollToLine(9995);
    EXPECT_FALSE(stack.annotation(0).badge().isVisible()) << "scrolled out of view";
    // Has the gutter work out its width for the new position before the digit count is read; the
    // result itself is not needed.
    stack.gutter().getWidthNeeded();
    EXPECT_EQ(stack.gutter().digits(), 5);
    code.scrollToLine(0);
    EXPECT_TRUE(stack.annotation(0).strip().isVisible()) << "back in view";
    // The text has about 10,050 lines, so this annotation has no line to stand at: it is kept, but
    // its badge stays hidden.
    stack.addAnnotation("past the end", 20000, -1);
    EXPECT_FALSE(stack.annotation(1).badge().isVisible());
    object_method(e, S("clearerrors"));
    EXPECT_EQ(stack.annotationCount(), 0);
}

TEST_F(TextEditor, TheErrorStatusLinksToTheLineItNamesInAnyLetterCase) {
    const struct {
        // The number may follow "line" after a space or a colon; with no number after the word the
        // result is -1.
        const char *status;
        int line;
    } cases[] = {{"Error at line 7, unexpected", 7}, {"line:12 bad", 12}, {"LINE 3", 3}, {"no number here", -1},
                 {"line x", -1}};
    for (const auto &c : cases) EXPECT_EQ(tessel::dataview::jedErrorLinkLine(c.status), c.line) << c.status;

    auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
    ASSERT_NE(owner, nullptr);
    owner->saves = 0;
    owner->status = "Error at line 3: bad";
    t_object *e = make(&owner->ob);
    setText(e, "a\nb\nthird line\nd");
    auto *status = frameOf(e).statusLine();
    // The link lies at the right for a short message: in a width of 600, x = 590 is on it and x =
    // 10 is not.
    status->setSize(600, 20);
    EXPECT_TRUE(status->isOverErrorLink(590));
    EXPECT_FALSE(status->isOverErrorLink(10));
    status->followErrorLink();
    EXPECT_EQ(selection(e), "third line");
    object_free(e);
    made_.clear();
    object_free(owner);
}

TEST_F(TextEditor, ARebuildForANewSyntaxKeepsTheTextAndTheErrors) {
    tessel::test::TempFolder dir("jed-rebuild");
    t_object *e = make();
    setText(e, "var a = 1;");
    // Nothing has named a file yet, so there is no syntax to colour by.
    EXPECT_FALSE(editorOf(e).codeEditor().hasTokeniser());
    // Saving under a .js name changes the syntax, which brings in a tokeniser; the text must come
    // through that change and still count as saved.
    ASSERT_EQ(saveto(e, "code.js", folderId(dir)), 0);
    EXPECT_TRUE(editorOf(e).codeEditor().hasTokeniser());
    EXPECT_EQ(text(e), "var a = 1;");
    EXPECT_EQ(object_attr_getlong(e, S("dirty")), 0);
}

} // namespace

namespace {

// An owner of a bare code editor that counts what the editor's keys send
// it; the run listener counts Ctrl+Return.
struct KeyOwner {
    // First member, so that a pointer to the owner is also a pointer to its object.
    t_object ob;
    int pastes, findDones;
    void *pastedEditor;
};
t_class *keyOwnerClass() {
    static t_class *c = [] {
        t_class *k = class_new("jedtestkeyowner", reinterpret_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, int32_t(sizeof(KeyOwner)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](KeyOwner *o, t_symbol *, t_atom_long ac, t_atom *av) -> void * {
                            ++o->pastes;
                            // Kept only when the message carries exactly one atom and that atom is
                            // an object; anything else is recorded as null.
                            o->pastedEditor = ac == 1 && atom_gettype(av) == ATOMTYPE_OBJ ? atom_getobj(av) : nullptr;
                            return nullptr;
                        }),
                        "paste", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](KeyOwner *o) -> void * {
                            ++o->findDones;
                            return nullptr;
                        }),
                        "finddoneclicked", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Several listeners share one vector, which must outlive them; each adds its id when run, so the
// vector shows who was called and in what order.
struct RunCounter : tessel::dataview::JedCodeEditorComponent::JedListener {
    std::vector<int> *order;
    int id;
    RunCounter(std::vector<int> *o, int i) : order(o), id(i) {}
    void runRequested() override { order->push_back(id); }
};

const juce::KeyPress kCtrlV('v', juce::ModifierKeys::ctrlModifier, 0);

} // namespace

TEST(JedCodeEditorKeys, PasteGoesToTheOwnerEvenReadOnlyEscapeEndsTheFindAndCtrlReturnRunsLastListenerFirst) {
    auto *owner = static_cast<KeyOwner *>(object_alloc(keyOwnerClass()));
    ASSERT_NE(owner, nullptr);
    {
        // Made without the editor object around it. The block destroys it before the owner is
        // freed.
        JedTextEditor editor(&owner->ob);
        auto &code = editor.codeEditor();
        editor.setText("kept", true);
        const struct {
            juce::KeyPress key;
            bool readOnly;
        } pastes[] = {{kCtrlV, false},
                      {juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0), false},
                      {kCtrlV, true}};
        // Counts along with the loop, so each key must send exactly one paste.
        int expected = 0;
        for (const auto &p : pastes) {
            // The last case is read-only: the paste still goes to the owner, which decides what to
            // do with it.
            code.setReadOnly(p.readOnly);
            EXPECT_TRUE(code.keyPressed(p.key));
            EXPECT_EQ(owner->pastes, ++expected) << p.key.getTextDescription();
            // The cast to Component comes first, because a base class may lie at another address
            // than the whole editor, and a void pointer compares addresses only.
            EXPECT_EQ(owner->pastedEditor, static_cast<void *>(static_cast<juce::Component *>(&code)));
        }
        EXPECT_EQ(editor.getText(), "kept") << "the keys themselves insert nothing";

        code.setReadOnly(false);
        code.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_EQ(owner->findDones, 1);

        std::vector<int> order;
        RunCounter first(&order, 1), second(&order, 2);
        code.addJedListener(&first);
        code.addJedListener(&second);
        code.addJedListener(&first); // already there: once only
        // The key must be consumed, and the text is checked afterwards because a plain Return
        // would add a line.
        EXPECT_TRUE(code.keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
        // The last listener added runs first, and the one added twice appears once.
        EXPECT_EQ(order, (std::vector<int>{2, 1}));
        EXPECT_EQ(editor.getText(), "kept") << "Ctrl+Return inserts no line";
        // The listeners are declared after the editor and so destroyed before it; removing them
        // leaves it no pointers to dead objects.
        code.removeJedListener(&first);
        code.removeJedListener(&second);
    }
    object_free(owner);

    // No owner: the key is told about and consumed.
    JedTextEditor orphan(nullptr);
    tessel::test::ConsoleCapture console;
    EXPECT_TRUE(orphan.codeEditor().keyPressed(kCtrlV));
    EXPECT_TRUE(console.mentions("method paste called on invalid object"));
}

// Through the window's own doors: Escape in the code editor hides the find
// bar "find" showed, and the editor takes the top again.
TEST_F(TextEditor, EscapeInTheEditorHidesTheFindBar) {
    t_object *e = make();
    // Gives the frame a real layout, so that the editor's top edge can be checked at the end.
    frameOf(e).setSize(400, 300);
    command(e, "find");
    ASSERT_TRUE(frameOf(e).findBar()->isVisible());
    press(e, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(frameOf(e).findBar()->isVisible());
    EXPECT_EQ(editorOf(e).annotations().getY(), 0);
}

// The status line follows the pointer over the code and the caret a click
// leaves; a long error takes the whole line and is a link all along it.
TEST_F(TextEditor, TheStatusLineTellsThePointersLineUntilItLeavesAndTheCaretsAfterAClick) {
    auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
    ASSERT_NE(owner, nullptr);
    // Starts with no error, so the status line shows only line numbers.
    owner->status = nullptr;
    t_object *e = make(&owner->ob);
    frameOf(e).setSize(400, 300);
    setText(e, "one\ntwo\nthree\nfour");
    auto &code = editorOf(e).codeEditor();
    auto *status = frameOf(e).statusLine();
    const float lineHeight = float(code.getLineHeight());
    EXPECT_EQ(status->lineText(), "Insertion Point Line: 1");
    // One and a half line heights down is the middle of the second line.
    status->mouseMove(tessel::test::mouseEventAt(code, {20.0f, lineHeight * 1.5f}));
    EXPECT_EQ(status->lineText(), "Cursor Line: 2   Insertion Point Line: 1");
    // Position counts from zero, so this is the third line. The mouse release that follows is what
    // makes the status line take up the caret's new place.
    code.moveCaretTo(juce::CodeDocument::Position(code.getDocument(), 2, 1), false);
    status->mouseUp(tessel::test::mouseEventAt(code, {20.0f, lineHeight * 2.5f}));
    // caretLine counts from zero while the text shown counts from one, hence 2 here and 3 below.
    EXPECT_EQ(status->caretLine(), 2);
    status->mouseExit(tessel::test::mouseEventAt(code, {-5.0f, -5.0f}));
    EXPECT_EQ(status->lineText(), "Insertion Point Line: 3") << "the pointer's part goes, the caret's stays";

    // Changed while the editor is open; the status line must pick up the new message when next
    // asked.
    owner->status = "Error at line 4: this message runs on far longer than half of the status line's width";
    EXPECT_TRUE(status->isOverErrorLink(10)) << "the whole width";
    // This event comes from the status line itself, not from the code editor, so it concerns the
    // link and not the pointer's line.
    status->mouseMove(tessel::test::mouseEventAt(*status, {10.0f, 10.0f}));
    EXPECT_TRUE(status->linkHovered());
    status->mouseUp(tessel::test::mouseEventAt(*status, {10.0f, 10.0f}));
    EXPECT_EQ(selection(e), "four");
    status->mouseExit(tessel::test::mouseEventAt(*status, {10.0f, -5.0f}));
    EXPECT_FALSE(status->linkHovered());
    object_free(e);
    made_.clear();
    object_free(owner);
}

TEST_F(TextEditor, ClickingTheBadgeClosesAndOpensItsMessage) {
    t_object *e = make();
    setText(e, "a\nb");
    auto &stack = editorOf(e).annotations();
    stack.setSize(400, 200);
    auto &a = stack.addAnnotation("bad", 1, -1);
    // An annotation starts open, so the first click closes it and the second opens it again.
    ASSERT_TRUE(a.badge().isOpen());
    a.badge().mouseUp(tessel::test::mouseEventAt(a.badge(), {2.0f, 2.0f}));
    EXPECT_FALSE(a.badge().isOpen());
    a.badge().mouseUp(tessel::test::mouseEventAt(a.badge(), {2.0f, 2.0f}));
    EXPECT_TRUE(a.badge().isOpen());
}

namespace {

// An owner that answers "selectall" with the atom it is given to answer.
struct CommandOwner {
    t_object ob;
    // Copied out as the reply, so one class serves every kind of answer the test tries.
    t_atom answer;
    int asked;
};
// Registered once, on the first call, like the other owner classes.
t_class *commandOwnerClass() {
    static t_class *c = [] {
        t_class *k = class_new("jedtestcommandowner", reinterpret_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, int32_t(sizeof(CommandOwner)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](CommandOwner *o, t_symbol *, int64_t, t_atom *, t_atom *rv) -> t_max_err {
                            ++o->asked;
                            // The reply goes through rv, which may be null; the returned error
                            // code only says that the method ran.
                            if (rv) *rv = o->answer;
                            return KERNEL_ERR_NONE;
                        }),
                        "selectall", ATOMTYPE_GIMMEBACK, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

// A command goes to the owner first: a non-zero answer takes it over, a
// zero one (a float truncated, a symbol that is no number) lets the
// editor's own run.
TEST_F(TextEditor, AnOwnerTakesOverACommandOnlyWithANonZeroAnswer) {
    t_atom one, fraction, word, numeral;
    atom_setlong(&one, 1);
    atom_setfloat(&fraction, 0.75);
    atom_setsym(&word, S("soon"));
    atom_setsym(&numeral, S("2"));
    const struct {
        t_atom answer;
        bool editorRuns;
        // 0.75 truncates to 0 and the word is no number, so in both cases the editor selects the
        // text; the symbol "2" is read as the number 2 and takes the command over like the integer
        // 1.
        const char *posted;
    } cases[] = {{one, false, nullptr}, {fraction, true, nullptr}, {word, true, "soon: bad number"}, {numeral, false, nullptr}};
    for (const auto &c : cases) {
        auto *owner = static_cast<CommandOwner *>(object_alloc(commandOwnerClass()));
        ASSERT_NE(owner, nullptr);
        owner->answer = c.answer;
        t_object *e = make(&owner->ob);
        setText(e, "all of it");
        // Starts before the command, so a complaint about the answer is caught.
        tessel::test::ConsoleCapture console;
        command(e, "selectall");
        // The owner is asked exactly once, whether or not the editor then runs the command itself.
        EXPECT_EQ(owner->asked, 1);
        EXPECT_EQ(selection(e), c.editorRuns ? "all of it" : "") << atom_gettype(&c.answer);
        if (c.posted) {
            EXPECT_TRUE(console.mentions(c.posted));
        }
        // Each round frees its editor before its owner and empties made_, so the next round starts
        // clean.
        object_free(e);
        made_.clear();
        object_free(owner);
    }
}
