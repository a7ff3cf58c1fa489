// Test main shared by every test binary: the kernel starts once before the
// first test and stops after the last, as in the application.
#include <gtest/gtest.h>

#include "app/alert.h"
#include "files/file_dialogs_internal.h"
#include "support/queue_drain.h"
#include "support/x_errors.h"
#include "tessel/app/runtime.h"

namespace {

class KernelEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        runtime_startup();
        // Test programs never wait on a file dialog: each answers as cancelled.
        tessel::files::setDialogSuppression(1);
    }
    void TearDown() override { runtime_shutdown(); }
};

// What a test queued and left behind runs when it ends, so the next test
// starts with an empty queue whatever order the tests run in.
class QueueDrain : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { tessel::test::drainQueue(); }
};

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tessel::test::ignoreXProtocolErrors();
    // A test program never waits for a person: alerts are logged instead.
    tessel::app::setAlertAnswerer(tessel::app::logAlert);
    ::testing::AddGlobalTestEnvironment(new KernelEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new QueueDrain);
    return RUN_ALL_TESTS();
}
