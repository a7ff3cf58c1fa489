// The device-change detector: a burst of device notices becomes one
// "devicechangedetected" to the owner, 500 ms after the last; other notices
// send nothing; a detector freed before its time sends nothing.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <chrono>

#include "media/device_change_detector.h"
#include "platform/device_watch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/devicechange.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// Counts for the whole process, so SetUp has to zero it before each test.
int detected = 0; // "devicechangedetected" calls
std::chrono::steady_clock::time_point detectedAt;

void *detectorOwnerDetected(t_object *) {
    ++detected;
    // The time of arrival is kept so that the delay can be measured from the last notice, not from
    // the end of the loop.
    detectedAt = std::chrono::steady_clock::now();
    return nullptr;
}

// The class is registered on the first call and reused afterwards; each call makes a new owner.
t_object *newDetectorOwner() {
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("devicechange_test_owner", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(detectorOwnerDetected), "devicechangedetected", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

// Runs the toolkit's message loop (its timers) for the time given.
void runToolkitLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

using tessel::platform::DeviceNotice;

class DeviceChange : public ::testing::Test {
protected:
    void SetUp() override {
        detected = 0;
        jdevicechangedetector_initclass();
        owner = newDetectorOwner();
        x = static_cast<t_object *>(
            object_new(gensym("nobox"), gensym("jdevicechangedetector"), owner, const_cast<char *>("Device watch")));
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        // The detector goes before the owner it sends to. It is null here when a test has freed it
        // already.
        if (x) object_free(x);
        object_free(owner);
    }
    t_object *owner = nullptr;
    t_object *x = nullptr;
};

} // namespace

TEST_F(DeviceChange, ThreeNoticesApartSendOneMessageHalfASecondAfterTheLast) {
    const DeviceNotice burst[] = {DeviceNotice::Arrival, DeviceNotice::NodesChanged, DeviceNotice::RemoveComplete};
    std::chrono::steady_clock::time_point last;
    for (DeviceNotice n : burst) {
        tessel::media::deviceChangeNotice(x, uint32_t(n));
        last = std::chrono::steady_clock::now();
        runToolkitLoop(100);
    }
    // About 300 ms have passed since the first notice, and 100 ms since the last.
    EXPECT_EQ(detected, 0);
    runToolkitLoop(600);
    // Notices handled one by one would have given 3 by now.
    EXPECT_EQ(detected, 1);
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(detectedAt - last).count();
    // With notices about 100 ms apart, a delay counted from the first would end some 300 ms after
    // the last and fail here. The bounds leave 10 ms below for timer rounding and more above for a
    // busy machine.
    EXPECT_GE(after, 490);
    EXPECT_LT(after, 900);
}

TEST_F(DeviceChange, OtherNoticesSendNothingAndAFreedDetectorIsSilent) {
    tessel::media::deviceChangeNotice(x, 0x0018); // a configuration-change query
    tessel::media::deviceChangeNotice(x, 0x8006);
    runToolkitLoop(650);
    EXPECT_EQ(detected, 0);
    tessel::media::deviceChangeNotice(x, uint32_t(DeviceNotice::Arrival));
    // Freed with the delay still running; the loop below runs past the 500 ms at which the message
    // would have come.
    object_free(x);
    // Keeps TearDown from freeing the detector a second time.
    x = nullptr;
    runToolkitLoop(650);
    EXPECT_EQ(detected, 0);
}
