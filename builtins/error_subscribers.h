// The process-wide list of error subscribers.
#pragma once

namespace tessel::builtins {

// Whether any object subscribed; object_error asks before notifying.
bool haveErrorSubscribers();

} // namespace tessel::builtins
