// The drop-target part that canvas components mix in: it turns the
// toolkit's drag-and-drop calls for drags inside the program into messages
// to one target object ("acceptsdrag", "couldacceptdrag", "dragenter",
// "dragmove", "dragexit", "dragdrop", "dragfail"), which offers the drop
// actions and carries out the drop. While a drag that found no actions
// rests over the component, the target hears "dragmove" every 500 ms.
//
// Before a drop lands, the recipient may move it: `adjustDropPosition`
// answers true when it changed the offset, and the drop lands at the point
// moved by it. The same question is asked on every move, so that a target
// can show where the drop would land.
//
// Files dragged in from the system take the same road: the list of paths
// becomes the program's drag (one item per file, see file_drag.h), the
// target is asked as for any drag, and a drop names files that file lookup
// finds by name by their bare names. So does text dragged in from another
// program: the recipients keep one current drag object, the item standing
// for the text; while one asks whether its target could take a new text the
// item made for it is a temporary one, which the target's answer keeps (the
// previous object goes) or lets go (the previous one comes back, and the
// drag stands for it again). Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/drag_record.h"
#include "tessel/kernel/types.h"

namespace tessel::editing {

class DragRecipient : public juce::DragAndDropTarget,
                      public juce::FileDragAndDropTarget,
                      public juce::TextDragAndDropTarget,
                      public juce::Timer {
public:
    static constexpr int kPollMs = 500;

    explicit DragRecipient(juce::Component *component) : component_(component) {}
    ~DragRecipient() override { stopTimer(); }

    // The toolkit's operations.
    bool isInterestedInDragSource(const SourceDetails &details) override;
    void itemDragEnter(const SourceDetails &details) override;
    void itemDragMove(const SourceDetails &details) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    // The recipient's own forms of the operations, in the component's
    // coordinates; a component changes what its drops do through these.
    virtual void itemDragEnter(const juce::String &description, juce::Component *source, int x, int y);
    virtual void itemDragMove(const juce::String &description, juce::Component *source, int x, int y);
    virtual bool adjustDropPosition(const juce::String &description, juce::Component *source, int x, int y,
                                    juce::Point<int> &offset);
    virtual void itemDragExit(const juce::String &description, juce::Component *source);
    virtual void itemDropped(const juce::String &description, juce::Component *source, int x, int y);

    // The toolkit's file-drop operations.
    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void fileDragMove(const juce::StringArray &files, int x, int y) override;
    void fileDragExit(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;

    // The toolkit's text-drop operations.
    bool isInterestedInTextDrag(const juce::String &text) override;
    void textDragEnter(const juce::String &text, int x, int y) override;
    void textDragMove(const juce::String &text, int x, int y) override;
    void textDragExit(const juce::String &text) override;
    void textDropped(const juce::String &text, int x, int y) override;

    virtual t_object *getTargetObject() { return nullptr; }
    virtual t_object *getTargetView() { return nullptr; }
    void setComponent(juce::Component *component) { component_ = component; }

    void timerCallback() override;

protected:
    // The target, asked for once and kept; the view is asked for each time.
    bool ensureTarget();
    void sendDragMove(patcher::DragRecord *drag, juce::Component *source, int x, int y);
    // The drop of files at the screen point, handed to the target at (x, y)
    // in the coordinates the component gives its drops.
    void dropFiles(const juce::StringArray &files, juce::Point<int> screen, int x, int y);
    static patcher::DragRecord *fileDrag(const juce::StringArray &files);
    // The drop of the text, as dropFiles.
    void dropText(const juce::String &text, juce::Point<int> screen, int x, int y);
    // The drag while it stands for the text (its one item the current drag
    // object), else null.
    patcher::DragRecord *textDrag(const juce::String &text);

  private:
    // What a drag of files or text from outside does, given its record: its
    // entry (a drag with no action yet is polled until it has one), its
    // exit, and its drop (false when the drop freed the component, or
    // nothing was dropped, so no exit follows). A file drag's names are
    // shortened before the drop.
    void outsideDragEnter(patcher::DragRecord *drag, int x, int y);
    void outsideDragExit(patcher::DragRecord *drag);
    bool outsideDrop(patcher::DragRecord *drag, juce::Point<int> screen, int x, int y, bool fileNames);

  protected:

    juce::Component *component_;
    t_object *target_ = nullptr;
    t_object *view_ = nullptr;
    patcher::DragRecord *pending_ = nullptr;
    juce::Component::SafePointer<juce::Component> pendingSource_;
};

} // namespace tessel::editing
