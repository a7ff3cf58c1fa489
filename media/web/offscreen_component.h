// The component of a web view box in offscreen mode, one per patcher view:
// it draws the box's image renderer and hands the mouse, wheel, keys and
// focus to the client's view as the engine's input. A button is released
// by what its press recorded, not by what the release event carries. Files
// dragged over it are what the page's dragged and dropped files are.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "media/web/image_renderer.h"

namespace tessel::media::web {

class WebClient;

class CefComponentOffscreen : public juce::Component,
                              public CefJuceImageRendererListener,
                              public juce::FileDragAndDropTarget {
public:
    CefComponentOffscreen(std::shared_ptr<WebClient> client, std::shared_ptr<CefJuceImageRenderer> renderer);
    ~CefComponentOffscreen() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override { mouseMove(e); }
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override { mouseMove(e); }
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool) override { return false; }
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;
    void resized() override;

    void imageRendererPainted(CefJuceImageRenderer &renderer, const std::vector<PaintRect> &rects) override;

    bool isInterestedInFileDrag(const juce::StringArray &) override { return true; }
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void filesDropped(const juce::StringArray &, int, int) override {}

private:
    std::shared_ptr<WebClient> client_;
    std::shared_ptr<CefJuceImageRenderer> renderer_;
    bool leftDown_ = false, middleDown_ = false, rightDown_ = false;
};

} // namespace tessel::media::web
