// The font chooser window of the font panel: three lists and a size field
// that write the global object's font panel attributes, and the one window
// that holds them.
#include "uikit/font_chooser_window.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "graphics/look_and_feel.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "uikit/component_window.h"

namespace tessel::uikit {

namespace {

constexpr int kChooserWidth = 420, kChooserHeight = 300;
constexpr int kChooserMargin = 8, kChooserLabelHeight = 20, kChooserFieldHeight = 24, kChooserRowHeight = 20;
// A typed size closer than this to the current one changes nothing.
constexpr double kSizeTolerance = 0.05;
// How often a refill waiting for the mouse button looks again.
constexpr int kRefillPollMs = 100;

// The global object, whose font panel attributes the chooser sets.
t_object *fontAttributeHolder() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

juce::String chooserText(const char *text) { return kernel::toolkitText(str_tr(text)); }

// The window's place, kept while the program runs.
juce::Point<int> chooserPlace{-1, -1};

class ChooserWindow : public ComponentWindow {
public:
    ChooserWindow(std::unique_ptr<juce::Component> content, juce::Rectangle<int> bounds)
        : ComponentWindow(chooserText("Fonts").toStdString(), std::move(content), bounds, [] { fontChooserClose(); }) {
        setAlwaysOnTop(true);
    }
    // Remembers each move, so that a chooser opened later in the run starts where this one was
    // left.
    void moved() override {
        ComponentWindow::moved();
        chooserPlace = getPosition();
    }
};

// The one chooser, which owns its content; null means closed, and the functions below test just
// that.
std::unique_ptr<ChooserWindow> openChooser;

FontChooserComponent *chooserContent() {
    return openChooser ? dynamic_cast<FontChooserComponent *>(openChooser->getContentComponent()) : nullptr;
}

} // namespace

// A list of texts whose selection by the user is handed to the chooser.
class FontChooserComponent::List : public juce::ListBox, private juce::ListBoxModel {
public:
    // The list box base is built before the model base of the same object, so it starts with no
    // model and is given this one in the body.
    List(const juce::String &name, std::function<void(int)> chosen) : juce::ListBox(name, nullptr), chosen_(chosen) {
        setModel(this);
        setRowHeight(kChooserRowHeight);
    }

    // The rows are replaced first because updateContent() asks getNumRows() for the new count. The
    // repaint covers a new list of equal length, whose texts differ though the count does not.
    void setRows(const juce::StringArray &rows) {
        rows_ = rows;
        updateContent();
        repaint();
    }
    const juce::StringArray &rows() const { return rows_; }

    // Shows the row (none for -1) without telling the chooser.
    void show(int row) {
        // The list box reports a selection change during the call itself, so raising the flag
        // around it is enough to tell the program's selection from the user's.
        quiet_ = true;
        if (row < 0) deselectAllRows();
        else selectRow(row);
        quiet_ = false;
    }

private:
    int getNumRows() override { return rows_.size(); }
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override {
        // A list box may ask for rows past the last one to fill its area; those stay blank.
        if (row < 0 || row >= rows_.size()) return;
        if (selected) g.fillAll(findColour(juce::TextEditor::highlightColourId));
        g.setColour(findColour(juce::ListBox::textColourId));
        g.setFont(graphics::interfaceFont(13.0f, juce::Font::plain));
        g.drawText(rows_[row], 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    }
    void selectedRowsChanged(int last) override {
        // A cleared selection arrives as -1 and is not passed on, since there is no row to choose.
        if (!quiet_ && last >= 0 && chosen_) chosen_(last);
    }

    juce::StringArray rows_;
    std::function<void(int)> chosen_;
    bool quiet_ = false;
};

// Refills the family list for a new fixed-pitch choice once no mouse button
// is held: a list changed under a click would take the click for another
// row.
class FontChooserComponent::FixedPitchRefill : private juce::Timer {
public:
    explicit FixedPitchRefill(FontChooserComponent &owner) : owner_(owner) {}
    // Runs at once when no button is down; otherwise the request waits for the timer. A later
    // request overwrites the stored choice and font, so the newest one is what gets shown.
    void request(bool fixedPitch, const SelectionFont &font) {
        fixedPitch_ = fixedPitch;
        font_ = font;
        if (!juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown()) return run();
        startTimer(kRefillPollMs);
    }

private:
    void timerCallback() override {
        if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown()) return;
        stopTimer();
        run();
    }
    // The order matters: refillFamilies() records the new choice in fixedPitch_, which lets show()
    // pass its first test. Called the other way round, show() would request another refill and end
    // up here again.
    void run() {
        owner_.refillFamilies(fixedPitch_);
        owner_.show(font_);
    }

    FontChooserComponent &owner_;
    bool fixedPitch_ = false;
    SelectionFont font_;
};

// The lists are filled but nothing is selected, so building the chooser writes no attribute; the
// font appears with the first show(). Filling with false matches the initial fixedPitch_.
FontChooserComponent::FontChooserComponent()
    : families_(std::make_unique<List>("families", [this](int r) { chooseFamily(r); })),
      styles_(std::make_unique<List>("styles", [this](int r) { chooseStyle(r); })),
      sizes_(std::make_unique<List>("sizes", [this](int r) { chooseSize(sizeTexts()[r].getDoubleValue()); })),
      refill_(std::make_unique<FixedPitchRefill>(*this)) {
    familyLabel_.setText(chooserText("Font"), juce::dontSendNotification);
    styleLabel_.setText(chooserText("Style"), juce::dontSendNotification);
    sizeLabel_.setText(chooserText("Size"), juce::dontSendNotification);
    for (juce::Label *l : {&familyLabel_, &styleLabel_, &sizeLabel_}) {
        l->setFont(graphics::interfaceFont(13.0f, juce::Font::bold));
        addAndMakeVisible(*l);
    }
    sizeField_.setName("size");
    sizeField_.setInputRestrictions(8, "0123456789.");
    sizeField_.onReturnKey = [this] { chooseSize(sizeField_.getText().getDoubleValue()); };
    // Leaving the field commits the size just as Return does. If both happen, the second call
    // finds the size already set, within the tolerance, and writes nothing. An empty field reads
    // as 0, which chooseSize() rejects.
    sizeField_.onFocusLost = [this] { chooseSize(sizeField_.getText().getDoubleValue()); };
    for (juce::Component *c :
         {static_cast<juce::Component *>(families_.get()), static_cast<juce::Component *>(styles_.get()),
          static_cast<juce::Component *>(sizes_.get()), static_cast<juce::Component *>(&sizeField_)})
        addAndMakeVisible(c);
    styles_->setRows(styleNames());
    sizes_->setRows(sizeTexts());
    refillFamilies(false);
    setSize(kChooserWidth, kChooserHeight);
}

// Defined here because List and FixedPitchRefill are complete types only in this file, and the
// unique_ptr members need that to delete them.
FontChooserComponent::~FontChooserComponent() = default;

// The rows must stay in the order of the face values: chooseStyle() stores the row number as the
// face, and show() selects the face as a row.
juce::StringArray FontChooserComponent::styleNames() {
    return {chooserText("Regular"), chooserText("Bold"), chooserText("Italic"), chooserText("Bold Italic")};
}

// Each text must be written the way sizeText() writes it, since show() finds the row by comparing
// texts; "12.0" would not match. The same texts are read back as numbers when a row is chosen.
juce::StringArray FontChooserComponent::sizeTexts() {
    return {"8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "24", "30", "36", "48", "64", "72"};
}

juce::String FontChooserComponent::sizeText(double size) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", size);
    juce::String s(text);
    // Zeros go first and the point second, so 100.000000 becomes "100." and then "100". Trimming
    // both characters in one step would turn it into "1".
    if (s.containsChar('.')) s = s.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    return s;
}

juce::StringArray FontChooserComponent::families() const { return families_->rows(); }

// Leaves the selection to the caller: row numbers mean other families after a refill, so show()
// has to follow, as it does in FixedPitchRefill.
void FontChooserComponent::refillFamilies(bool fixedPitch) {
    fixedPitch_ = fixedPitch;
    juce::StringArray names = juce::Font::findAllTypefaceNames();
    if (fixedPitch) {
        juce::StringArray fixed;
        for (const juce::String &n : names)
            if (jfont_ismonospaced(gensym(n.toRawUTF8()))) fixed.add(n);
        names = fixed;
    }
    names.sortNatural();
    families_->setRows(names);
}

void FontChooserComponent::show(const SelectionFont &font) {
    // The list holds the wrong set of families for this font. Nothing is shown yet; the refill
    // calls show() again with the same font once the list is right.
    if (font.fixedPitch != fixedPitch_) return refill_->request(font.fixedPitch, font);
    // While this is set the choose methods return early, so showing a font does not write it back
    // to the global object.
    showing_ = true;
    const bool nameMixed = font.mixed & kMixedName, sizeMixed = font.mixed & kMixedSize,
               faceMixed = font.mixed & kMixedFace;
    const juce::String name = font.name ? kernel::toolkitText(font.name->s_name) : juce::String();
    // indexOf() gives -1 for a name the list lacks, which show() takes as no selection, the same
    // as for a mixed name.
    families_->show(nameMixed || name.isEmpty() ? -1 : families_->rows().indexOf(name));
    if (!nameMixed && families_->getSelectedRow() >= 0)
        families_->scrollToEnsureRowIsOnscreen(families_->getSelectedRow());
    // A name the list lacks is shown beside the list's title.
    familyLabel_.setText(chooserText("Font") + (nameMixed || name.isEmpty() ? juce::String() : ": " + name),
                         juce::dontSendNotification);
    styles_->show(faceMixed || font.face < kFacePlain || font.face > kFaceBoldItalic ? -1 : int(font.face));
    const juce::String size = sizeText(font.size);
    // 12.0 becomes "12" and selects row 4; 10.5 has no row, so the list shows none and the field
    // alone shows "10.5".
    sizes_->show(sizeMixed ? -1 : sizeTexts().indexOf(size));
    sizeField_.setText(sizeMixed ? juce::String() : size, juce::dontSendNotification);
    showing_ = false;
}

void FontChooserComponent::chooseFamily(int row) {
    t_object *app = fontAttributeHolder();
    if (showing_ || !app || row < 0 || row >= families_->rows().size()) return;
    t_symbol *name = gensym(families_->rows()[row].toRawUTF8());
    // Symbols are compared by pointer, which relies on gensym() giving the same symbol for the
    // same name. Choosing the current family sets nothing, so it causes no needless change.
    if (object_attr_getsym(app, gensym("fontpanelfontname")) != name)
        object_attr_setsym(app, gensym("fontpanelfontname"), name);
}

void FontChooserComponent::chooseStyle(int row) {
    t_object *app = fontAttributeHolder();
    if (showing_ || !app || row < kFacePlain || row > kFaceBoldItalic) return;
    if (object_attr_getlong(app, gensym("fontpanelfontface")) != row)
        object_attr_setlong(app, gensym("fontpanelfontface"), row);
}

void FontChooserComponent::chooseSize(double size) {
    t_object *app = fontAttributeHolder();
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // sizes.
    if (showing_ || !app || !(size > 0)) return;
    // With 12 set, a typed 12.04 is ignored and 12.1 is written.
    if (std::fabs(object_attr_getfloat(app, gensym("fontpanelfontsize")) - size) > kSizeTolerance)
        object_attr_setfloat(app, gensym("fontpanelfontsize"), size);
}

void FontChooserComponent::resized() {
    juce::Rectangle<int> r = getLocalBounds().reduced(kChooserMargin);
    // The family column gets half as much again as a third. At 420 wide, 404 remain inside the
    // margins: a third is 129, so families take 193, styles 97 and sizes the last 98.
    const int third = (r.getWidth() - 2 * kChooserMargin) / 3;
    juce::Rectangle<int> familyArea = r.removeFromLeft(third + third / 2);
    r.removeFromLeft(kChooserMargin);
    juce::Rectangle<int> styleArea = r.removeFromLeft((r.getWidth() - kChooserMargin) / 2);
    r.removeFromLeft(kChooserMargin);
    familyLabel_.setBounds(familyArea.removeFromTop(kChooserLabelHeight));
    families_->setBounds(familyArea);
    styleLabel_.setBounds(styleArea.removeFromTop(kChooserLabelHeight));
    styles_->setBounds(styleArea);
    sizeLabel_.setBounds(r.removeFromTop(kChooserLabelHeight));
    sizeField_.setBounds(r.removeFromTop(kChooserFieldHeight));
    r.removeFromTop(kChooserMargin / 2);
    sizes_->setBounds(r);
}

void FontChooserComponent::paint(juce::Graphics &g) {
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

void fontChooserOpen(const SelectionFont &font) {
    if (!openChooser) {
        auto content = std::make_unique<FontChooserComponent>();
        juce::Rectangle<int> bounds(kChooserWidth, kChooserHeight);
        // The pair -1, -1 stands for no place kept yet, and the window is centred on the primary
        // display; otherwise it returns to its last place.
        if (chooserPlace.x == -1 && chooserPlace.y == -1) {
            if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                bounds = bounds.withCentre(d->userArea.getCentre());
        } else {
            bounds.setPosition(chooserPlace);
        }
        openChooser = std::make_unique<ChooserWindow>(std::move(content), bounds);
    }
    openChooser->setVisible(true);
    // False leaves the keyboard focus where it is, so raising the chooser does not interrupt
    // typing elsewhere.
    openChooser->toFront(false);
    if (FontChooserComponent *c = chooserContent()) c->show(font);
}

// Does nothing while the chooser is closed; unlike fontChooserOpen() it neither creates nor raises
// the window.
void fontChooserUpdate(const SelectionFont &font) {
    if (FontChooserComponent *c = chooserContent()) c->show(font);
}

void fontChooserClose() {
    if (!openChooser) return;
    // Read before the reset, which destroys the window and its content.
    chooserPlace = openChooser->getPosition();
    openChooser.reset();
}

bool fontChooserIsOpen() { return openChooser != nullptr; }

// The window stays owned here, so the pointer must not be kept past fontChooserClose().
juce::DocumentWindow *fontChooserWindow() { return openChooser.get(); }

} // namespace tessel::uikit
