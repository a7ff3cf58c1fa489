// The view's edit commands, as the menus send them: each goes to the
// view's canvas, which routes it to a box being edited, to the focused box
// of a locked view, or to the editing controller with the selection.
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/object/class.h"

namespace tessel::patcherview {

namespace {

template <void (PatcherComponent::*Command)()> void *onCanvas(t_patcherview *v) {
    if (v && v->component) (v->component->*Command)();
    return nullptr;
}

} // namespace

void addEditMessages(t_class *c) {
    struct Row {
        method fn;
        const char *name;
    };
    const Row rows[] = {
        {reinterpret_cast<method>(onCanvas<&PatcherComponent::duplicateSelection>), "dup"},
        {reinterpret_cast<method>(onCanvas<&PatcherComponent::clearSelection>), "clr"},
        {reinterpret_cast<method>(onCanvas<&PatcherComponent::pasteClipboard>), "paste"},
        {reinterpret_cast<method>(onCanvas<&PatcherComponent::copySelection>), "copy"},
        {reinterpret_cast<method>(onCanvas<&PatcherComponent::copySelection>), "copycompressed"},
        {reinterpret_cast<method>(onCanvas<&PatcherComponent::cutSelection>), "cut"},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, 0);
}

} // namespace tessel::patcherview
