// Toolbar icons are named by files that the usual file lookup finds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "patcherview/patcher_toolbar.h"
#include "support/temp_folder.h"
#include "tessel/kernel/symbol.h"

using tessel::patcherview::patchertoolbar_loadicon;

namespace {

const char *const kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
    "<rect width=\"16\" height=\"16\" fill=\"#000\"/></svg>";

} // namespace

TEST(PatcherToolbarIcon, AnIconIsFoundByItsNameWhateverCharactersItHolds) {
    tessel::test::TempFolder folder("toolbar-icon");
    ASSERT_TRUE(folder.made());
    // The second name is split into two literals because a hex escape takes in as many hex digits
    // as follow, and the c of che would otherwise join \xa8. The third name needs no split, as the
    // dot after \xad is no hex digit.
    for (const char *name : {"plain.svg", "fl\xc3\xa8" "che.svg", "\xe7\xae\xad.svg"}) {
        folder.write(name, kSquare);
        const std::string path = folder.file(name);
        EXPECT_NE(patchertoolbar_loadicon(gensym(path.c_str())), nullptr) << name;
    }
    // The folder exists but nothing was written under this name, so the lookup itself has to fail.
    EXPECT_EQ(patchertoolbar_loadicon(gensym(folder.file("missing.svg").c_str())), nullptr);
    EXPECT_EQ(patchertoolbar_loadicon(gensym("")), nullptr);
}
