// What posting asks of the layers above it: the console's entry point, which
// keeps every finished text, and the error subscribers, which object_error
// informs. The application installs them before start-up. Until then, or
// in a program without a console, a text goes to the debugger output and no
// subscriber is told.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::runtime {

struct PostServices {
    // Appends a finished text of a kind (0 post, 1 error, 2 warning, 3 bug).
    void (*postString)(t_object *x, int32_t kind, int32_t flags, const char *text) = nullptr;
    // Whether any object subscribed to errors, and telling them of one.
    bool (*haveErrorSubscribers)() = nullptr;
    void (*notifyErrorSubscribers)(t_object *x, const char *text) = nullptr;
};

PostServices &postServices();

} // namespace tessel::runtime
