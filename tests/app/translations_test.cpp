#include <gtest/gtest.h>

#include <string>

#include "app/translations.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::app;
using tessel::test::TempFolder;

namespace {

TEST(Translations, TextTablesGivePairs) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char *text;
        bool csv;
        Pairs pairs;
    } cases[] = {
        {"Open,Öffnen\nSave,Speichern\n", true, {{"Open", "Öffnen"}, {"Save", "Speichern"}}},
        {"\"Show, all\",\"Alle \"\"zeigen\"\"\"\r\n", true, {{"Show, all", "Alle \"zeigen\""}}},
        {"Key,middle,Last\n", true, {{"Key", "Last"}}}, // three fields: first and last
        {"lonely\n", true, {}},
        {"\"Open\" = \"Ouvrir\";\n\"Say \\\"hi\\\"\" = \"Dis\";", false, {{"Open", "Ouvrir"}, {"Say \"hi\"", "Dis"}}},
        {"\"odd\"", false, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(translationPairs(c.text, c.csv), c.pairs) << c.text;
}

TEST(Translations, LookupsAnswerTheEnglishTextUntilATranslationIsActive) {
    translationClear();
    const char *text = "Unheard Of";
    EXPECT_EQ(str_tr(text), text); // the same pointer
    EXPECT_EQ(symbol_tr(gensym("Open")), gensym("Open"));
    EXPECT_EQ(symbol_tr(nullptr), nullptr);
    EXPECT_STREQ(mayquote("word"), "word");
    EXPECT_STREQ(mayquote("Show Scroll Bars"), "\"Show Scroll Bars\"");
    EXPECT_STREQ(mayquote("\"already quoted\""), "\"already quoted\"");
    EXPECT_EQ(translationCode("Deutsch (de)"), "de");
    EXPECT_EQ(translationCode("ja"), "ja");
}

TEST(Translations, TheSavedChoiceActivatesItsFolderByCode) {
    translationClear();
    TempFolder root("translations_test");
    std::filesystem::create_directories(root.path() / "de");
    std::filesystem::create_directories(root.path() / "ja");
    root.write("de/menus.csv", "Open,Öffnen\n");
    root.write("de/more.txt", "\"Save\" \"Sichern\"");
    root.write("settings.json", R"json({"current_translation": "Whatever Name (de)"})json");
    translationInit(root.path().string(), (root.path() / "settings.json").string());
    EXPECT_TRUE(translationActive());
    EXPECT_EQ(translationCurrentName(), "Whatever Name (de)");
    EXPECT_STREQ(str_tr("Open"), "Öffnen");
    EXPECT_STREQ(str_tr("Save"), "Sichern");
    EXPECT_STREQ(str_tr("Quit"), "Quit");
    EXPECT_EQ(gensym_tr("Open"), gensym("Öffnen"));
    char buffer[64];
    EXPECT_EQ(sprintf_tr(buffer, "%s", "x"), 1);
    translationClear();
}

TEST(Translations, ChoosingWritesTheNameForTheNextStart) {
    translationClear();
    TempFolder root("translation_choice_test");
    std::filesystem::create_directories(root.path() / "fr");
    std::string settings = (root.path() / "translation2.tesselpref").string();
    ASSERT_EQ(translationChoose("Français (fr)", root.path().string(), settings), 0);
    EXPECT_NE(root.read("translation2.tesselpref").find("Fran"), std::string::npos);
    EXPECT_FALSE(translationActive()); // the table stays until the next start
    ASSERT_EQ(translationChoose("", root.path().string(), settings), 0);
    EXPECT_NE(root.read("translation2.tesselpref").find("English (en)"), std::string::npos);
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(translationChoose("Klingon (tl)", root.path().string(), settings), -1);
    EXPECT_TRUE(console.mentions("Klingon (tl): no such translation"));
    translationClear();
}

} // namespace
