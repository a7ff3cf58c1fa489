// What the built-in objects need of the interface layers above them: the
// bubble that "print" shows its last text in, and the modal editor of a
// menubar's script. Installed by those layers at their start-up; while one
// is missing, a print with "popup" on keeps its text and shows nothing, and
// a menubar's script is not edited.
//
// Filled by app/startup/builtin_ui_services.cpp from uikit/ when the view
// class starts. The current preset collector that "pack" and "send" write
// into is editing/preset_collector.h.
#pragma once

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::builtins {

struct BuiltinUiServices {
    // A new bubble handle, or null.
    void *(*makePopup)() = nullptr;
    // Shows the text in the bubble next to the box in the view.
    void (*showPopup)(void *popup, t_object *view, t_object *box, const char *text) = nullptr;
    // Removes a bubble that is showing and frees the handle.
    void (*releasePopup)(void *popup) = nullptr;
    // Opens the modal editor "menubar script" on the box with the text:
    // 0 with the edited text, -1 when cancelled (or the box has no view).
    int (*editMenubarScript)(t_object *box, const std::string &text, std::string *edited) = nullptr;
};

BuiltinUiServices &builtinUiServices();

} // namespace tessel::builtins
