// The content of a text editor window: the find bar (hidden until asked
// for) at the top, the editor stack in the middle and the status line at
// the bottom. The status line tells the line under the pointer and the
// caret's line, and shows the owner's error status, which links to the line
// it names. Main thread only.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "dataview/jed_text_editor.h"
#include "tessel/kernel/types.h"
#include "uikit/find_component.h"

namespace tessel::dataview {

class JedLineComponent : public juce::Component, public juce::ChangeListener {
public:
    static constexpr int kHeight = 20;
    JedLineComponent(t_object *owner, JedTextEditor &editor);
    ~JedLineComponent() override;

    int pointerLine() const { return pointerLine_; }
    int caretLine() const { return caretLine_; }
    bool linkHovered() const { return linkHover_; }
    // The text the status line shows: its line part, and the owner's error.
    juce::String lineText() const;
    juce::String getErrorStatus() const;
    bool isOverErrorLink(int x) const;
    void followErrorLink();
    void updateCaretLine();

    void paint(juce::Graphics &g) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

    void changeListenerCallback(juce::ChangeBroadcaster *) override { updateCaretLine(); }

private:
    int errorAreaWidth(const juce::String &error) const;
    bool fromEditor(const juce::MouseEvent &e) const;
    void setPointerLine(int line);
    void setLinkHover(bool on);

    t_object *owner_;
    JedTextEditor &editor_;
    int pointerLine_ = -1, caretLine_ = -1;
    bool linkHover_ = false;
};

class JedFrameComponent : public juce::Component {
public:
    static constexpr int kFindBarHeight = 26;
    explicit JedFrameComponent(t_object *owner);
    ~JedFrameComponent() override;

    // Builds the editor, the find bar and the status line afresh; the
    // owner rebuilds them when its syntax changes.
    void buildChildren();
    void deleteChildren();

    JedTextEditor *editor() { return editor_.get(); }
    uikit::FindComponent *findBar() { return findBar_.get(); }
    JedLineComponent *statusLine() { return statusLine_.get(); }
    void showFindBar(bool shown);

    void resized() override;

private:
    // The menus' shortcut keys (Ctrl+S saves, ...) that nothing inside the
    // frame took run their commands for this window.
    class AcceleratorKeys final : public juce::KeyListener {
    public:
        explicit AcceleratorKeys(t_object *owner) : owner_(owner) {}
        bool keyPressed(const juce::KeyPress &key, juce::Component *) override;

    private:
        t_object *owner_;
    };

    t_object *owner_;
    AcceleratorKeys accelerators_;
    std::unique_ptr<JedTextEditor> editor_;
    std::unique_ptr<uikit::FindComponent> findBar_;
    std::unique_ptr<JedLineComponent> statusLine_;
};

// The 1-based line an error status names ("line 12", "line:12", any
// letter case), or -1.
int jedErrorLinkLine(const juce::String &error);

} // namespace tessel::dataview
