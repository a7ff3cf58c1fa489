// The web view box's offscreen component (media/web/offscreen_component.h).
#include "media/web/offscreen_component.h"

#include "media/web/engine_event_flags.h"
#include "media/web/web_client.h"

namespace tessel::media::web {

// Neither pointer may be null, as the methods test only the client's view before using it.
// Registering as a listener is what makes the renderer's changes arrive at imageRendererPainted,
// which turns them into repaints.
CefComponentOffscreen::CefComponentOffscreen(std::shared_ptr<WebClient> client,
                                             std::shared_ptr<CefJuceImageRenderer> renderer)
    : client_(std::move(client)), renderer_(std::move(renderer)) {
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
    renderer_->addListener(this);
}

// The renderer is shared and can outlive this component, so a listener left registered would have
// a later paint call a destroyed object.
CefComponentOffscreen::~CefComponentOffscreen() { renderer_->removeListener(this); }

void CefComponentOffscreen::mouseMove(const juce::MouseEvent &e) {
    if (BrowserView *v = client_->view())
        v->mouseMove(e.x, e.y, engineFlagsFromToolkit(e.mods.getRawFlags()), false);
}

void CefComponentOffscreen::mouseExit(const juce::MouseEvent &e) {
    if (BrowserView *v = client_->view()) v->mouseMove(0, 0, engineFlagsFromToolkit(e.mods.getRawFlags()), true);
}

void CefComponentOffscreen::mouseDown(const juce::MouseEvent &e) {
    BrowserView *v = client_->view();
    if (!v) return;
    const int raw = e.mods.getRawFlags(), flags = engineFlagsFromToolkit(raw);
    // Pairs the toolkit's modifier bits with the view's button numbers, whose order differs:
    // middle is bit 64 but button 1, right is bit 32 but button 2. Pressing right while left is
    // held gives raw button bits 48; leftDown_ is already set, so only button 2 is sent.
    const struct {
        int bit, button;
        bool *down;
    } buttons[] = {{16, 0, &leftDown_}, {64, 1, &middleDown_}, {32, 2, &rightDown_}};
    for (const auto &b : buttons)
        if ((raw & b.bit) && !*b.down) {
            *b.down = true;
            v->mouseClick(e.x, e.y, flags, b.button, false, e.getNumberOfClicks());
        }
}

void CefComponentOffscreen::mouseUp(const juce::MouseEvent &e) {
    BrowserView *v = client_->view();
    // The release's modifiers are the keyboard's only.
    const int flags = engineFlagsFromToolkit(e.mods.getRawFlags() & (1 | 2 | 4));
    const struct {
        int button;
        bool *down;
    } buttons[] = {{0, &leftDown_}, {1, &middleDown_}, {2, &rightDown_}};
    for (const auto &b : buttons)
        if (*b.down) {
            *b.down = false;
            if (v) v->mouseClick(e.x, e.y, flags, b.button, true, e.getNumberOfClicks());
        }
}

void CefComponentOffscreen::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
    if (BrowserView *v = client_->view())
        v->mouseWheel(e.x, e.y, engineFlagsFromToolkit(e.mods.getRawFlags()), engineWheelDelta(wheel.deltaX),
                      engineWheelDelta(wheel.deltaY));
}

void CefComponentOffscreen::paint(juce::Graphics &g) {
    if (renderer_->image().isValid()) g.drawImageAt(renderer_->image(), 0, 0);
}

bool CefComponentOffscreen::keyPressed(const juce::KeyPress &key) {
    // Control keys are the application's shortcuts.
    if (key.getModifiers().isCtrlDown()) return false;
    if (BrowserView *v = client_->view()) {
        const int flags = engineFlagsFromToolkit(key.getModifiers().getRawFlags());
        // The character is cut to its low 16 bits: 0x1F600 is sent as 0xF600.
        const int code = key.getKeyCode(), character = int(key.getTextCharacter()) & 0xffff;
        v->key(1, flags, code, character, code & 0xffff);
        v->key(3, flags, code, character, code & 0xffff);
    }
    // The key counts as handled even without a view, so it does not travel on to parent
    // components.
    return true;
}

void CefComponentOffscreen::focusGained(FocusChangeType) {
    if (BrowserView *v = client_->view()) v->focus(true);
}

void CefComponentOffscreen::focusLost(FocusChangeType) {
    if (BrowserView *v = client_->view()) v->focus(false);
}

void CefComponentOffscreen::resized() {
    if (BrowserView *v = client_->view()) v->resize(getWidth(), getHeight());
}

void CefComponentOffscreen::imageRendererPainted(CefJuceImageRenderer &, const std::vector<PaintRect> &rects) {
    // paint draws the image unscaled at 0, 0, so the image's rectangles serve as component
    // rectangles without an offset.
    for (const PaintRect &r : rects) repaint(r.x, r.y, r.width, r.height);
}

// The paths reach the client when the drag enters; filesDropped does nothing, so the whole list
// has to be handed over here.
void CefComponentOffscreen::fileDragEnter(const juce::StringArray &files, int, int) {
    std::vector<std::string> paths;
    for (const juce::String &f : files) paths.push_back(f.toStdString());
    client_->filesDragged(paths);
}

} // namespace tessel::media::web
