/*
 * Drives the translation module from parsing table text up to choosing a language. Parser tests go
 * through entryAfter, which feeds one text into an empty table and looks up one key. The others
 * build a temporary root with one folder per language code, often with a settings file naming the
 * choice, and hand both paths to translationInit, after which lookups, formats, preferences and
 * folders are checked. The table and the active translation are shared by the whole process, so
 * translationClear stands before and after the tests that load anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/translations.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/app/translation.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/attribute_access.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::app;
using tessel::test::TempFolder;

namespace {

// The table's entry for a key after a text was read into an empty table,
// or "(none)".
std::string entryAfter(const char *text, bool csv, const char *key) {
    // Starting empty means that a hit can only come from this text; the second clear keeps its
    // entries away from later tests.
    translationClear();
    if (csv) translation_parse_csv(text);
    else translation_parse_text(text);
    // symbol_tr gives back its own argument when there is no entry, and gensym returns one symbol
    // per text, so comparing pointers is enough. A key translated to itself would read as "(none)"
    // too.
    t_symbol *k = gensym(key), *v = symbol_tr(k);
    std::string out = v == k ? "(none)" : v->s_name;
    translationClear();
    return out;
}

// The quoted-pairs rows change both key and value around a percent sign. In "100% sure" the sign
// follows a 0, so a blank goes before it, and the blank after it goes away: "100 %sure". In
// "sicher zu 100 %  " the sign already follows a blank, so only the two trailing blanks are
// dropped. A key must be looked up in its changed form. In CSV rows a doubled quote inside a
// quoted field stands for one quote.
TEST(Translations, TextTablesGivePairs) {
    struct Case {
        const char *text;
        bool csv;
        const char *key, *value;
    } const cases[] = {
        {"Open,Öffnen\nSave,Speichern\n", true, "Save", "Speichern"},
        {"Open,Öffnen\nSave,Speichern\n", true, "Open", "Öffnen"},
        {"\"Show, all\",\"Alle \"\"zeigen\"\"\"\n", true, "Show, all", "Alle \"zeigen\""},
        {"Key,middle,Last\n", true, "Key", "Last"}, // three fields: the first to the third
        {"lonely\n", true, "lonely", ""},            // one field: to the empty text
        {"Say \\\"hi\\\",Dis\n", true, "Say \"hi\"", "Dis"}, // an escaped quote stays
        {",orphan\n", true, "", "(none)"},           // no key, no entry
        {"\"Open\" = \"Ouvrir\";\n\"Say \\\"hi\\\"\" = \"Dis\";", false, "Open", "Ouvrir"},
        {"\"Open\" = \"Ouvrir\";\n\"Say \\\"hi\\\"\" = \"Dis\";", false, "Say \"hi\"", "Dis"},
        {"\"odd\"", false, "odd", "(none)"},
        // A percent sign not after a blank gains one; blanks after it go.
        {"\"%ld items\" \"%  ld Elemente\"", false, " %ld items", " %ld Elemente"},
        {"\"100% sure\" \"sicher zu 100 %  \"", false, "100 %sure", "sicher zu 100 %"},
        {"\"a\" \"b\"\n\"c\" \"lost", false, "a", "b"}, // the last value left open loses its pair only
        {"\"a\" \"b\"\n\"c\" \"lost", false, "c", "(none)"},
    };
    // The text and the key are printed with a failure because several rows share a text; EXPECT
    // lets the remaining rows run.
    for (const Case &c : cases) EXPECT_EQ(entryAfter(c.text, c.csv, c.key), c.value) << c.text << " / " << c.key;
}

// The last line of a table without a line feed after it is read whole.
TEST(Translations, TheLastCsvLineWithoutALineFeedKeepsItsLastCharacter) {
    // "Save" sits on the unended line, so a reader that drops the last character would give
    // "Speicher".
    EXPECT_EQ(entryAfter("Open,Öffnen\nSave,Speichern", true, "Save"), "Speichern");
    // Here the unended line is also a single field. The answer is the empty text and not "(none)",
    // because an entry exists.
    EXPECT_EQ(entryAfter("Quit", true, "Quit"), "");
}

// A string past the limit is cut and not refused: of 5000 characters the first 4000 remain, and
// the pair is still entered.
TEST(Translations, AQuotedStringKeepsAtMost4000Characters) {
    const std::string longText(5000, 'x');
    const std::string text = "\"k\" \"" + longText + "\"";
    EXPECT_EQ(entryAfter(text.c_str(), false, "k"), std::string(4000, 'x'));
}

TEST(Translations, LookupsAnswerTheEnglishTextUntilATranslationIsActive) {
    translationClear();
    const char *text = "Unheard Of";
    // On two char pointers EXPECT_EQ compares addresses, where EXPECT_STREQ would compare
    // contents. Without an entry no copy is made.
    EXPECT_EQ(str_tr(text), text); // the same pointer
    EXPECT_EQ(symbol_tr(gensym("Open")), gensym("Open"));
    EXPECT_EQ(symbol_tr(nullptr), nullptr);
    EXPECT_STREQ(mayquote("word"), "word");
    // Quotes are added to a text with blanks, unless it already carries them; a single word stays
    // bare.
    EXPECT_STREQ(mayquote("Show Scroll Bars"), "\"Show Scroll Bars\"");
    EXPECT_STREQ(mayquote("\"already quoted\""), "\"already quoted\"");
    // The code is what stands in the parentheses at the end; a text without parentheses is taken
    // as the code itself.
    EXPECT_EQ(translationCode("Deutsch (de)"), "de");
    EXPECT_EQ(translationCode("ja"), "ja");
}

// Only the code in parentheses picks the folder: "Whatever Name" matches no language, yet "de" is
// loaded, and the name is reported back as it was saved.
TEST(Translations, TheSavedChoiceActivatesItsFolderByCode) {
    translationClear();
    TempFolder root("translations_test");
    std::filesystem::create_directories(root.path() / "de");
    std::filesystem::create_directories(root.path() / "ja");
    // The first row ends in a carriage return and a line feed, so a reader that split at the line
    // feed alone would give "Öffnen" with a carriage return behind it. The second row ends with
    // the file.
    root.write("de/menus.csv", "Open,Öffnen\r\nClose,Schließen"); // written with carriage returns, no last line feed
    root.write("de/more.txt", "\"Save\" \"Sichern\"");
    root.write("settings.json", R"json({"current_translation": "Whatever Name (de)"})json");
    translationInit(root.path().string(), (root.path() / "settings.json").string());
    EXPECT_TRUE(translationActive());
    EXPECT_EQ(translationCurrentName(), "Whatever Name (de)");
    EXPECT_STREQ(str_tr("Open"), "Öffnen");
    // This entry comes from more.txt and the one before from menus.csv: both files of the folder,
    // in their two forms, fill the same table.
    EXPECT_STREQ(str_tr("Save"), "Sichern");
    EXPECT_STREQ(str_tr("Close"), "Schließen");
    EXPECT_STREQ(str_tr("Quit"), "Quit");
    EXPECT_EQ(gensym_tr("Open"), gensym("Öffnen"));
    char buffer[64];
    // The result is the count of characters written, as with sprintf: "%s" with "x" writes one.
    EXPECT_EQ(sprintf_tr(buffer, "%s", "x"), 1);
    translationClear();
}

// A translated format is handed the arguments meant for the English one, so its conversions have
// to read the same types in the same order. A different type, an extra %s, an added %n or %d in
// place of %ld turns it down. The reordered "%2$d, %1$s" is turned down as well, though it names
// the same two arguments.
TEST(Translations, ATranslatedFormatIsUsedOnlyWhenItReadsTheSameArguments) {
    translationClear();
    TempFolder root("translation_format_test");
    std::filesystem::create_directories(root.path() / "de");
    // Each format has a blank before its percent signs: the quoted-pairs
    // form puts one there otherwise.
    root.write("de/formats.txt", "\"Save %s?\" \"Sichere %s?\"\n"
                                 "\"Got %d items\" \"Habe %s Dinge\"\n"
                                 "\"Pair %s of %s\" \"Paar %s von %s und %s\"\n"
                                 "\"Size %ld bytes\" \"Größe %d Bytes\"\n"
                                 "\"Count %d\" \"Zahl %d %n\"\n"
                                 "\"Pair: %s, %d\" \"Paar: %2$d, %1$s\"\n"
                                 "\"Width %*d\" \"Breite %*d\"\n"
                                 "\"Lines %ld\" \"Zeilen %lc\"\n");
    root.write("settings.json", R"json({"current_translation": "de"})json");
    translationInit(root.path().string(), (root.path() / "settings.json").string());
    ASSERT_TRUE(translationActive());
    char buffer[128];
    sprintf_tr(buffer, "Save %s?", "Patch");
    EXPECT_STREQ(buffer, "Sichere Patch?");
    // The star reads an argument of its own, the width 3, before the value 7. Both formats read
    // two ints, so the German one is used, and 7 is padded to three places after the blank.
    sprintf_tr(buffer, "Width %*d", 3, 7);
    EXPECT_STREQ(buffer, "Breite   7");
    // Tables whose formats read other arguments than the caller passes fall
    // back to the English format.
    sprintf_tr(buffer, "Got %d items", 3);
    EXPECT_STREQ(buffer, "Got 3 items");
    sprintf_tr(buffer, "Pair %s of %s", "a", "b");
    EXPECT_STREQ(buffer, "Pair a of b");
    // The argument is a long, while the German %d would read an int, so the English text appears
    // even though 5 fits both.
    sprintf_tr(buffer, "Size %ld bytes", 5L);
    EXPECT_STREQ(buffer, "Size 5 bytes");
    sprintf_tr(buffer, "Count %d", 4);
    EXPECT_STREQ(buffer, "Count 4");
    sprintf_tr(buffer, "Pair: %s, %d", "x", 1);
    EXPECT_STREQ(buffer, "Pair: x, 1");
    // A wide character reads a wint_t, not the long the English number reads.
    sprintf_tr(buffer, "Lines %ld", 10000L);
    EXPECT_STREQ(buffer, "Lines 10000");
    translationClear();
}

// The table is loaded before the preference is defined. The English label and category passed in
// then read back from the attribute as the symbols of their translations.
TEST(Translations, PreferenceLabelsAndCategoriesAreShownTranslated) {
    translationClear();
    TempFolder root("translation_prefs_test");
    std::filesystem::create_directories(root.path() / "de");
    root.write("de/prefs.csv", "Tessel Test Label,Testbeschriftung\nTessel Test Category,Testgruppe\n");
    root.write("settings.json", R"json({"current_translation": "de"})json");
    translationInit(root.path().string(), (root.path() / "settings.json").string());
    ASSERT_TRUE(translationActive());
    t_object *attr = preferences_define("tessel_test_translated", "long", "Tessel Test Label", nullptr,
                                        "Tessel Test Category", 0, nullptr, nullptr, PREFERENCE_NOSAVE);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(object_attr_getsym(attr, gensym("label")), gensym("Testbeschriftung"));
    EXPECT_EQ(object_attr_getsym(attr, gensym("category")), gensym("Testgruppe"));
    translationClear();
}

TEST(Translations, ChoosingWritesTheNameForTheNextStart) {
    translationClear();
    TempFolder root("translation_choice_test");
    std::filesystem::create_directories(root.path() / "fr");
    // The file does not exist yet; the first successful choice creates it.
    std::string settings = (root.path() / "translation2.tesselpref").string();
    translationInit(root.path().string(), settings); // no settings file yet: English
    // The name is accepted because the root holds a folder "fr", which was there when
    // translationInit ran.
    ASSERT_EQ(translationChoose("Français (fr)", settings), 0);
    // The search stops before the ç, so it holds whether the file has that letter plain or
    // escaped.
    EXPECT_NE(root.read("translation2.tesselpref").find("Fran"), std::string::npos);
    EXPECT_FALSE(translationActive()); // the table stays until the next start
    // An empty choice stands for English and is written out by its full name, not as an empty
    // text.
    ASSERT_EQ(translationChoose("", settings), 0);
    EXPECT_NE(root.read("translation2.tesselpref").find("\"English (en)\""), std::string::npos);
    tessel::test::ConsoleCapture console;
    // A code without a folder is refused with -1 and a console message, and the file keeps the
    // previous choice.
    EXPECT_EQ(translationChoose("Klingon (tl)", settings), -1);
    EXPECT_TRUE(console.mentions("Klingon (tl): no such translation"));
    EXPECT_NE(root.read("translation2.tesselpref").find("English (en)"), std::string::npos); // unchanged
    translationClear();
}

// The code is looked up without regard to case but shown as it was given: "DE" becomes "Deutsch
// (DE)". A code without a known name stands alone, without parentheses, and an empty one stays
// empty.
TEST(Translations, LanguagesAreShownByTheirOwnNames) {
    struct Case {
        const char *code, *shown;
    } cases[] = {{"en", "English (en)"}, {"de", "Deutsch (de)"}, {"ja", "日本語 (ja)"}, {"DE", "Deutsch (DE)"},
                 {"xx", "xx"}, {"", ""}};
    for (const Case &c : cases) EXPECT_EQ(translationDisplayName(c.code), c.shown) << c.code;
}

// The folders are made as ja, de, xx and listed as de, ja, xx, so the indexes below follow the
// names and not the order of creation. The loose file beside them is no language.
TEST(Translations, TheListKeepsFolderOrderAndVersions) {
    translationClear();
    TempFolder root("translation_list_test");
    for (const char *code : {"ja", "de", "xx"}) std::filesystem::create_directories(root.path() / code);
    root.write("de/versioninfo.json", R"({"version": 12})");
    root.write("loose.txt", "\"not\" \"a folder\"");
    // An empty settings path means no saved choice: the list is filled, but no translation becomes
    // active.
    translationInit(root.path().string(), "");
    std::vector<std::string> names;
    for (const Translation &t : translations()) names.push_back(t.name->s_name);
    EXPECT_EQ(names, (std::vector<std::string>{"de", "ja", "xx"}));
    EXPECT_EQ(translations()[0].version, 12);
    // A folder without a versioninfo.json counts as version 0.
    EXPECT_EQ(translations()[1].version, 0);
    EXPECT_EQ(activeTranslation(), nullptr);
    translationClear();
}

TEST(Translations, ThePreferenceOffersEnglishThenEveryTranslation) {
    translationClear();
    TempFolder root("translation_pref_test");
    for (const char *code : {"ja", "de", "xx"}) std::filesystem::create_directories(root.path() / code);
    translationInit(root.path().string(), "");
    // The choices offered come from the list that translationInit filled, so the preference is
    // defined after it.
    translation_definepreference();
    auto *tessel = static_cast<t_object *>(gensym("tessel")->s_thing);
    ASSERT_NE(tessel, nullptr);
    t_object *attr = object_attr_get(tessel, gensym("translation"));
    ASSERT_NE(attr, nullptr);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The attribute allocates the atoms and the caller owns them. The names are copied into
    // strings before the array is freed.
    ASSERT_EQ(object_attr_getvalueof(attr, gensym("enumvals"), &ac, &av), 0);
    std::vector<std::string> shown;
    for (t_atom_long i = 0; i < ac; ++i) shown.push_back(atom_getsym(av + i)->s_name);
    sysmem_freeptr(av);
    EXPECT_EQ(shown, (std::vector<std::string>{"English (en)", "Deutsch (de)", "日本語 (ja)", "xx"}));
    EXPECT_EQ(object_attr_getsym(attr, gensym("style")), gensym("enum"));
    EXPECT_EQ(preferences_getsym("translation"), gensym("English (en)"));
    // Until the preference file was read, setting the preference does nothing.
    startupGuard = true;
    // The guard is raised just for this call. Only an EXPECT, which does not leave the test,
    // stands before it is lowered again, so it cannot stay raised for later tests.
    preferences_setsym("translation", gensym("日本語 (ja)"));
    EXPECT_EQ(translationCurrentName(), "English (en)");
    startupGuard = false;
    preferences_setsym("translation", gensym("Deutsch (de)"));
    EXPECT_EQ(translationCurrentName(), "Deutsch (de)");
    // A number names no language: the choice stays.
    object_attr_setlong(tessel, gensym("translation"), 2);
    EXPECT_EQ(translationCurrentName(), "Deutsch (de)");
    translationClear();
}

// An active translation's interface files are found by bare file name, also in subfolders:
// extra.json is answered with de/interfaces/menus. A file the translation lacks gets the
// application's own interfaces folder.
TEST(Translations, AnActiveTranslationSuppliesItsInterfaceFiles) {
    translationClear();
    TempFolder root("translation_folders_test");
    std::filesystem::create_directories(root.path() / "de/interfaces/menus");
    root.write("de/interfaces/tesselinterface.json", "{}");
    root.write("de/interfaces/menus/extra.json", "{}");
    root.write("settings.json", R"json({"current_translation": "Deutsch (de)"})json");
    translationInit(root.path().string(), (root.path() / "settings.json").string());
    ASSERT_NE(activeTranslation(), nullptr);
    // Loading the translation comes first, since its folders are what gets applied here; the
    // lookups below depend on both steps.
    translation_applyfolders();
    struct Case {
        const char *file;
        std::string folder; // empty: the application's own answer
    } cases[] = {{"tesselinterface.json", (root.path() / "de/interfaces").string()},
                 {"extra.json", (root.path() / "de/interfaces/menus").string()},
                 {"elsewhere.json", ""}};
    for (const Case &c : cases) {
        t_pathid folder = 0;
        int16_t err = translation_getinterfacepath(c.file, &folder);
        if (c.folder.empty()) {
            t_pathid own = 0;
            // Whether an "interfaces" folder is found depends on where the tests run, so the
            // expected result is asked for here and not fixed. When there is none, the error codes
            // must agree and the folder id must stay 0.
            EXPECT_EQ(err, path_sysnameinpath("interfaces", &own)) << c.file;
            EXPECT_EQ(folder, err == 0 ? own : 0) << c.file;
        } else {
            ASSERT_EQ(err, 0) << c.file;
            // The call answers with a path id, which is turned back into its folder name for the
            // comparison.
            t_pathentry *e = path_indexlookup(folder);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(std::string(e->folder->s_name), c.folder) << c.file;
        }
    }
    translationClear();
}

TEST(Translations, AnActiveTranslationsHelpFoldersStandInForTheirNamesakes) {
    translationClear();
    TempFolder root("translation_help_test");
    std::filesystem::create_directories(root.path() / "de/help/objects");
    std::filesystem::create_directories(root.path() / "de/docs/guide");
    // The name before the parentheses may be missing altogether; "(de)" still selects the folder.
    root.write("settings.json", R"json({"current_translation": "(de)"})json");
    translationInit(root.path().string(), (root.path() / "settings.json").string());
    ASSERT_NE(activeTranslation(), nullptr);
    translation_applyfolders();
    // Walks the linked search list and compares folder names as text. Ids without an entry or a
    // folder are passed over.
    auto listed = [](const std::string &folder) {
        for (t_pathnode *n = *path_searchlist(); n; n = n->next) {
            t_pathentry *e = path_indexlookup(n->id);
            if (e && e->folder && folder == e->folder->s_name) return true;
        }
        return false;
    };
    EXPECT_TRUE(listed((root.path() / "de/help/objects").string()));
    EXPECT_TRUE(listed((root.path() / "de/docs/guide").string()));
    // Only the folder under help becomes an override, recorded under its bare name "objects". The
    // one under docs is in the search path too, but is not counted here.
    ASSERT_EQ(activeTranslation()->overrides.size(), 1u);
    EXPECT_EQ(activeTranslation()->overrides[0].name, gensym("objects"));
    EXPECT_NE(activeTranslation()->docsfolder, 0);
    // The search path outlives this test, so the added folders are taken out again. Their ids are
    // read from the active translation, which is why this goes before the clear.
    searchpath_remove(nullptr, activeTranslation()->overrides[0].folder, 1);
    searchpath_remove(nullptr, activeTranslation()->docsfolder, 1);
    translationClear();
}

} // namespace
