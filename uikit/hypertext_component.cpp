// The hypertext component: joining runs, laying them out for the viewport,
// and the links' cursor, tooltip and clicks.
#include "uikit/hypertext_component.h"

#include <algorithm>
#include <cmath>

namespace tessel::uikit {

namespace {

// Characters a run may begin with that take no space before them.
bool takesNoSpace(juce::juce_wchar c) {
    // An opening bracket is not in the set, so a run that starts with one still gets its space.
    return juce::String(":;\"'.,)!?/><&=").containsChar(c);
}

} // namespace

// The viewport is borrowed and may be null. relayout reads it on every pass, so a viewport that is
// given has to stay alive for as long as this component is laid out.
HypertextComponent::HypertextComponent(juce::Viewport *viewport) : viewport_(viewport) { setName("hypertext"); }

HypertextComponent::~HypertextComponent() = default;

// Links hold token indices into layout_, so the two are emptied together; pressedLink_ points into
// links_ and would dangle if kept. A zero lastChar_ makes the next run start without a space.
void HypertextComponent::clear() {
    layout_.clear();
    links_.clear();
    pressedLink_ = nullptr;
    lastChar_ = 0;
}

// lastChar_, the end of the last non-empty run, decides the join. After "see", the run "docs" puts
// a space into layout_ and comes back as "docs"; " docs" comes back unchanged, as it brings its
// own space; " ," comes back as ",". At the start or after whitespace, leading whitespace is
// dropped. Since the space goes straight into layout_, the result has to be appended before
// anything else.
juce::String HypertextComponent::appendWords(const juce::String &text, const juce::Font &font, juce::Colour colour) {
    const juce::String trimmed = text.trimStart();
    juce::String result;
    if (lastChar_ != 0 && !juce::CharacterFunctions::isWhitespace(lastChar_)) {
        if (trimmed.isEmpty() || !takesNoSpace(trimmed[0])) {
            result = text;
            if (text.isNotEmpty() && !juce::CharacterFunctions::isWhitespace(text[0]) && !takesNoSpace(text[0]))
                layout_.append(" ", font, colour);
        } else {
            result = trimmed;
        }
    } else {
        result = trimmed;
    }
    // An empty result leaves lastChar_ alone, so an empty run does not change how the next one
    // joins.
    if (result.isNotEmpty()) lastChar_ = result.getLastCharacter();
    return result;
}

void HypertextComponent::appendText(const juce::String &text, const juce::Font &font, juce::Colour colour) {
    // The inner call finishes before the outer append starts, so a joining space lands ahead of
    // the run.
    layout_.append(appendWords(text, font, colour), font, colour);
    relayout();
}

void HypertextComponent::appendLink(const juce::String &text, const juce::String &target, const juce::String &tooltip,
                                    const juce::Font &font, juce::Colour colour) {
    auto link = std::make_unique<Link>();
    link->target = target;
    link->tooltip = tooltip;
    link->firstToken = layout_.getNumTokens();
    // Trailing whitespace is cut so that it does not become part of the link; the join of the next
    // run supplies any space needed.
    layout_.append(appendWords(text.trimEnd(), font, colour), font, colour);
    // With 4 tokens before the run and 7 now, the link covers tokens 4 to 6.
    link->lastToken = layout_.getNumTokens() - 1;
    links_.push_back(std::move(link));
}

void HypertextComponent::relayout() {
    if (laying_) return;
    // Setting the size below calls resized, which lays out again.
    const juce::ScopedValueSetter<bool> once(laying_, true);
    const int w = viewport_ ? viewport_->getWidth() : getWidth();
    layout_.layout(float(w - 2 * marginX_), justification_);
    if (viewport_) {
        int width = viewport_->getWidth();
        // The text is wrapped at full width first and again only if it is too tall. With a
        // viewport 200 wide, marginX_ 10 and a bar of 8, the first wrap is at 180, the second at
        // 172, and the component becomes 192 wide.
        if (float(viewport_->getHeight()) < layout_.getHeight() + float(2 * marginY_)) {
            const int bar = viewport_->getScrollBarThickness();
            layout_.layout(float(w - 2 * marginX_ - bar), justification_);
            width -= bar;
        }
        // Rounding up keeps the last line whole: a text height of 40.2 with marginY_ 5 gives 51.
        setSize(width, int(std::ceil(layout_.getHeight())) + 2 * marginY_);
    }
    repaint();
}

void HypertextComponent::setMargins(int x, int y) {
    marginX_ = x;
    marginY_ = y;
    relayout();
}

void HypertextComponent::setJustification(juce::Justification justification) {
    if (justification == justification_) return;
    justification_ = justification;
    relayout();
}

void HypertextComponent::addListener(Listener *listener) {
    // Null and repeated listeners are ignored, so one removeListener call is enough to undo any
    // number of adds.
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
}

void HypertextComponent::removeListener(Listener *listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}

bool HypertextComponent::getLinkAt(juce::Point<int> point, Link *&link) const {
    link = nullptr;
    // paint draws the layout at the margins, so the same offset is taken off here before asking
    // for a token.
    const int token = layout_.tokenAt((point - juce::Point<int>(marginX_, marginY_)).toFloat());
    if (token < 0) return false;
    for (const auto &l : links_)
        if (token >= l->firstToken && token <= l->lastToken) {
            link = l.get();
            return true;
        }
    return false;
}

void HypertextComponent::paint(juce::Graphics &g) {
    g.setColour(textColour_);
    layout_.draw(g, {float(marginX_), float(marginY_)});
}

void HypertextComponent::resized() { relayout(); }

void HypertextComponent::mouseMove(const juce::MouseEvent &e) {
    Link *link = nullptr;
    if (getLinkAt(e.getPosition(), link)) {
        setTooltip(link->tooltip);
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        return;
    }
    setTooltip({});
    setMouseCursor(pressedLink_ ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void HypertextComponent::mouseDown(const juce::MouseEvent &e) {
    setTooltip({});
    Link *link = nullptr;
    if (!getLinkAt(e.getPosition(), link)) return;
    pressedLink_ = link;
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void HypertextComponent::mouseUp(const juce::MouseEvent &e) {
    Link *link = nullptr;
    // The result of getLinkAt has to be tested first: after a press and release off any link, link
    // and pressedLink_ are both null and would compare equal.
    const bool onPressed = getLinkAt(e.getPosition(), link) && link == pressedLink_;
    if (!onPressed) {
        pressedLink_ = nullptr;
        return;
    }
    // Copied because a listener that calls clear() destroys the link.
    const juce::String target = link->target;
    // From the last listener added to the first; a listener may delete the
    // component.
    juce::Component::SafePointer<HypertextComponent> self(this);
    const std::vector<Listener *> listeners = listeners_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        (*it)->linkClicked(this, target);
        if (!self) return;
    }
    pressedLink_ = nullptr;
}

} // namespace tessel::uikit
