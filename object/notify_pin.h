// Pins that keep a listener alive while another thread calls its notify
// method. A notifier pins each client before the call and unpins it after;
// freeobject waits for the pins other threads hold before it tears the
// object down, and once it has begun no new pin is given.
#pragma once

namespace tessel::object {

// Pins `x` for the calling thread; false when `x` is already being freed.
bool pinForNotify(const void *x);
void unpinForNotify(const void *x);

// Marks `x` as being freed and waits until no other thread holds a pin on
// it. Pins this thread holds (a listener freeing itself, or an object up
// its own call stack) are not waited for: the liveness checks cover those.
void retireNotifyPins(const void *x);

// Drops the mark once `x` is no longer a live object, so that its address
// can serve the next object made there.
void forgetNotifyPins(const void *x);

} // namespace tessel::object
