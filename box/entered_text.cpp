// The listener told of texts entered into object boxes.
#include "box/entered_text.h"

namespace tessel::box {

namespace {
EnteredTextListener installed = nullptr;
} // namespace

void setEnteredTextListener(EnteredTextListener listener) { installed = listener; }

void tellEnteredText(t_object *patcher, const char *text) {
    if (installed && text) installed(patcher, text);
}

} // namespace tessel::box
