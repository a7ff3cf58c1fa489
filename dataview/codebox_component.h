// What a code box shows in one patcher view: a framed code editor with a
// title bar labelled "CodeBox" and a compile button at the bottom left.
// Clicks on the frame go on to the box (selecting, dragging); the editor
// inside takes its own. Ctrl+Return and the button ask the box to compile.
// Main thread only.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "dataview/jed_text_editor.h"
#include "tessel/kernel/types.h"

namespace tessel::dataview {

class CodeBoxComponent : public juce::Component, private JedCodeEditorComponent::JedListener {
public:
    explicit CodeBoxComponent(t_object *codebox);
    ~CodeBoxComponent() override;

    JedTextEditor &editor() { return *editor_; }
    void setZoom(float z);
    float zoom() const { return zoom_; }
    void setBorder(int border) { border_ = border; }
    int border() const { return border_; }
    void setFrameColour(juce::Colour c) { frameColour_ = c; }
    void setInsideSidebar(bool on) { insideSidebar_ = on; }
    void setDrawFrame(bool on) { drawFrame_ = on; }
    // The compile button's area: from 10z to 10z + 0.8c across, the bottom
    // 0.8c down, edges included.
    bool inButton(juce::Point<float> p) const;

    void resized() override;
    void paint(juce::Graphics &g) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void runRequested() override;
    float barHeight() const { return 16.0f * zoom_ + 1.0f; }
    juce::Component *box() const { return getParentComponent(); }

    t_object *codebox_;
    std::unique_ptr<JedTextEditor> editor_;
    juce::Colour frameColour_{125, 127, 132};
    int border_ = 0;
    bool drawFrame_ = true;
    float zoom_ = 1.0f, baseFontHeight_;
    bool hover_ = false, pressed_ = false, insideSidebar_ = false, forwarding_ = false;
};

} // namespace tessel::dataview
