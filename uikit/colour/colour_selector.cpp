// The colour picker component and its parts: the colour space and hue
// strip with their markers, the channel sliders and their three number
// formats, the text buttons, the swatch cells and the preview.
#include "uikit/colour/colour_selector.h"

#include <algorithm>
#include <cmath>

#include "graphics/look_and_feel.h"
#include "tessel/app/translation.h"
#include "tessel/editing/drag.h"
#include "tessel/kernel/symbol.h"
#include "uikit/colour/colour_swatches.h"

namespace tessel::uikit::colour {

namespace {

// Process-wide: a format chosen in one selector is where the next starts.
int gLastDisplayMode = kDisplayUnit;

// 0.9 as a single-precision number times 255, to the nearest integer.
const juce::Colour kBackground = juce::Colour::greyLevel(0.9f);
constexpr int kButtonHeight = 20;
constexpr int kSwatchColumns = 8;
constexpr int kSwatchRowHeight = 22;

// The order is fixed: update() and sliderValueChanged() read and write the sliders by index as
// red, green, blue and alpha. Each name is translated when its slider is made, and paint() uses
// the result as the label.
const char *const kSliderNames[4] = {"red", "green", "blue", "alpha"};

juce::String translated(const char *text) { return juce::String::fromUTF8(symbol_tr(gensym(text))->s_name); }

juce::Font uiFont(float height, bool bold) {
    return graphics::interfaceFont(height, bold ? juce::Font::bold : juce::Font::plain);
}

// A leading minus may be typed as the ASCII hyphen or the minus sign.
juce::String normalisedNumber(const juce::String &text) {
    return text.trim().replace(juce::String::charToString(juce::juce_wchar(0x2212)), "-");
}

} // namespace

int lastDisplayMode() { return gLastDisplayMode; }

// The inverse of colourValueFromText() for a channel value of 0 to 255. At 128 the three modes
// give "128", "0.50" (128 / 255 = 0.50196) and "80". Hex is not padded, so 10 reads "A". An
// unknown mode gives an empty string.
juce::String colourValueText(int mode, double x) {
    switch (mode) {
    case kDisplayBytes: return juce::String(int(x));
    case kDisplayUnit: return juce::String(x / 255.0, 2);
    case kDisplayHex: return juce::String::toHexString(int(x)).toUpperCase();
    default: return {};
    }
}

// Returns a channel value on the 0 to 255 scale whichever format was typed, held to that range.
// The result may be fractional: "0.5" in unit mode gives 127.5, which the slider's step of 1 then
// rounds to 128. Text without a number counts as 0.
double colourValueFromText(int mode, const juce::String &text) {
    const juce::String t = normalisedNumber(text);
    switch (mode) {
    case kDisplayBytes: return std::clamp(double(t.getLargeIntValue()), 0.0, 255.0);
    case kDisplayUnit: {
        const double d = t.getDoubleValue();
        // The unit scale ends at 1, so a byte value typed in this mode, such as "128", gives full
        // intensity rather than 128.
        if (d > 1) return 255;
        if (d < 0) return 0;
        return d * 255;
    }
    case kDisplayHex: {
        // More digits than a byte holds are simply too large.
        const juce::String digits = t.retainCharacters("0123456789abcdefABCDEF");
        // The sign is tested on the untouched text because the filter above has already dropped it
        // from the digits. The same filter lets prefixes through: "#80" becomes "80", which is
        // 128.
        if (t.startsWithChar('-')) return 0;
        // Eight digits are at most 4294967295, which fits the 64-bit conversion below, so the
        // clamp sees the true value. Longer input could overflow it and is answered before
        // converting.
        if (digits.length() > 8) return 255;
        return std::clamp(double(digits.getHexValue64()), 0.0, 255.0);
    }
    default: return 0;
    }
}

// ---- sliders ----

JColourComponentSlider::JColourComponentSlider(JColourSelector &owner, const char *name)
    : juce::Slider(translated(name)), owner_(owner) {
    setRange(0, 255, 1);
    setSliderStyle(juce::Slider::LinearBar);
    setTextBoxStyle(juce::Slider::TextBoxRight, false, 40, 18);
}

// The mode is asked of the selector on each call and not kept in the slider, so a change of format
// needs no more than updateText() on the sliders.
juce::String JColourComponentSlider::getTextFromValue(double value) {
    return colourValueText(owner_.displayMode(), value);
}

double JColourComponentSlider::getValueFromText(const juce::String &text) {
    return colourValueFromText(owner_.displayMode(), text);
}

// ---- the colour space ----

void JColourSpaceMarker::paint(juce::Graphics &g) {
    // A dark ring with a light one just inside it, so that the marker stays visible over both
    // bright and dark colours.
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(1, 1, float(getWidth() - 2), float(getHeight() - 2), 1);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(2, 2, float(getWidth() - 4), float(getHeight() - 4), 1);
}

// The references are to the selector's own h_, s_ and v_, so the view sees new values without
// being handed them. It must not outlive the selector, and it learns that something changed
// through updateIfNeeded().
JColourSpaceView::JColourSpaceView(JColourSelector &owner, float &h, float &s, float &v)
    : owner_(owner), h_(h), s_(s), v_(v) {
    addAndMakeVisible(marker_);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void JColourSpaceView::paint(juce::Graphics &g) {
    const int w = getWidth(), hgt = getHeight();
    if (w <= 2 * edge || hgt <= 2 * edge) return;
    const juce::Rectangle<int> clip = g.getClipBounds();
    // Rounding the start down to an even pixel keeps the 2 by 2 blocks on one grid whatever part
    // is repainted, so a partial repaint joins the rest without a seam. A clip from 13 to 40 well
    // inside the view draws blocks from 12 up to and including 40. A start can fall one pixel
    // before the edge, which is why the saturation and brightness below are clamped.
    const int x0 = std::max(clip.getX(), edge) & ~1, x1 = std::min(clip.getRight(), w - edge) | 1;
    const int y0 = std::max(clip.getY(), edge) & ~1, y1 = std::min(clip.getBottom(), hgt - edge) | 1;
    for (int y = y0; y < y1; y += 2) {
        const float bright = std::clamp(1.0f - float(y - edge) / float(hgt - 2 * edge), 0.0f, 1.0f);
        for (int x = x0; x < x1; x += 2) {
            const float sat = std::clamp(float(x - edge) / float(w - 2 * edge), 0.0f, 1.0f);
            g.setColour(juce::Colour::fromHSV(h_, sat, bright, 1.0f));
            g.fillRect(x, y, 2, 2);
        }
    }
}

// The inverse of the mapping in paint(): saturation grows to the right and brightness upwards. A
// drag beyond the square gives values outside 0 to 1, which the selector clamps, so the colour
// follows the nearest border.
void JColourSpaceView::mouseDrag(const juce::MouseEvent &e) {
    const float w = float(getWidth() - 2 * edge), hgt = float(getHeight() - 2 * edge);
    if (w <= 0 || hgt <= 0) return;
    owner_.setSaturationAndBrightness(float(e.x - edge) / w, 1.0f - float(e.y - edge) / hgt);
}

void JColourSpaceView::updateIfNeeded() {
    // The square's colours depend on the hue alone. Changes of saturation or brightness just move
    // the marker, which spares redrawing every block during a drag.
    if (lastHue_ != h_) {
        lastHue_ = h_;
        repaint();
    }
    const int w = getWidth() - 2 * edge, hgt = getHeight() - 2 * edge;
    // The marker is 2 * edge wide, so placing its left side at w * s_ puts its centre at edge + w
    // * s_, the point that mouseDrag() maps back to s_. With w at 200 and s_ at 0.5 the left side
    // is at 100 and the centre at 100 + edge.
    marker_.setBounds(juce::roundToInt(float(w) * s_), juce::roundToInt((1.0f - v_) * float(hgt)), 2 * edge,
                      2 * edge);
}

// ---- the hue strip ----

void JHueSelectorMarker::paint(juce::Graphics &g) {
    const float W = float(getWidth()), H = float(getHeight());
    juce::Path p;
    p.addTriangle(1, 1, 0.3f * W, 0.5f * H, 1, H - 1);
    p.addTriangle(W - 1, 1, 0.7f * W, 0.5f * H, W - 1, H - 1);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(p);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(p, juce::PathStrokeType(1.2f));
}

JHueSelectorComp::JHueSelectorComp(JColourSelector &owner, float &h, float &s, float &v)
    : owner_(owner), h_(h), s_(s), v_(v) {
    addAndMakeVisible(marker_);
}

void JHueSelectorComp::paint(juce::Graphics &g) {
    const int hgt = getHeight(), w = getWidth();
    if (hgt <= 2 * edge) return;
    const juce::Rectangle<int> clip = g.getClipBounds();
    // Just the rows inside the clip are drawn, one pixel high each. The hue runs from 0 at the top
    // to just under 1 on the last row, at full saturation and brightness, so the strip needs no
    // repaint when the colour changes.
    for (int y = std::min(hgt - edge, clip.getBottom()) - 1; y >= std::max(edge, clip.getY()); --y) {
        g.setColour(juce::Colour::fromHSV(float(y - edge) / float(hgt - 2 * edge), 1.0f, 1.0f, 1.0f));
        g.fillRect(edge, y, w - 2 * edge, 1);
    }
}

void JHueSelectorComp::mouseDrag(const juce::MouseEvent &e) {
    const float hgt = float(getHeight() - 2 * edge);
    if (hgt > 0) owner_.setHue(float(e.y - edge) / hgt);
}

void JHueSelectorComp::updateMarker() {
    marker_.setBounds(0, juce::roundToInt(float(getHeight() - 2 * edge) * h_), getWidth(), 2 * edge);
}

// ---- swatches ----

void SwatchComponent::paint(juce::Graphics &g) {
    const juce::Colour c = owner_.getSwatchColour(index_);
    juce::Rectangle<int> r = getLocalBounds();
    // While a store is armed, the hovered cell gets a black frame and a smaller fill to mark where
    // the colour will go.
    if (owner_.storeArmed() && hover_) {
        g.setColour(juce::Colours::black);
        g.drawRect(r, 1);
        r = r.reduced(2);
    }
    // The colour is laid over both tones of the checks, so a translucent swatch shows the pattern
    // through it and an opaque one hides it.
    g.fillCheckerBoard(r.toFloat(), 6, 6, juce::Colour(0xffdddddd).overlaidWith(c),
                       juce::Colours::white.overlaidWith(c));
    if (hover_) {
        g.setColour(c.contrasting(1.0f));
        g.setFont(juce::Font(10.0f, juce::Font::bold));
        g.drawSingleLineText(juce::String(index_ + 1), 3, 9);
    }
}

void SwatchComponent::mouseEnter(const juce::MouseEvent &) {
    hover_ = true;
    repaint();
}

void SwatchComponent::mouseExit(const juce::MouseEvent &) {
    hover_ = false;
    repaint();
}

// An armed store takes the click and is used up by it. Otherwise the click loads the cell's colour
// into the selector and listeners are told.
void SwatchComponent::mouseDown(const juce::MouseEvent &) {
    if (owner_.storeArmed()) {
        owner_.storeIntoSwatch(index_);
        repaint();
    } else {
        owner_.setCurrentColour(owner_.getSwatchColour(index_), false);
    }
}

// ---- text buttons ----

ColourTextButton::ColourTextButton(int mode, const juce::String &text)
    : juce::TextButton(text), mode_(mode), font_(uiFont(11, true)) {}

void ColourTextButton::paintButton(juce::Graphics &g, bool over, bool down) {
    getLookAndFeel().drawButtonBackground(g, *this, findColour(getToggleState() ? buttonOnColourId : buttonColourId),
                                          over, down);
    g.setFont(font_);
    g.setColour(findColour(getToggleState() ? textColourOnId : textColourOffId));
    g.drawFittedText(getButtonText(), getLocalBounds().reduced(2, 0), juce::Justification::centred, 1);
}

// ---- the preview ----

void ColourDisplayComp::paint(juce::Graphics &g) {
    const juce::Colour c = owner_.getCurrentColour();
    g.fillCheckerBoard(getLocalBounds().toFloat(), 10, 10, juce::Colour(0xffdddddd).overlaidWith(c),
                       juce::Colours::white.overlaidWith(c));
}

// A drag of the preview carries the colour, when a drag container holds
// the selector.
void ColourDisplayComp::mouseDrag(const juce::MouseEvent &e) {
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events keep coming while the mouse moves, so a drag already under way must not be
    // started again.
    if (!container || container->isDragAndDropActive()) return;
    const juce::Colour c = owner_.getCurrentColour();
    const char *text = jdrag_begincolordrag(gensym(""), c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(),
                                            c.getFloatAlpha());
    if (!text || !*text) return;
    juce::Image image(juce::Image::ARGB, 16, 16, true);
    {
        juce::Graphics ig(image);
        ig.fillAll(c);
        ig.setColour(juce::Colours::black);
        ig.drawRect(0, 0, 16, 16, 1);
    }
    image.multiplyAllAlphas(0.9f);
    const juce::Point<int> offset = e.getPosition() - e.getMouseDownPosition();
    container->startDragging(juce::String::fromUTF8(text), this, juce::ScaledImage(image), false, &offset);
}

// ---- the selector ----

JColourSelector::JColourSelector() : valueDisplayMode_(gLastDisplayMode) {
    colour_.getHSB(h_, s_, v_);
    if (flags_ & kSliders) {
        // The alpha slider is made even without kAlpha, but hidden, because update() and
        // sliderValueChanged() index all four. sliderCount() leaves it out of the layout and the
        // labels.
        for (size_t i = 0; i < 4; ++i) {
            sliders_[i] = std::make_unique<JColourComponentSlider>(*this, kSliderNames[i]);
            if (i < 3 || (flags_ & kAlpha)) addAndMakeVisible(*sliders_[i]);
            else addChildComponent(*sliders_[i]);
            sliders_[i]->addListener(this);
        }
    }
    if (flags_ & kColourSpace) {
        colourSpace_ = std::make_unique<JColourSpaceView>(*this, h_, s_, v_);
        hueSelector_ = std::make_unique<JHueSelectorComp>(*this, h_, s_, v_);
        addAndMakeVisible(*colourSpace_);
        addAndMakeVisible(*hueSelector_);
    }
    if (flags_ & kTextButtons) {
        const juce::String texts[6] = {"0-255", "0-1", "hex", translated("store"), translated("load"),
                                       translated("save")};
        for (int mode = 1; mode <= 6; ++mode) {
            auto &b = textButtons_[size_t(mode - 1)];
            b = std::make_unique<ColourTextButton>(mode, texts[mode - 1]);
            addAndMakeVisible(*b);
            // The three formats and "store" keep an on or off state; "load" and "save" are plain
            // push buttons.
            b->setClickingTogglesState(mode <= kStore);
            b->addListener(this);
        }
        // This notifies at once and runs buttonClicked(), which touches the other format buttons,
        // so it must come after the loop has made them all. Modes count from 1, hence the - 1 for
        // the index.
        textButtons_[size_t(valueDisplayMode_ - 1)]->setToggleState(true, juce::sendNotificationSync);
    }
    if (flags_ & kPreview) {
        previewComponent_ = std::make_unique<ColourDisplayComp>(*this);
        addAndMakeVisible(*previewComponent_);
    }
    update();
}

// A change still waiting is delivered before the parts go.
JColourSelector::~JColourSelector() { dispatchPendingMessages(); }

juce::Colour JColourSelector::getCurrentColour() const {
    return (flags_ & kAlpha) ? colour_ : colour_.withAlpha(juce::uint8(255));
}

void JColourSelector::setCurrentColour(juce::Colour c, bool quiet) {
    // This return also ends the loop with the sliders. update() sets them with asynchronous
    // notification, and sliderValueChanged() then comes back here with the same bytes. Without it,
    // h_, s_ and v_ would be recomputed from the rounded colour, losing the hue of a grey, and a
    // quiet change would be announced after all.
    if (c == colour_) return;
    colour_ = (flags_ & kAlpha) ? c : c.withAlpha(juce::uint8(255));
    colour_.getHSB(h_, s_, v_);
    // Set just before update(), which clears it again, so it suppresses exactly one change
    // message.
    quietOnce_ = quiet;
    update();
}

void JColourSelector::setSaturationAndBrightness(float s, float v) {
    s = std::clamp(s, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    if (s == s_ && v == v_) return;
    s_ = s;
    v_ = v;
    // The colour is derived from h_, s_ and v_ and not the other way round. Dragging down to black
    // or across to grey therefore keeps the hue, and dragging back brings the same tint up again.
    colour_ = juce::Colour::fromHSV(h_, s_, v_, colour_.getFloatAlpha());
    update();
}

void JColourSelector::setHue(float h) {
    h = std::clamp(h, 0.0f, 1.0f);
    // The comparison is with the hue, not the resulting colour. On a grey a new hue leaves the RGB
    // value as it was, yet the marker and the square still have to follow.
    if (h == h_) return;
    h_ = h;
    colour_ = juce::Colour::fromHSV(h_, s_, v_, colour_.getFloatAlpha());
    update();
}

void JColourSelector::update() {
    if (flags_ & kSliders) {
        const juce::uint8 bytes[4] = {colour_.getRed(), colour_.getGreen(), colour_.getBlue(), colour_.getAlpha()};
        // All four values are set before any notification arrives, since these are asynchronous. A
        // synchronous one would have sliderValueChanged() build a colour from a mix of new and old
        // channels.
        for (size_t i = 0; i < 4; ++i) sliders_[i]->setValue(bytes[i], juce::sendNotificationAsync);
    }
    if (colourSpace_) {
        colourSpace_->updateIfNeeded();
        hueSelector_->updateMarker();
    }
    if (previewComponent_) repaint(0, edgeGap_, getWidth(), topSpace_ - edgeGap_);
    if (quietOnce_) quietOnce_ = false;
    else sendChangeMessage();
}

void JColourSelector::storeIntoSwatch(int index) {
    storeArmed_ = false;
    // Switching the button off reaches buttonClicked(), which repaints the selector and so removes
    // the armed frame. The button is absent without kTextButtons.
    if (auto *store = textButtons_[kStore - 1].get()) store->setToggleState(false, juce::sendNotificationSync);
    setSwatchColour(index, getCurrentColour());
}

void JColourSelector::swatchesReplaced() {
    update();
    repaint();
}

int JColourSelector::sliderCount() const { return (flags_ & kAlpha) ? 4 : 3; }

// The heights of the lower bands are worked out first, the colour space takes what is left between
// the top strip and them, and y then walks down through sliders, buttons and swatches. Nine
// swatches need (9 + 7) / 8 = 2 rows, or 44 pixels plus two gaps.
void JColourSelector::resized() {
    const int W = getWidth(), H = getHeight(), g = edgeGap_;
    const int n = getNumSwatches(), k = sliderCount();
    const int swatchBand = n < 1 ? 0 : ((n + 7) / kSwatchColumns) * kSwatchRowHeight + 2 * g;
    const int sliderBand = !(flags_ & kSliders) ? 0 : std::min(int(H * 0.3), g + 22 * k);
    const int buttonBand = (flags_ & kTextButtons) ? g + kButtonHeight : 0;
    // Kept in a member because update() uses it to repaint just the strip that holds the preview.
    topSpace_ = (flags_ & kPreview) ? std::min(int(H * 0.2), 2 * g + 30) : g;
    int y = topSpace_;

    if (colourSpace_) {
        const int hueWidth = std::min(50, int(W * 0.15));
        colourSpace_->setBounds(g, topSpace_, W - hueWidth - g - 4,
                                H - g - topSpace_ - buttonBand - sliderBand - swatchBand);
        const int hx = colourSpace_->getRight() + 4;
        hueSelector_->setBounds(hx, colourSpace_->getY(), W - hx - g, colourSpace_->getHeight());
    }
    y = H - g - buttonBand - sliderBand - swatchBand;

    if (flags_ & kSliders) {
        // At a height of 200 with four sliders the band is limited to 60, so each row is 15 high
        // and its slider 13, leaving 2 pixels between them.
        int sliderHeight = sliderBand / k;
        if (sliderHeight < 5) sliderHeight = 4;
        for (int i = 0; i < k; ++i) {
            sliders_[size_t(i)]->setBounds(int(W * 0.2), y, int(W * 0.72), sliderHeight - 2);
            y += sliderHeight;
        }
    }

    if (flags_ & kTextButtons) {
        const int by = y + g;
        int x = 2 * g;
        textButtons_[0]->setBounds(x, by, 47, kButtonHeight);
        textButtons_[1]->setBounds(x += 50, by, 37, kButtonHeight);
        textButtons_[2]->setBounds(x += 40, by, 37, kButtonHeight);
        x = W - 2 * g - 150;
        textButtons_[3]->setBounds(x, by, 47, kButtonHeight);
        textButtons_[4]->setBounds(x += 50, by, 47, kButtonHeight);
        textButtons_[5]->setBounds(x += 50, by, 47, kButtonHeight);
        y += 2 * g + kButtonHeight;
    }

    if (previewComponent_) previewComponent_->setBounds(2 * g, 2 * g, W - 4 * g, topSpace_ - 4 * g);

    if (n >= 1) {
        // The cells are rebuilt only when their number changes; an ordinary resize just moves
        // them.
        if (swatchComponents_.size() != n) {
            swatchComponents_.clear(true);
            for (int i = 0; i < n; ++i) addAndMakeVisible(swatchComponents_.add(new SwatchComponent(*this, i)));
        }
        const int w = (W - 16) / kSwatchColumns;
        int x = 8;
        y += g + 2;
        for (int i = 0; i < n; ++i) {
            swatchComponents_[i]->setBounds(x + 2, y, w - 4, 18);
            if ((i + 1) % kSwatchColumns == 0) {
                x = 8;
                y += kSwatchRowHeight;
            } else {
                x += w;
            }
        }
    }
}

void JColourSelector::paint(juce::Graphics &g) {
    g.fillAll(kBackground);
    if (flags_ & kSliders) {
        g.setColour(juce::Colours::black);
        g.setFont(uiFont(11, false));
        for (int i = sliderCount() - 1; i >= 0; --i) {
            const auto &s = sliders_[size_t(i)];
            if (!s->isVisible()) continue;
            g.drawText(s->getName() + ":", 0, s->getY(), s->getX() - 8, s->getHeight(),
                       juce::Justification::centredRight, false);
        }
    }
    if (!embedded_) {
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 1);
    }
}

void JColourSelector::mouseDown(const juce::MouseEvent &) {
    dragStartX_ = getX();
    dragStartY_ = getY();
}

void JColourSelector::mouseDrag(const juce::MouseEvent &e) {
    // The distance is the whole travel since the press, so it is added to the position saved in
    // mouseDown() and not to the current one. An embedded selector stays where its parent put it.
    if (!embedded_) setTopLeftPosition(dragStartX_ + e.getDistanceFromDragStartX(), dragStartY_ + e.getDistanceFromDragStartY());
}

bool JColourSelector::keyPressed(const juce::KeyPress &key) {
    if (key.getKeyCode() != juce::KeyPress::returnKey) return false;
    inputAttemptWhenModal();
    return true;
}

void JColourSelector::focusLost(FocusChangeType) {
    // Passing true counts the children as well, so moving the focus to a slider's text box does
    // not close the selector.
    if (!hasKeyboardFocus(true)) inputAttemptWhenModal();
}

// The common way out for the return key, a loss of focus and a click outside a modal selector.
// When it isn't modal, this amounts to a refresh and a change message.
void JColourSelector::inputAttemptWhenModal() {
    update();
    if (isCurrentlyModal(false)) exitModalState(0);
}

void JColourSelector::sliderValueChanged(juce::Slider *) {
    if (!(flags_ & kSliders)) return;
    auto byte = [this](size_t i) { return juce::uint8(int(sliders_[i]->getValue())); };
    setCurrentColour(juce::Colour(byte(0), byte(1), byte(2), byte(3)), false);
}

void JColourSelector::selectDisplayMode(int mode) {
    // The mode must be stored before the sliders' texts are refreshed, because getTextFromValue()
    // reads it back. The clamp keeps it usable as a button index, here and in the next selector
    // made.
    valueDisplayMode_ = std::clamp(mode, 1, 3);
    gLastDisplayMode = valueDisplayMode_;
    for (auto &s : sliders_)
        if (s) s->updateText();
}

void JColourSelector::buttonClicked(juce::Button *button) {
    auto *b = dynamic_cast<ColourTextButton *>(button);
    if (!b) return;
    const int mode = b->mode();
    if (mode <= kDisplayHex) {
        // One format is always chosen.
        if (!b->getToggleState()) {
            b->setToggleState(true, juce::dontSendNotification);
            return;
        }
        for (int other = 1; other <= kDisplayHex; ++other)
            if (other != mode) textButtons_[size_t(other - 1)]->setToggleState(false, juce::dontSendNotification);
        selectDisplayMode(mode);
    } else if (mode == kStore) {
        storeArmed_ = b->getToggleState();
        if (!storeArmed_) repaint();
    } else if (mode == kLoad) {
        // The selector may be deleted while the load call runs. The pointer then becomes null, and
        // it is tested after the call returns, before any member is used.
        juce::Component::SafePointer<JColourSelector> self(this);
        if (colorswatches_loaddialog() && self) swatchesReplaced();
    } else if (mode == kSave) {
        colorswatches_savedialog();
    }
}

} // namespace tessel::uikit::colour
