// The device-change detector's parts: a timer that turns a burst of the
// system's device notices into one call, 500 ms after the last, and the
// entry every notice comes in through.
#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>

#include "tessel/kernel/types.h"

namespace tessel::media {

class DeviceChangeDetector : public juce::Timer {
public:
    explicit DeviceChangeDetector(const char *windowName);
    ~DeviceChangeDetector() override;
    // A system notice, on the main thread: a device tree change, an arrival
    // or a removal (re)starts the 500 ms; any other kind does nothing.
    void notice(uint32_t kind);
    void timerCallback() override;
    virtual void systemDeviceChanged() = 0;
    const std::string &windowName() const { return windowName_; }

private:
    std::string windowName_; // the name the detector was given
    double lastNotice_ = 0;  // ms of the toolkit's counter at the last notice
};

// The notice entry of a detector object.
void deviceChangeNotice(t_object *detector, uint32_t kind);

} // namespace tessel::media
