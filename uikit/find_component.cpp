// The find bar's component: its controls and the messages they send.
#include "uikit/find_component.h"

#include <algorithm>

#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::uikit {

// A click on the second result label asks for the subpatcher menu at the
// pointer's screen position.
class FindComponent::ClickableLabel : public juce::MouseListener {
public:
    // The owner holds this listener in result2Listener_ and detaches it before it goes, so the
    // reference stays valid for every click reported here.
    explicit ClickableLabel(FindComponent &owner) : owner_(owner) {}
    void mouseDown(const juce::MouseEvent &e) override {
        if (!owner_.target_) return;
        const juce::Point<int> at = e.getScreenPosition();
        // The point travels as the addresses of two local doubles, so the receiver has to read
        // them during the call and must not keep the pointers. send() takes no arguments, which is
        // why this message is sent directly.
        double x = at.x, y = at.y;
        object_method(owner_.target_, gensym("findresults2clicked"), &x, &y);
    }

private:
    FindComponent &owner_;
};

// Wires the controls to their messages and sets the starting state. No search message goes out
// meanwhile: target_ is still null and setFlags() is silent. setSize() comes last because it
// triggers resized(), which needs the labels, buttons and starting options in place.
FindComponent::FindComponent() {
    field_.setTextToShowWhenEmpty("Find", juce::Colours::grey);
    field_.addListener(this);
    addAndMakeVisible(field_);
    for (juce::ToggleButton *b : {&byClass_, &byText_, &byName_, &caseSensitive_, &whole_}) {
        b->setClickingTogglesState(true);
        // A toggle button has already changed its state when onClick runs, so a target that calls
        // flags() while handling the message reads the new setting.
        b->onClick = [this] { send("findtextchanged"); };
        addAndMakeVisible(*b);
    }
    setFlags(kByClass | kByText | kByName);
    previous_.onClick = [this] { send("findprevclicked"); };
    next_.onClick = [this] { send("findnextclicked"); };
    selectAll_.onClick = [this] { send("findselectallclicked"); };
    done_.onClick = [this] { send("finddoneclicked"); };
    more_.onClick = [this] { showHiddenOptions(); };
    // Added hidden: resized() shows this button when the options do not fit.
    addChildComponent(more_);
    for (juce::Button *b : {static_cast<juce::Button *>(&previous_), static_cast<juce::Button *>(&next_),
                            static_cast<juce::Button *>(&selectAll_), static_cast<juce::Button *>(&done_)})
        addAndMakeVisible(*b);
    addAndMakeVisible(result1_);
    addAndMakeVisible(result2_);
    result2Listener_ = std::make_unique<ClickableLabel>(*this);
    result2_.addMouseListener(result2Listener_.get(), false);
    setSteppingEnabled(false);
    setSize(600, kHeight);
}

// The label keeps a plain pointer to the listener, and result2Listener_, declared after the label,
// is destroyed before it. Detaching here keeps the label from being left with a dangling pointer.
FindComponent::~FindComponent() { result2_.removeMouseListener(result2Listener_.get()); }

void FindComponent::setText(const juce::String &text) {
    // The flag makes textEditorTextChanged() ignore a change reported during this call, so text
    // set by the program does not start a search as typing does.
    settingText_ = true;
    field_.setText(text, juce::dontSendNotification);
    settingText_ = false;
}

// The buttons themselves hold the options; there is no second copy to keep in step. Class, Text
// and Aa on give 0x1 | 0x2 | 0x10000 = 0x10003. Visibility plays no part, so an option hidden in a
// narrow bar still counts.
t_atom_long FindComponent::flags() const {
    t_atom_long f = 0;
    if (byClass_.getToggleState()) f |= kByClass;
    if (byText_.getToggleState()) f |= kByText;
    if (byName_.getToggleState()) f |= kByName;
    if (caseSensitive_.getToggleState()) f |= kCaseSensitive;
    if (whole_.getToggleState()) f |= kWholeWord;
    return f;
}

// Sets each of the five options, on or off, without a message. Bits that belong to no button are
// dropped, so flags() may return less than was passed in.
void FindComponent::setFlags(t_atom_long f) {
    byClass_.setToggleState((f & kByClass) != 0, juce::dontSendNotification);
    byText_.setToggleState((f & kByText) != 0, juce::dontSendNotification);
    byName_.setToggleState((f & kByName) != 0, juce::dontSendNotification);
    caseSensitive_.setToggleState((f & kCaseSensitive) != 0, juce::dontSendNotification);
    whole_.setToggleState((f & kWholeWord) != 0, juce::dontSendNotification);
}

void FindComponent::setResultText(int label, const juce::String &text) {
    (label == 1 ? result1_ : result2_).setText(text, juce::dontSendNotification);
    // The labels are as wide as their text, so a new text moves the buttons beside them and
    // changes the room left for the options.
    resized();
}

juce::String FindComponent::resultText(int label) const { return (label == 1 ? result1_ : result2_).getText(); }

void FindComponent::setSteppingEnabled(bool on) {
    previous_.setEnabled(on);
    next_.setEnabled(on);
    selectAll_.setEnabled(on);
}

void FindComponent::setSelectAllEnabled(bool on) {
    selectAll_.setVisible(on);
    resized();
}

void FindComponent::focusText() {
    if (field_.isShowing()) field_.grabKeyboardFocus();
}

juce::Button &FindComponent::button(const char *name) {
    const juce::String n(name);
    for (juce::Button *b : {static_cast<juce::Button *>(&previous_), static_cast<juce::Button *>(&next_),
                            static_cast<juce::Button *>(&selectAll_), static_cast<juce::Button *>(&done_),
                            static_cast<juce::Button *>(&byClass_), static_cast<juce::Button *>(&byText_),
                            static_cast<juce::Button *>(&byName_), static_cast<juce::Button *>(&caseSensitive_),
                            static_cast<juce::Button *>(&whole_), static_cast<juce::Button *>(&more_)})
        if (b->getButtonText() == n) return *b;
    // A reference has to refer to something, so a text that matches no button yields Done; the
    // comparison is exact, including case.
    return done_;
}

// The order is a contract: an option's index here is its place in toggleOption(), its menu item
// number less one, and its position in the bar.
std::array<juce::ToggleButton *, 5> FindComponent::options() {
    return {&byClass_, &byText_, &byName_, &caseSensitive_, &whole_};
}

juce::PopupMenu FindComponent::hiddenOptionsMenu() {
    juce::PopupMenu menu;
    const auto all = options();
    // Item numbers start at 1 because a popup menu returns 0 when it is dismissed. With Aa and
    // Whole hidden the items are numbered 4 and 5.
    for (size_t i = 0; i < all.size(); ++i)
        if (!all[i]->isVisible()) menu.addItem(int(i) + 1, all[i]->getButtonText(), true, all[i]->getToggleState());
    return menu;
}

void FindComponent::toggleOption(int place) {
    const auto all = options();
    if (place < 0 || place >= int(all.size())) return;
    // Changed silently, then announced once below, so the button's own onClick does not send a
    // second message.
    all[size_t(place)]->setToggleState(!all[size_t(place)]->getToggleState(), juce::dontSendNotification);
    send("findtextchanged");
}

void FindComponent::showHiddenOptions() {
    juce::PopupMenu menu = hiddenOptionsMenu();
    if (menu.getNumItems() == 0) return;
    // The menu runs its own event loop, in which this component may be deleted; the safe pointer
    // is then null and no member is touched afterwards.
    juce::Component::SafePointer<FindComponent> self(this);
#if JUCE_MODAL_LOOPS_PERMITTED
    const int chosen = menu.showMenu(juce::PopupMenu::Options().withTargetComponent(&more_));
#else
    const int chosen = 0;
#endif
    if (self && chosen > 0) toggleOption(chosen - 1);
}

// From the right: done, the result labels, the stepping buttons; from the
// left: the text field. The option buttons take what is left between; those
// that do not fit are offered in the "..." menu after the ones shown, so that
// a narrow window still shows the search's result and every option.
int FindComponent::searchFieldWidth(int barWidth, int done, int previous, int next, int selectAll) {
    // For a 600 pixel bar and the widths resized() passes: (600 - 48 - 26 - 26 - 34 - 40) / 3 =
    // 142. A 400 pixel bar gives 75, raised to 100; a 1000 pixel bar gives 275, cut to 250.
    return juce::jlimit(kFieldLeast, kFieldMost, (barWidth - done - previous - next - selectAll - 40) / 3);
}

void FindComponent::resized() {
    juce::Rectangle<int> r = getLocalBounds().reduced(4, 3);
    done_.setBounds(r.removeFromRight(kDoneWidth));
    auto labelWidth = [](const juce::Label &l) {
        return l.getText().isEmpty() ? 0 : l.getFont().getStringWidth(l.getText()) + 10;
    };
    result2_.setBounds(r.removeFromRight(labelWidth(result2_)));
    result1_.setBounds(r.removeFromRight(labelWidth(result1_)));
    if (selectAll_.isVisible()) selectAll_.setBounds(r.removeFromRight(kSelectAllWidth));
    next_.setBounds(r.removeFromRight(kStepWidth));
    previous_.setBounds(r.removeFromRight(kStepWidth));
    // Select All counts whether shown or not, so the field keeps its width
    // when it comes and goes; a bar narrower than the rule's least width
    // gives the field what is left.
    const int field = searchFieldWidth(getWidth(), kDoneWidth, kStepWidth, kStepWidth, kSelectAllWidth);
    field_.setBounds(r.removeFromLeft(std::min(field, r.getWidth())));
    r.removeFromLeft(4);
    // Uses only the height of r, which cuts from the left and right leave alone, so the sum below
    // and the later placing see the same widths.
    auto widthOf = [&r](juce::ToggleButton *b) {
        return juce::Font(14.0f).getStringWidth(b->getButtonText()) + r.getHeight() + 8; // text and tick
    };
    if (!optionsShown_) {
        for (juce::ToggleButton *b : options()) b->setVisible(false);
        more_.setVisible(false);
        return;
    }
    int all = 0;
    for (juce::ToggleButton *b : options()) all += widthOf(b);
    // Decided before the menu button takes its share, so options that just fit lose no room to a
    // button they do not need.
    const bool crowded = all > r.getWidth();
    juce::Rectangle<int> menuArea;
    if (crowded) menuArea = r.removeFromRight(std::min(kMoreWidth, r.getWidth()));
    // In their order, as long as each fits: an option never jumps ahead.
    bool room = true;
    // Once one option fails, the rest are hidden too. With 174 pixels left and widths 60, 60, 60
    // and 50, two are shown; the fourth would fit in the remaining 54 but stays in the menu.
    for (juce::ToggleButton *b : options()) {
        const int w = widthOf(b);
        room = room && w <= r.getWidth();
        b->setVisible(room);
        if (room) b->setBounds(r.removeFromLeft(w));
    }
    more_.setVisible(crowded);
    // The width was reserved at the right end, but the button is drawn at the first free x,
    // directly after the last option shown.
    if (crowded) more_.setBounds(menuArea.withX(r.getX()));
}

void FindComponent::setOptionsShown(bool on) {
    optionsShown_ = on;
    resized();
}

void FindComponent::paint(juce::Graphics &g) {
    g.fillAll(juce::Colour(0xffe8e8e8));
    g.setColour(juce::Colour(0xffb0b0b0));
    g.drawHorizontalLine(getHeight() - 1, 0.0f, float(getWidth()));
}

void FindComponent::textEditorTextChanged(juce::TextEditor &) {
    if (!settingText_) send("findtextchanged");
}

void FindComponent::textEditorReturnKeyPressed(juce::TextEditor &) { send("findreturnkeypressed"); }

void FindComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { send("finddoneclicked"); }

// Without a target the message is dropped. It carries no arguments: the receiver has to ask this
// component for the text and flags.
void FindComponent::send(const char *message) {
    if (target_) object_method(target_, gensym(message));
}

} // namespace tessel::uikit
