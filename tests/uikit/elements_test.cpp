// The element-name table: labels by category and identifier, the fallback
// to the identifier, a later category replacing an earlier one, and entries
// of the wrong shape skipped.
#include <gtest/gtest.h>

#include <string>

#include "app/translations.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/uikit/elements.h"

namespace {

// Each test writes a tesselelements.json into a temporary folder, has folderId turn that folder
// into a path id, loads it with elements_read and queries the result through lookup. No handle
// passes between reading and looking up, so the category and identifier symbols are the whole key.
// folderId yields 0 when the path cannot be converted.
t_pathid folderId(const std::string &folder) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname((folder + "/").c_str(), &id, name) == 0 ? id : 0;
}

std::string lookup(const char *category, const char *id, t_max_err *err = nullptr) {
    // Starting from null lets an unset label show up as "(null)" in a failed comparison; building
    // a std::string from a null pointer would be undefined.
    const char *text = nullptr;
    t_max_err e = elements_lookup(gensym(category), gensym(id), &text);
    if (err) *err = e;
    return text ? text : "(null)";
}

} // namespace

TEST(Elements, LabelsAreFoundByCategoryAndIdAndTheIdStandsInOtherwise) {
    tessel::test::TempFolder dir("elements-test");
    // The 7, the entry without an id, the bare string and the category without a class sit among
    // good entries, and the read must still return 0.
    dir.write("tesselelements.json", R"({"tesselelements": [
        {"class": "datenames", "elements": [{"id": "mon", "label": "Monday"}, 7, {"label": "no id"}]},
        {"class": "things", "elements": [{"id": "box", "label": "Box"}]},
        {"class": "datenames", "elements": [{"id": "tue", "label": "Tuesday"}]},
        "not a category", {"elements": []}]})");
    ASSERT_EQ(elements_read(folderId(dir.path().string())), 0);
    struct Case {
        const char *category, *id, *text;
        t_max_err err;
    } const cases[] = {{"things", "box", "Box", 0},
                       {"datenames", "tue", "Tuesday", 0},
                       {"datenames", "mon", "mon", -1}, // the second "datenames" replaced the first whole
                       {"nosuchcategory", "box", "box", -1},
                       {"things", "nosuchid", "nosuchid", -1}};
    for (const Case &c : cases) {
        t_max_err err = 0;
        EXPECT_EQ(lookup(c.category, c.id, &err), c.text) << c.category << " " << c.id;
        EXPECT_EQ(err, c.err) << c.category << " " << c.id;
    }
}

TEST(Elements, AFolderWithoutTheFileReadsNothing) {
    tessel::test::TempFolder dir("elements-empty");
    EXPECT_EQ(elements_read(folderId(dir.path().string())), -1);
}

TEST(Elements, LabelsAreStoredTranslatedAndAFolderThatIsNoOpenContainerReadsNothing) {
    tessel::test::TempFolder dir("elements-translated");
    dir.write("tesselelements.json", R"({"tesselelements": [
        {"class": "datenames", "elements": [{"id": "wed", "label": "Wednesday"}]}]})");
    tessel::app::translationStore(gensym("Wednesday"), gensym("Mittwoch"));
    tessel::app::translationSetActive(true);
    // Translation is active during the read alone. The later lookup still gives "Mittwoch", which
    // shows that the label was translated when it was stored.
    const t_max_err err = elements_read(folderId(dir.path().string()));
    tessel::app::translationSetActive(false);
    // The translation state outlives this test, so it is put back before the ASSERT, which would
    // leave the function early on a failure.
    tessel::app::translationStore(gensym("Wednesday"), gensym("Wednesday"));
    ASSERT_EQ(err, 0);
    EXPECT_EQ(lookup("datenames", "wed"), "Mittwoch");
    EXPECT_EQ(elements_read(t_pathid(30000)), -1) << "a volume no open container has";
}
