// The watchpoint bubble: the last message as text, shown next to the cord
// component and following it.
#include "kernel/toolkit_text.h"
#include "patcherview/watchpoint_display_component.h"

#include "object/liveness.h"
#include "patcherview/patchline_component.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/accessors.h"

namespace tessel::patcherview {

// The cord component is held by reference, so the bubble must not outlive it. The zero fade-in
// makes the text appear at once.
WatchpointDisplayComponent::WatchpointDisplayComponent(PatchlineComponent &cord) : cord_(cord) {
    setFadeTimes(0, kFadeOutMs);
    setDisplayTime(kHideDelayMs);
    startActivityIndicator(juce::Colour(255, 230, 128), juce::Colour(153, 153, 153), false);
}

void WatchpointDisplayComponent::showLastMessage() {
    t_object *cord = cord_.cord();
    // The component can still be there when its cord object is gone, so the cord is tested before
    // it is asked for its watchpoint.
    t_object *watchpoint = object::isLiveObject(cord) ? jpatchline_get_wiretap(cord) : nullptr;
    if (!watchpoint) return;
    t_atom_long n = 0;
    t_atom *message = nullptr;
    char *text = nullptr;
    t_atom_long size = 0;
    if (object_attr_getvalueof(watchpoint, gensym("lastmessage"), &n, &message) == KERNEL_ERR_NONE && n > 0)
        atom_gettext(n, message, &size, &text, 0);
    // Both buffers are released here: the atoms once the text is made from them, the text once the
    // toolkit string holds its own copy.
    sysmem_freeptr(message);
    const juce::String shown = text ? tessel::kernel::toolkitText(text) : juce::String();
    sysmem_freeptr(text);
    // Leaving here keeps a bubble that is already up as it was.
    if (shown.isEmpty()) return;
    if (!isOnDesktop()) addToDesktop(kStyle);
    showFor(&cord_, shown);
}

} // namespace tessel::patcherview
