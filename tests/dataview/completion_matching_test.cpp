// The completion popup's logic with a provider of the test's own and the
// window side recorded: the query types of the two name sections, the
// inline completion written into the editor, the attribute filter and the
// attribute text written back, and the argument records loaded once per
// object name.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dataview/completion/completion_matching.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace completion_matching_test {

using tessel::dataview::CompletionMatching;

// The provider: names of a fixed list beginning with the word (type 0) or
// holding it elsewhere (types 1 and 2); the mode from blanks and "@"; the
// name replacing the first word; two attributes for every name.
struct Provider {
    t_object ob;
};
t_class *providerClass = nullptr;
// Each query's word and type in the order asked. This and the counter below are globals because
// the provider's methods are plain functions; SetUp resets both for each test.
std::vector<std::pair<std::string, t_atom_long>> queries;
int attributeQueries = 0;
// The order is the provider's own and shows in its answers. "Pack" and "pack" differ only in case,
// which the matching below tells apart.
const char *const kNames[] = {"prepend", "print", "sprintf", "Pack", "pack"};

// Skips leading blanks and reports the mode: 0 while the first word is not finished or the caret
// stands before its blank, then 1, or 2 once an "@" follows the blank. "print 1" gives 1 and
// "print @sp" gives 2.
t_atom_long providerTokenmode(Provider *, const char *text, t_atom_long caret, const char **out) {
    const char *p = text;
    while (*p == ' ') ++p;
    *out = p;
    const char *blank = std::strchr(p, ' ');
    if (!blank || blank - text > caret) return 0;
    return std::strchr(blank, '@') ? 2 : 1;
}

// Answers with two parallel arrays from sysmem_newptr, which are the caller's once returned. The
// extra slot keeps the allocation from being empty when nothing matches.
void *providerQuery(Provider *, const char *word, t_atom_long type, t_atom_long *count, t_symbol ***names,
                    t_symbol ***kinds, void **history) {
    // Noted before the search, so a query that finds nothing is counted as well.
    queries.emplace_back(word, type);
    std::vector<t_symbol *> found;
    for (const char *n : kNames) {
        const bool begins = std::strncmp(n, word, std::strlen(word)) == 0;
        // The two kinds of answer never overlap: for "pri", type 0 gives "print", and the other
        // types give "sprintf", which holds the word but does not begin with it.
        if (type == 0 ? begins : !begins && std::strstr(n, word)) found.push_back(gensym(n));
    }
    *history = nullptr;
    *count = t_atom_long(found.size());
    *names = static_cast<t_symbol **>(static_cast<void *>(sysmem_newptr(sizeof(t_symbol *) * (found.size() + 1))));
    *kinds = static_cast<t_symbol **>(static_cast<void *>(sysmem_newptr(sizeof(t_symbol *) * (found.size() + 1))));
    for (size_t i = 0; i < found.size(); ++i) {
        (*names)[i] = found[i];
        (*kinds)[i] = gensym("object");
    }
    return nullptr;
}

// Keeps everything from the first blank on and puts the name before it: "print" over "pri 1" gives
// "print 1". Start and end both come back as the name's length, 5, an empty selection right behind
// the name.
void *providerReplace(Provider *, const char *name, const char *text, t_atom_long, char **out, t_atom_long *start,
                      t_atom_long *end) {
    std::string t = text, result = name;
    if (size_t blank = t.find(' '); blank != std::string::npos) result += t.substr(blank);
    *out = sysmem_newptr(long(result.size() + 1));
    // The extra byte copies the closing zero, since the result is read as a C string.
    std::memcpy(*out, result.c_str(), result.size() + 1);
    *start = *end = t_atom_long(std::strlen(name));
    return nullptr;
}

void *providerAttributes(Provider *, t_symbol *, t_atom_long *count, t_autocompletion_attribute **out) {
    // Lets a test see whether records already loaded are asked for again.
    ++attributeQueries;
    *count = 2;
    *out = static_cast<t_autocompletion_attribute *>(
        static_cast<void *>(sysmem_newptrclear(sizeof(t_autocompletion_attribute) * 2)));
    (*out)[0] = {gensym("speed"), "float", "How fast", nullptr, 0, 1};
    (*out)[1] = {gensym("size"), "long", nullptr, "TEXT_HERE", 0, 2};
    return nullptr;
}

// No records and a null array: the test provider describes no arguments for any name.
void *providerArguments(Provider *, t_symbol *, t_atom_long *count, t_autocompletion_argument **out) {
    *count = 0;
    *out = nullptr;
    return nullptr;
}

// The class is made on the first call and reused by later tests. The methods are registered as
// ATOMTYPE_CANT because they take raw pointers.
t_object *newProvider() {
    if (!providerClass) {
        providerClass = class_new("ctest_provider", nullptr, nullptr, sizeof(Provider), nullptr, 0);
        class_addmethod(providerClass, reinterpret_cast<method>(providerTokenmode), "tokenmode", ATOMTYPE_CANT, 0);
        class_addmethod(providerClass, reinterpret_cast<method>(providerQuery), "autocompletion_query",
                        ATOMTYPE_CANT, 0);
        class_addmethod(providerClass, reinterpret_cast<method>(providerReplace), "replacenametext", ATOMTYPE_CANT,
                        0);
        class_addmethod(providerClass, reinterpret_cast<method>(providerAttributes), "getattributeinfo",
                        ATOMTYPE_CANT, 0);
        class_addmethod(providerClass, reinterpret_cast<method>(providerArguments), "getargumentinfo",
                        ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), providerClass);
    }
    return static_cast<t_object *>(object_alloc(providerClass));
}

// The window side, recorded: a list exists while shown.
struct Recorded : CompletionMatching {
    using CompletionMatching::CompletionMatching;
    bool shown = false;
    // Starts at -2 so that a row never touched differs from -1, which deselectAllRows records.
    int selectedRow = -2;
    std::string description;
    void close() override { shown = false; }
    // The text is stored only when the list is shown; a call that closes leaves the stored text
    // alone.
    void showOrClose(const juce::String &text, bool show) override {
        shown = show;
        if (show) setStoredText(text);
    }
    bool hasList() const override { return shown; }
    void selectListRow(int, int row) override { selectedRow = row; }
    void deselectAllRows() override { selectedRow = -1; }
    void showDescriptionPane(bool) override {}
    void setDescription(const juce::String &text) override { description = text.toStdString(); }
    void openArgumentItems(bool) override {}
};

struct CompletionMatchingTest : ::testing::Test {
    // Declared before m, because members are initialized in order and m is built from both the
    // editor and the provider.
    t_object *provider = newProvider();
    juce::TextEditor editor;
    Recorded m{editor, provider};

    void SetUp() override {
        queries.clear();
        attributeQueries = 0;
    }
    void TearDown() override { object_free(provider); }
    // The text as typed: the editor holds it with the caret at its end.
    void typed(const char *text, bool allowInline = true) {
        // The false keeps the editor from sending its own change message, so the direct call to
        // textChanged is the only one the logic gets.
        editor.setText(text, false);
        editor.moveCaretToEnd();
        m.textChanged(allowInline);
    }
    // An empty string stands for an empty section, so a comparison fails cleanly without reading a
    // name that isn't there.
    std::string row0(int section) const {
        const auto &s = m.section(section);
        return s.count > 0 ? s.names[0]->s_name : "";
    }
};

// Words of one or two letters ask for type 1 and words of three or more for type 2; the first
// section asks for type 0 at any length.
TEST_F(CompletionMatchingTest, TheSecondSectionAsksByTypeForShortAndLongWords) {
    struct Case {
        const char *text;
        t_atom_long secondType;
    } cases[] = {{"p", 1}, {"pr", 1}, {"pri", 2}, {"prin", 2}};
    for (const Case &c : cases) {
        queries.clear();
        // Inline completion is off, so the editor's text stays the word that was typed.
        typed(c.text, false);
        ASSERT_EQ(queries.size(), 2u) << c.text;
        EXPECT_EQ(queries[0], std::make_pair(std::string(c.text), t_atom_long(0))) << c.text;
        EXPECT_EQ(queries[1].second, c.secondType) << c.text;
    }
}

TEST_F(CompletionMatchingTest, TypingCompletesInlineWithTheFirstNameHighlighted) {
    typed("pri");
    EXPECT_TRUE(m.shown);
    EXPECT_EQ(row0(0), "print");
    EXPECT_EQ(editor.getText(), "print");
    // The selection covers what was added: "pri" is 3 characters and "print" is 5, so 3 to 5 is
    // highlighted and the next key typed replaces it.
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(3, 5));
    EXPECT_TRUE(m.inlineActive);
    EXPECT_TRUE(m.ownChange) << "the popup's own change is ignored once";
    EXPECT_EQ(m.selectedRow, 0);
    // Without inline completion the typed text stays as it is.
    typed("pre", false);
    EXPECT_EQ(editor.getText(), "pre");
    EXPECT_EQ(row0(0), "prepend");
}

TEST_F(CompletionMatchingTest, ANameEqualButForCaseIsFirst) {
    // The provider compares with strncmp, so "PACK" begins neither "Pack" nor "pack".
    typed("PACK", false);
    EXPECT_EQ(m.section(0).count, 0) << "the provider compares case";
    typed("pack", false);
    EXPECT_EQ(row0(0), "pack");
    typed("Pack", false);
    EXPECT_EQ(row0(0), "Pack");
}

TEST_F(CompletionMatchingTest, NoMatchesClose) {
    typed("pri");
    // The list has to be open first, or the check after "zzz" would not show a close.
    ASSERT_TRUE(m.shown);
    typed("zzz");
    EXPECT_FALSE(m.shown);
    typed("");
    EXPECT_FALSE(m.shown);
}

TEST_F(CompletionMatchingTest, AttributesAreFilteredByTheWordAfterTheLastAt) {
    typed("print @sp");
    EXPECT_EQ(m.mode(), CompletionMatching::kAttributes);
    EXPECT_TRUE(m.shown);
    EXPECT_EQ(m.attributeCount(), 2);
    // The filter is "sp", which "speed" begins with and "size" does not, so one of the two loaded
    // records is left.
    EXPECT_EQ(m.matchingAttributeCount(), 1);
    ASSERT_NE(m.matchingAttribute(0), nullptr);
    EXPECT_EQ(m.matchingAttribute(0)->name, gensym("speed"));
    typed("print @size 2 @");
    EXPECT_EQ(m.matchingAttributeCount(), 2) << "an empty filter lists every attribute";
    // Both texts have "print" as their first word, so the second one is served from the records
    // already held.
    EXPECT_EQ(attributeQueries, 1) << "the records of one name are asked for once";
    // With the empty filter row 0 is "speed". Its name goes in behind the last "@", while the
    // earlier "@size 2" stays as it was.
    m.attributeRowChosen(0);
    EXPECT_EQ(editor.getText(), "print @size 2 @speed");
    EXPECT_EQ(m.description, "How fast");
}

TEST_F(CompletionMatchingTest, AnAttributeChosenInATextWithoutAtIsAppended) {
    typed("print 1");
    EXPECT_EQ(m.mode(), CompletionMatching::kArguments);
    // The text is added as given, with no blank put in front of it.
    m.insertAttributeText("@speed");
    EXPECT_EQ(editor.getText(), "print 1@speed");
    EXPECT_EQ(editor.getCaretPosition(), editor.getText().length());
    // Inside a text with "@", the word after the last one is replaced and
    // the rest kept.
    editor.setText("print @sp 3", false);
    m.insertAttributeText("@speed");
    EXPECT_EQ(editor.getText(), "print @speed 3");
    // "print " is 6 characters and "@speed" another 6, so the caret lands at 12, behind the new
    // word and before the " 3" that was kept.
    EXPECT_EQ(editor.getCaretPosition(), 12);
}

} // namespace completion_matching_test
