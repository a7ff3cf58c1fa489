// The code box's framed editor in one view.
#include "dataview/codebox_component.h"

#include <cmath>

#include "tessel/app/translation.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

int framePixel(double v) { return int(std::lround(v)); }

// The button's icon, read once for the program from "compile.svg" where
// files are looked up (the open container, the project, the search path);
// none when it is not found or not readable.
juce::Drawable *compileIcon() {
    static std::unique_ptr<juce::Drawable> icon = [] {
        char name[MAX_PATH_CHARS] = "compile.svg";
        t_pathid path = 0;
        t_fourcc type = 0;
        std::unique_ptr<juce::Drawable> made;
        if (locatefile_extended(name, &path, &type, nullptr, 0) == 0) {
            char full[512];
            if (path_toabsolutesystempath(path, name, full) == 0)
                made = juce::Drawable::createFromSVGFile(juce::File(juce::String::fromUTF8(full)));
        }
        return made;
    }();
    return icon.get();
}

juce::Path topBar(float w, float c, float d, bool closedAtBottom, float h) {
    juce::Path p;
    p.startNewSubPath(0, closedAtBottom ? h : c);
    p.lineTo(0, d);
    p.quadraticTo(0, 0, d, 0);
    p.lineTo(w - d, 0);
    p.quadraticTo(w, 0, w, d);
    p.lineTo(w, closedAtBottom ? h : c);
    p.closeSubPath();
    return p;
}

} // namespace

CodeBoxComponent::CodeBoxComponent(t_object *codebox) : codebox_(codebox) {
    editor_ = std::make_unique<JedTextEditor>(codebox);
    baseFontHeight_ = editor_->codeEditor().getFont().getHeight();
    addAndMakeVisible(editor_->annotations());
    compileIcon();
    resized();
    editor_->codeEditor().addJedListener(this);
}

CodeBoxComponent::~CodeBoxComponent() {
    editor_->codeEditor().removeJedListener(this);
    editor_.reset();
}

void CodeBoxComponent::runRequested() {
    if (codebox_) object_method(codebox_, gensym("compile"));
}

void CodeBoxComponent::setZoom(float z) {
    zoom_ = z;
    juce::Font f = editor_->codeEditor().getFont();
    f.setHeight(z * baseFontHeight_);
    editor_->codeEditor().setEditorFont(f);
    resized();
}

void CodeBoxComponent::resized() {
    const int b = framePixel(border_ * zoom_);
    juce::Rectangle<int> r = getLocalBounds();
    if (insideSidebar_) {
        r = r.withX(r.getX() + b).withWidth(std::max(0, r.getWidth() - 2 * b));
    } else {
        const int t = framePixel(16 * zoom_);
        r = juce::Rectangle<int>(r.getX() + b, r.getY() + t, std::max(0, r.getWidth() - 2 * b),
                                 std::max(0, r.getHeight() - 2 * t));
    }
    editor_->annotations().setBounds(r);
}

bool CodeBoxComponent::inButton(juce::Point<float> p) const {
    const float c = barHeight(), h = float(getHeight());
    return p.x >= 10 * zoom_ && p.x <= 10 * zoom_ + 0.8f * c && p.y >= h - 0.8f * c && p.y <= h;
}

void CodeBoxComponent::paint(juce::Graphics &g) {
    if (insideSidebar_ || !drawFrame_) return;
    const float z = zoom_, c = barHeight(), d = 10 * z, e = border_ * z + 1, w = float(getWidth()),
                h = float(getHeight());
    g.setColour(frameColour_);
    g.fillPath(topBar(w, c, d, false, h));
    g.fillRect(juce::Rectangle<float>(0, c - z, e, h - 2 * c + 2 * z));
    g.fillRect(juce::Rectangle<float>(w - e, c - z, e, h - 2 * c + 2 * z));
    g.fillRect(juce::Rectangle<float>(0, h - c, w, c));
    g.setColour(juce::Colour(85, 85, 85).withAlpha(0.7f));
    g.strokePath(topBar(w, c, d, true, h), juce::PathStrokeType(z));
    t_symbol *label = symbol_tr(gensym("CodeBox"));
    const juce::String text = juce::String::fromUTF8(label ? label->s_name : "CodeBox");
    const juce::Font font(juce::Font::getDefaultMonospacedFontName(), 12.5f * z, juce::Font::bold);
    g.setFont(font);
    g.setColour(juce::Colour(235, 234, 238));
    const int tw = font.getStringWidth(text);
    g.drawText(text, framePixel(w - tw - 5 * z), framePixel((16 * z - h) / 2), tw, int(h), juce::Justification::centredLeft,
               false);
    const float s = 0.6f * c, y0 = h - 0.8f * c;
    if (hover_) {
        g.setColour(juce::Colours::white.withAlpha(0.8f));
        g.fillRoundedRectangle(10 * z - 2, y0 - 2, s + 4, s + 4, 6);
    }
    if (juce::Drawable *icon = compileIcon())
        icon->drawWithin(g, {10 * z, y0, s, s}, juce::RectanglePlacement::centred, 1.0f);
    if (hover_ && pressed_) {
        g.setColour(juce::Colours::black.withAlpha(0.2f));
        g.fillRoundedRectangle(10 * z, y0, s, s, 0.6f);
    }
}

void CodeBoxComponent::mouseMove(const juce::MouseEvent &e) {
    if (insideSidebar_) return;
    const bool over = inButton(e.position);
    if (over == hover_) return;
    hover_ = over;
    repaint();
}

void CodeBoxComponent::mouseExit(const juce::MouseEvent &) {
    if (!hover_) return;
    hover_ = false;
    repaint();
}

void CodeBoxComponent::mouseDown(const juce::MouseEvent &e) {
    if (insideSidebar_) return;
    if (inButton(e.position)) {
        pressed_ = true;
        repaint();
        return;
    }
    // The canvas that holds the box takes the keys, as a click on any box's
    // frame gives them to it.
    for (juce::Component *p = box() ? box()->getParentComponent() : nullptr; p; p = p->getParentComponent())
        if (p->getWantsKeyboardFocus()) {
            p->grabKeyboardFocus();
            break;
        }
    juce::Component::SafePointer<CodeBoxComponent> self(this);
    if (box() && !forwarding_) {
        forwarding_ = true;
        box()->mouseDown(e.getEventRelativeTo(box()));
        if (!self) return;
    }
    forwarding_ = true;
}

void CodeBoxComponent::mouseDrag(const juce::MouseEvent &e) {
    if (!forwarding_ || !box()) return;
    forwarding_ = false;
    juce::Component::SafePointer<CodeBoxComponent> self(this);
    box()->mouseDrag(e.getEventRelativeTo(box()));
    if (self) forwarding_ = true;
}

void CodeBoxComponent::mouseUp(const juce::MouseEvent &e) {
    if (forwarding_) {
        forwarding_ = false;
        if (box()) box()->mouseUp(e.getEventRelativeTo(box()));
        return;
    }
    if (insideSidebar_) return;
    if (inButton(e.position) && pressed_) {
        juce::Component::SafePointer<CodeBoxComponent> self(this);
        if (codebox_) object_method(codebox_, gensym("compile"));
        if (!self) return;
    } else if (!inButton(e.position)) {
        hover_ = false;
    }
    pressed_ = false;
    repaint();
}

} // namespace tessel::dataview
