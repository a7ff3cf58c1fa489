// The device-change detector: every live detector hears the sound-device
// watcher's notices (brought from its thread to the main thread), and tells
// its owner "devicechangedetected" once a burst of them has been quiet for
// 500 ms. The watcher runs while any detector exists.
#include "media/device_change_detector.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "kernel/main_thread.h"
#include "platform/device_watch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/devicechange.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::media {

namespace {

constexpr int kQuietMs = 500;

t_class *detectorClass = nullptr;

// The live detectors; main thread only.
std::set<DeviceChangeDetector *> &liveDetectors() {
    static auto *live = new std::set<DeviceChangeDetector *>;
    return *live;
}

// On the watcher's thread: the notice goes to the main thread, where it
// reaches the detectors alive then.
void watcherNotice(platform::DeviceNotice notice) {
    juce::MessageManager::callAsync([notice] {
        for (DeviceChangeDetector *d : std::set<DeviceChangeDetector *>(liveDetectors())) d->notice(uint32_t(notice));
    });
}

bool isDeviceNotice(uint32_t kind) {
    using platform::DeviceNotice;
    return kind == uint32_t(DeviceNotice::NodesChanged) || kind == uint32_t(DeviceNotice::Arrival) ||
           kind == uint32_t(DeviceNotice::RemoveComplete);
}

struct t_jdevicechangedetector;

class TesselDeviceChangeDetector : public DeviceChangeDetector {
public:
    TesselDeviceChangeDetector(t_jdevicechangedetector *owner, const char *windowName)
        : DeviceChangeDetector(windowName), owner_(owner) {}
    void systemDeviceChanged() override;

private:
    t_jdevicechangedetector *owner_;
};

struct t_jdevicechangedetector {
    t_object ob;
    TesselDeviceChangeDetector *detector;
    t_object *owner;
};

void TesselDeviceChangeDetector::systemDeviceChanged() {
    if (owner_->owner) object_method(owner_->owner, gensym("devicechangedetected"));
}

void *detectorNew(t_object *owner, const char *windowName) {
    auto *x = static_cast<t_jdevicechangedetector *>(object_alloc(detectorClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->detector = new TesselDeviceChangeDetector(x, windowName ? windowName : "");
    return x;
}

void detectorFree(t_jdevicechangedetector *x) {
    delete x->detector;
    x->detector = nullptr;
}

} // namespace

DeviceChangeDetector::DeviceChangeDetector(const char *windowName) : windowName_(windowName ? windowName : "") {
    TESSEL_ASSERT_MAIN_THREAD();
    if (liveDetectors().empty()) platform::deviceWatchStart(watcherNotice);
    liveDetectors().insert(this);
}

DeviceChangeDetector::~DeviceChangeDetector() {
    TESSEL_ASSERT_MAIN_THREAD();
    stopTimer();
    liveDetectors().erase(this);
    if (liveDetectors().empty()) platform::deviceWatchStop();
}

void DeviceChangeDetector::notice(uint32_t kind) {
    if (!isDeviceNotice(kind)) return;
    lastNotice_ = juce::Time::getMillisecondCounterHiRes();
    stopTimer();
    startTimer(kQuietMs);
}

void DeviceChangeDetector::timerCallback() {
    // The toolkit's timers may come early by as much as their thread slept
    // before the timer began: the quiet time is measured from the notice.
    const double quiet = juce::Time::getMillisecondCounterHiRes() - lastNotice_;
    if (quiet < kQuietMs) {
        startTimer(std::max(1, int(std::ceil(kQuietMs - quiet))));
        return;
    }
    stopTimer();
    systemDeviceChanged();
}

void deviceChangeNotice(t_object *detector, uint32_t kind) {
    if (detector && detectorClass && object_class(detector) == detectorClass)
        reinterpret_cast<t_jdevicechangedetector *>(detector)->detector->notice(kind);
}

} // namespace tessel::media

using namespace tessel::media;

void jdevicechangedetector_initclass(void) {
    if (detectorClass) return;
    t_class *c = class_new("jdevicechangedetector", reinterpret_cast<method>(detectorNew),
                           reinterpret_cast<method>(detectorFree), int32_t(sizeof(t_jdevicechangedetector)), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    detectorClass = c;
}
