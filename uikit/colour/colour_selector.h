// The colour picker component: a saturation-brightness square beside a hue
// strip, red, green, blue and alpha sliders whose text shows one of three
// number formats, six small text buttons (the formats, "store", "load",
// "save"), a preview of the colour, and a grid of swatches when a subclass
// supplies them. Listeners hear every colour change that is not quiet
// through the toolkit's change broadcaster. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tessel::uikit::colour {

class JColourSelector;

// The number formats of the slider texts.
enum ValueDisplayMode { kDisplayBytes = 1, kDisplayUnit = 2, kDisplayHex = 3 };

// The text of a slider value x (0..255) in a display mode, and the value
// of a typed text: clamped to 0..255, never refused.
juce::String colourValueText(int mode, double x);
double colourValueFromText(int mode, const juce::String &text);

// The format every selector made from now on starts with: the last one a
// user chose in any selector (2 at first).
int lastDisplayMode();

class JColourComponentSlider : public juce::Slider {
public:
    JColourComponentSlider(JColourSelector &owner, const char *name);
    juce::String getTextFromValue(double value) override;
    double getValueFromText(const juce::String &text) override;

private:
    JColourSelector &owner_;
};

class JColourSpaceMarker : public juce::Component {
public:
    JColourSpaceMarker() { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics &g) override;
};

class JColourSpaceView : public juce::Component {
public:
    JColourSpaceView(JColourSelector &owner, float &h, float &s, float &v);
    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent &e) override;
    void resized() override { updateIfNeeded(); }
    // Takes the selector's hue when it changed, and places the marker.
    void updateIfNeeded();

private:
    static constexpr int edge = 7;
    JColourSelector &owner_;
    float &h_, &s_, &v_;
    float lastHue_ = 0;
    JColourSpaceMarker marker_;
};

class JHueSelectorMarker : public juce::Component {
public:
    JHueSelectorMarker() { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics &g) override;
};

class JHueSelectorComp : public juce::Component {
public:
    JHueSelectorComp(JColourSelector &owner, float &h, float &s, float &v);
    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent &e) override;
    void resized() override { updateMarker(); }
    void updateMarker();

private:
    static constexpr int edge = 7;
    JColourSelector &owner_;
    float &h_, &s_, &v_;
    JHueSelectorMarker marker_;
};

class SwatchComponent : public juce::Component {
public:
    SwatchComponent(JColourSelector &owner, int index) : owner_(owner), index_(index) {}
    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    int index() const { return index_; }

private:
    JColourSelector &owner_;
    int index_;
    bool hover_ = false;
};

class ColourTextButton : public juce::TextButton {
public:
    ColourTextButton(int mode, const juce::String &text);
    int mode() const { return mode_; }
    juce::Font getFont() const { return font_; }
    void paintButton(juce::Graphics &g, bool over, bool down) override;

private:
    int mode_;
    juce::Font font_;
};

class ColourDisplayComp : public juce::Component {
public:
    explicit ColourDisplayComp(JColourSelector &owner) : owner_(owner) {}
    void paint(juce::Graphics &g) override;
    void mouseDrag(const juce::MouseEvent &e) override;

private:
    JColourSelector &owner_;
};

class JColourSelector : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::Button::Listener {
public:
    // Which parts exist; a selector has them all.
    enum Flags { kAlpha = 1, kPreview = 2, kSliders = 4, kColourSpace = 8, kTextButtons = 16 };
    enum ButtonMode { kStore = 4, kLoad = 5, kSave = 6 };

    JColourSelector();
    ~JColourSelector() override;

    virtual int getNumSwatches() { return 0; }
    virtual juce::Colour getSwatchColour(int) { return juce::Colours::black; }
    virtual void setSwatchColour(int, juce::Colour) {}

    juce::Colour getCurrentColour() const;
    // Quiet: this one change sends no change message.
    void setCurrentColour(juce::Colour c, bool quiet);
    void setSaturationAndBrightness(float s, float v);
    void setHue(float h);

    int displayMode() const { return valueDisplayMode_; }
    bool storeArmed() const { return storeArmed_; }
    // The colour-selector box shows it inside a box: no frame, and a drag on
    // the background does not move it.
    void setEmbedded(bool on) { embedded_ = on; }
    bool embedded() const { return embedded_; }
    // Swatch clicks after "store" store into the swatch.
    void storeIntoSwatch(int index);

    // What the layout placed, for the box that hosts the selector and for
    // the tests.
    JColourComponentSlider *slider(int i) const { return sliders_[size_t(i)].get(); }
    ColourTextButton *textButton(int mode) const { return textButtons_[size_t(mode - 1)].get(); }
    JColourSpaceView *colourSpace() const { return colourSpace_.get(); }
    JHueSelectorComp *hueSelector() const { return hueSelector_.get(); }
    const juce::OwnedArray<SwatchComponent> &swatches() const { return swatchComponents_; }
    int topSpace() const { return topSpace_; }

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void inputAttemptWhenModal() override;

    void sliderValueChanged(juce::Slider *slider) override;
    void buttonClicked(juce::Button *button) override;
    void buttonStateChanged(juce::Button *) override {}

protected:
    // The swatches were replaced from outside ("load"): the selector shows
    // them again.
    void swatchesReplaced();

private:
    void update();
    void selectDisplayMode(int mode);
    int sliderCount() const;

    juce::Colour colour_{0xffffffff};
    float h_ = 0, s_ = 0, v_ = 1;
    std::array<std::unique_ptr<JColourComponentSlider>, 4> sliders_;
    std::array<std::unique_ptr<ColourTextButton>, 6> textButtons_;
    std::unique_ptr<JColourSpaceView> colourSpace_;
    std::unique_ptr<JHueSelectorComp> hueSelector_;
    std::unique_ptr<ColourDisplayComp> previewComponent_;
    juce::OwnedArray<SwatchComponent> swatchComponents_;
    int dragStartX_ = 0, dragStartY_ = 0;
    int flags_ = kAlpha | kPreview | kSliders | kColourSpace | kTextButtons;
    int topSpace_ = 0;
    int edgeGap_ = 4;
    int valueDisplayMode_;
    bool storeArmed_ = false;
    bool embedded_ = false;
    bool quietOnce_ = false;
};

} // namespace tessel::uikit::colour
