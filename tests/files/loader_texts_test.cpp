// The loader's reports in the active translation: a patcher file it cannot
// read is reported in the user's language, and a table whose format would
// read other arguments than the loader passes is not used.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/translations.h"
#include "files_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/loading.h"

namespace {

using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

// A translation "de" of the loader's parse report, made active.
void activate(TempFolder &root, const char *parsingFormat) {
    tessel::app::translationClear();
    std::filesystem::create_directories(root.path() / "de");
    root.write("de/loader.txt", std::string("\"error parsing patcher file %s\" \"") + parsingFormat + "\"\n");
    root.write("settings.json", R"json({"current_translation": "de"})json");
    tessel::app::translationInit(root.path().string(), (root.path() / "settings.json").string());
}

TEST(LoaderTexts, AFileThatCannotBeParsedIsReportedInTheActiveTranslation) {
    TempFolder root("loader_texts_test");
    root.write("broken.tesselpat", "{ \"patcher\" : { \"boxes\" : [ ");
    const t_pathid folder = tessel::test::folderId(root.path().string());
    ASSERT_NE(folder, 0);
    struct Case {
        const char *table;
        const char *posted;
    } const cases[] = {
        {"Fehler beim Lesen der Patcher-Datei %s", "Fehler beim Lesen der Patcher-Datei broken.tesselpat"},
        {"Fehler %d beim Lesen", "error parsing patcher file broken.tesselpat"}, // reads another argument
    };
    for (const Case &c : cases) {
        activate(root, c.table);
        ASSERT_TRUE(tessel::app::translationActive());
        ConsoleCapture console;
        EXPECT_EQ(jpatcher_load("broken.tesselpat", folder, 0, nullptr), nullptr);
        EXPECT_TRUE(console.contains(c.posted)) << c.table;
    }
    tessel::app::translationClear();
}

} // namespace
