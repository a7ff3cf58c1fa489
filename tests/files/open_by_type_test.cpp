// Documents opened by their type: a plug-in file is loaded as a plug-in.
#include <gtest/gtest.h>

#include <string>

#include "files/path_table.h"
#include "support/console_capture.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/qelem.h"

using namespace tessel::test;

namespace {

TEST(OpenByType, APlugInFileIsLoadedUnderItsClassName) {
    t_pathid modules = tessel::files::pathTableAdd(TESSEL_TEST_MODULE_DIR);
    sched_queue_service(); // forget earlier failures of the same module
    ConsoleCapture console;
    EXPECT_EQ(openfile_bytype("noentry.tse64", modules), 1);
    // The module has no entry point: the loader's own report shows it tried.
    EXPECT_TRUE(console.contains("invalid external noentry, undefined ext_main or main"));
    sched_queue_service();
}

} // namespace
