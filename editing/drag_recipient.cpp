// The messages go straight to the target's methods: the drag record and the
// toolkit component travel as pointers, the drop point as two doubles.
//
// A mix-in over the toolkit's drop-target interface: it sends the target
// "acceptsdrag", "couldacceptdrag", "dragenter", "dragmove" (again every 500
// ms while a drag that found no actions rests), "dragexit", "dragdrop" or
// "dragfail"; before a move or a drop it asks its component where the drop
// would land. Every box component is a recipient too (target its box, in its
// own coordinates); a box that takes nothing lets the toolkit offer the drag
// to the canvas behind it.
#include "editing/drag_recipient.h"

#include <optional>

#include "editing/drag_service.h"
#include "editing/drop_choice.h"
#include "editing/file_drag.h"
#include "editing/url_drag.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "uikit/drag_object_guard.h"

namespace tessel::editing {

namespace {

using patcher::DragRecord;

void *asArg(int v) { return reinterpret_cast<void *>(intptr_t(v)); }

bool yes(void *answer) { return answer != nullptr; }

// The item of the text dragged in from another program (owned here; it
// lives until another text is taken).
t_object *&textDragObject() {
    static t_object *item = nullptr;
    return item;
}

DragRecord *dragOf(const juce::String &description) { return dragFromString(description.toStdString()); }

// Empties the action list and asks the target to fill it again.
bool askAccepts(t_object *target, t_object *view, DragRecord *drag, bool orCould) {
    drag->actions.clear();
    if (yes(object_method(target, gensym("acceptsdrag"), drag, view))) return true;
    return orCould && yes(object_method(target, gensym("couldacceptdrag"), drag, view));
}

} // namespace

bool DragRecipient::ensureTarget() {
    if (!target_) target_ = getTargetObject();
    if (!target_ || !tessel::object::isLiveObject(target_)) return false;
    view_ = getTargetView();
    return true;
}

bool DragRecipient::isInterestedInDragSource(const SourceDetails &details) {
    if (!ensureTarget()) return false;
    DragRecord *drag = dragOf(details.description.toString());
    if (!drag || !patcher::dragAnswers(target_, "acceptsdrag")) return false;
    return askAccepts(target_, view_, drag, true);
}

void DragRecipient::itemDragEnter(const SourceDetails &details) {
    itemDragEnter(details.description.toString(), details.sourceComponent.get(), details.localPosition.x,
                  details.localPosition.y);
}

void DragRecipient::itemDragMove(const SourceDetails &details) {
    juce::Point<int> offset;
    const juce::String description = details.description.toString();
    adjustDropPosition(description, details.sourceComponent.get(), details.localPosition.x, details.localPosition.y,
                       offset);
    itemDragMove(description, details.sourceComponent.get(), details.localPosition.x, details.localPosition.y);
}

void DragRecipient::itemDragExit(const SourceDetails &details) {
    itemDragExit(details.description.toString(), details.sourceComponent.get());
}

void DragRecipient::itemDropped(const SourceDetails &details) {
    TESSEL_ASSERT_MAIN_THREAD();
    const juce::String description = details.description.toString();
    juce::Point<int> at = details.localPosition, offset;
    if (adjustDropPosition(description, details.sourceComponent.get(), at.x, at.y, offset)) at += offset;
    // The screen point is taken here, in the component's own coordinates: a
    // component may hand its own form other coordinates (the canvas hands
    // the patcher's).
    if (component_) {
        const juce::Point<int> screen = component_->localPointToGlobal(at);
        dragSetGlobalCoords(screen.x, screen.y);
    }
    itemDropped(description, details.sourceComponent.get(), at.x, at.y);
}

void DragRecipient::itemDragEnter(const juce::String &description, juce::Component *source, int x, int y) {
    if (!ensureTarget()) return;
    DragRecord *drag = dragOf(description);
    if (!drag) return;
    object_method(target_, gensym("dragenter"), drag, view_, source, asArg(x), asArg(y));
    if (drag->actions.empty()) {
        pending_ = drag;
        pendingSource_ = source;
        startTimer(kPollMs);
    }
}

void DragRecipient::itemDragMove(const juce::String &description, juce::Component *source, int x, int y) {
    if (!ensureTarget()) return;
    if (DragRecord *drag = dragOf(description)) sendDragMove(drag, source, x, y);
}

bool DragRecipient::adjustDropPosition(const juce::String &, juce::Component *, int, int, juce::Point<int> &) {
    return false;
}

void DragRecipient::sendDragMove(DragRecord *drag, juce::Component *source, int x, int y) {
    t_atom_long recollect = 0;
    object_method(target_, gensym("dragmove"), drag, view_, source, asArg(x), asArg(y), &recollect);
    if (recollect) askAccepts(target_, view_, drag, false);
}

void DragRecipient::timerCallback() {
    if (!pending_ || !ensureTarget() || !component_) {
        stopTimer();
        return;
    }
    const juce::Point<int> at =
        component_->getLocalPoint(nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt());
    sendDragMove(pending_, pendingSource_.getComponent(), at.x, at.y);
}

void DragRecipient::itemDragExit(const juce::String &description, juce::Component *source) {
    stopTimer();
    pending_ = nullptr;
    if (!ensureTarget()) return;
    if (DragRecord *drag = dragOf(description)) object_method(target_, gensym("dragexit"), drag, view_, source);
    jclue_settext(0, "", "");
}

void DragRecipient::itemDropped(const juce::String &description, juce::Component *source, int x, int y) {
    stopTimer();
    pending_ = nullptr;
    if (!ensureTarget()) return;
    DragRecord *drag = dragOf(description);
    if (!drag) return;
    if (drag->actions.empty()) {
        object_method(target_, gensym("dragfail"), drag, view_, nullptr, nullptr, nullptr);
        return;
    }
    long screenX = 0, screenY = 0;
    dragGetGlobalCoords(screenX, screenY);
    chooseDropAction(drag, int(screenX), int(screenY));
    method m = object_getmethod(target_, gensym("dragdrop"));
    if (!m) return;
    reinterpret_cast<void *(*)(t_object *, DragRecord *, t_object *, juce::Component *, double, double)>(m)(
        target_, drag, view_, source, double(x), double(y));
}

DragRecord *DragRecipient::fileDrag(const juce::StringArray &files) {
    std::vector<std::string> paths;
    for (const juce::String &f : files) paths.push_back(f.toStdString());
    bool isNew = false;
    return dragFromFiles(paths, nullptr, isNew);
}

bool DragRecipient::isInterestedInFileDrag(const juce::StringArray &files) {
    if (!ensureTarget()) return false;
    DragRecord *drag = fileDrag(files);
    if (!drag || !patcher::dragAnswers(target_, "acceptsdrag")) return false;
    return askAccepts(target_, view_, drag, true);
}

void DragRecipient::outsideDragEnter(DragRecord *drag, int x, int y) {
    if (!drag) return;
    object_method(target_, gensym("dragenter"), drag, view_, nullptr, asArg(x), asArg(y));
    if (drag->actions.empty()) {
        pending_ = drag;
        pendingSource_ = nullptr;
        startTimer(kPollMs);
    }
}

void DragRecipient::outsideDragExit(DragRecord *drag) {
    if (drag) object_method(target_, gensym("dragexit"), drag, view_, nullptr);
    jclue_settext(0, "", "");
}

bool DragRecipient::outsideDrop(DragRecord *drag, juce::Point<int> screen, int x, int y, bool fileNames) {
    if (!drag) return false;
    if (drag->actions.empty()) {
        object_method(target_, gensym("dragfail"), drag, view_, nullptr, nullptr, nullptr);
        return false;
    }
    dragSetGlobalCoords(screen.x, screen.y);
    if (fileNames) dragShortenFileNames(drag);
    chooseDropAction(drag, screen.x, screen.y);
    // The drop may free the component (a box replaced by what was dropped).
    juce::Component::SafePointer<juce::Component> alive(component_);
    const bool hadComponent = component_ != nullptr;
    if (method m = object_getmethod(target_, gensym("dragdrop")))
        reinterpret_cast<void *(*)(t_object *, DragRecord *, t_object *, juce::Component *, double, double)>(m)(
            target_, drag, view_, nullptr, double(x), double(y));
    return !(hadComponent && !alive);
}

void DragRecipient::fileDragEnter(const juce::StringArray &files, int x, int y) {
    if (ensureTarget()) outsideDragEnter(fileDrag(files), x, y);
}

void DragRecipient::fileDragMove(const juce::StringArray &files, int x, int y) {
    if (!ensureTarget()) return;
    if (DragRecord *drag = fileDrag(files)) sendDragMove(drag, nullptr, x, y);
}

void DragRecipient::fileDragExit(const juce::StringArray &files) {
    stopTimer();
    pending_ = nullptr;
    if (ensureTarget()) outsideDragExit(fileDrag(files));
}

void DragRecipient::filesDropped(const juce::StringArray &files, int x, int y) {
    const juce::Point<int> screen = component_ ? component_->localPointToGlobal(juce::Point<int>(x, y))
                                               : juce::Point<int>(x, y);
    dropFiles(files, screen, x, y);
}

void DragRecipient::dropFiles(const juce::StringArray &files, juce::Point<int> screen, int x, int y) {
    stopTimer();
    pending_ = nullptr;
    if (ensureTarget() && outsideDrop(fileDrag(files), screen, x, y, true)) fileDragExit(files);
}

DragRecord *DragRecipient::textDrag(const juce::String &text) {
    DragRecord *d = currentDrag();
    t_object *item = textDragObject();
    if (!d || !item || d->items.size() != 1 || d->items.front() != item) return nullptr;
    const std::string *held = urldragText(item);
    return held && *held == text.toStdString() ? d : nullptr;
}

bool DragRecipient::isInterestedInTextDrag(const juce::String &text) {
    if (!ensureTarget() || !patcher::dragAnswers(target_, "acceptsdrag")) return false;
    if (DragRecord *same = textDrag(text)) return askAccepts(target_, view_, same, true);
    t_object *&slot = textDragObject();
    t_object *previous = slot;
    DragRecord *before = currentDrag();
    std::optional<DragRecord> standing;
    if (previous && before && before->items.size() == 1 && before->items.front() == previous) standing = *before;
    t_object *temporary = urldragNew(text.toStdString());
    if (!temporary) return false;
    slot = temporary;
    DragRecord &drag = newDrag();
    drag.items.push_back(temporary);
    const bool accepted = askAccepts(target_, view_, &drag, true);
    {
        // Taken, the text's item stays and the previous one goes; refused,
        // the previous one comes back and the temporary one goes.
        uikit::DragObjectGuard check(&slot, !accepted, previous);
    }
    // A refused text leaves the drag as it stood: for the previous text, or
    // for nothing (it must not name the item that went).
    if (!accepted) {
        DragRecord &back = newDrag();
        if (standing) {
            back.items = standing->items;
            back.actions = standing->actions;
            back.forceMenu = standing->forceMenu;
        }
    }
    return accepted;
}

void DragRecipient::textDragEnter(const juce::String &text, int x, int y) {
    if (ensureTarget()) outsideDragEnter(textDrag(text), x, y);
}

void DragRecipient::textDragMove(const juce::String &text, int x, int y) {
    if (!ensureTarget()) return;
    if (DragRecord *drag = textDrag(text)) sendDragMove(drag, nullptr, x, y);
}

void DragRecipient::textDragExit(const juce::String &text) {
    stopTimer();
    pending_ = nullptr;
    if (ensureTarget()) outsideDragExit(textDrag(text));
}

void DragRecipient::textDropped(const juce::String &text, int x, int y) {
    const juce::Point<int> screen = component_ ? component_->localPointToGlobal(juce::Point<int>(x, y))
                                               : juce::Point<int>(x, y);
    dropText(text, screen, x, y);
}

void DragRecipient::dropText(const juce::String &text, juce::Point<int> screen, int x, int y) {
    stopTimer();
    pending_ = nullptr;
    if (ensureTarget() && outsideDrop(textDrag(text), screen, x, y, false)) textDragExit(text);
}

} // namespace tessel::editing
