// The text editor window's content and its status line.
#include "dataview/jed_frame_component.h"

#include <algorithm>
#include <cstdlib>

#include "app/menus_accelerators.h"
#include "object/liveness.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// Builds the content of a text editor window: a find bar on top when shown, the editor stack in
// the middle and a status line at the bottom. The status line listens to the editor's mouse and
// change messages to show the pointer's and the caret's line, and asks the owner object for the
// error text whenever it paints, tests the pointer or follows a click. An error that names a line
// works as a link, which sends that line to the owner. Because the status line refers to the
// editor, the frame connects them after both exist and disconnects them before either goes.
constexpr int kErrorMargin = 15;
const juce::Colour kStatusBackground(210, 210, 210), kStatusText(83, 83, 83);

juce::Font statusFont(bool underlined) {
    juce::Font f("Arial", 12.5f, juce::Font::bold);
    f.setUnderline(underlined);
    return f;
}

juce::String translated(const char *text) {
    t_symbol *s = symbol_tr(gensym(text));
    // Falls back to the untranslated text when there is no symbol.
    return juce::String::fromUTF8(s ? s->s_name : text);
}

} // namespace

// The link's line: the number five characters after the word "line". The
// hover and the click both take the word in any letter case, so what shows
// as a link always leads somewhere.
int jedErrorLinkLine(const juce::String &error) {
    const int at = error.indexOfIgnoreCase("line");
    if (at < 0) return -1;
    const std::string rest = error.substring(at + 5).toStdString();
    // Nothing follows the word, so there is no number to read.
    if (error.length() < at + 5) return -1;
    char *end = nullptr;
    const long n = std::strtol(rest.c_str(), &end, 10);
    // strtol leaves the end at the start when it finds no digits, which tells "no number" from a
    // real 0.
    if (end == rest.c_str()) return -1;
    return int(n);
}

// ---- the status line ----

JedLineComponent::JedLineComponent(t_object *owner, JedTextEditor &editor) : owner_(owner), editor_(editor) {
    // Read here so the first paint already shows the caret's line; the editor must therefore be
    // built before this component.
    caretLine_ = editor_.codeEditor().getCaretPos().getLineNumber();
}

JedLineComponent::~JedLineComponent() = default;

juce::String JedLineComponent::getErrorStatus() const {
    const char *text = nullptr;
    // Without a live owner that answers, text stays null and the status is empty, which also means
    // no link.
    if (owner_ && object::isLiveObject(owner_) && object_getmethod(owner_, gensym("geterrorstatus")))
        object_method(owner_, gensym("geterrorstatus"), &text);
    return text ? juce::String::fromUTF8(text) : juce::String();
}

juce::String JedLineComponent::lineText() const {
    juce::String s;
    // Lines are stored zero-based and shown from 1; -1 means unknown and leaves the part out.
    // Pointer 4 and caret 9 show as 5 and 10.
    if (pointerLine_ != -1) s << translated("Cursor Line") << ": " << (pointerLine_ + 1) << "   ";
    if (caretLine_ != -1) s << translated("Insertion Point Line") << ": " << (caretLine_ + 1);
    return s;
}

int JedLineComponent::errorAreaWidth(const juce::String &error) const {
    const int a = statusFont(false).getStringWidth(error) + kErrorMargin;
    // In a width of 600, an error of 200 pixels takes 215; one of 290 would need 305, more than
    // half, and gets the whole 600. Painting and the link test share this result, so the clickable
    // area matches the drawn one.
    return a <= getWidth() / 2 ? a : getWidth();
}

bool JedLineComponent::isOverErrorLink(int x) const {
    const juce::String error = getErrorStatus();
    return error.containsIgnoreCase("line") && x > getWidth() - errorAreaWidth(error);
}

void JedLineComponent::followErrorLink() {
    const int line = jedErrorLinkLine(getErrorStatus());
    if (line == -1 || !owner_ || !object::isLiveObject(owner_)) return;
    // The number goes out as the error text gives it, with no shift to zero-based.
    object_method(owner_, gensym("selectline"), reinterpret_cast<void *>(intptr_t(line)));
}

void JedLineComponent::updateCaretLine() {
    const int line = editor_.codeEditor().getCaretPos().getLineNumber();
    // Called for clicks that may not have moved the caret to another line, so an unchanged line
    // costs no repaint.
    if (line == caretLine_) return;
    caretLine_ = line;
    repaint();
}

void JedLineComponent::paint(juce::Graphics &g) {
    g.fillAll(kStatusBackground);
    g.setColour(kStatusText);
    g.drawLine(0.0f, 0.0f, float(getWidth()), 0.0f);
    g.setFont(statusFont(false));
    const juce::String text = lineText();
    if (text.isNotEmpty())
        g.drawText(text, 10, 0, statusFont(false).getStringWidth(text) + 5, getHeight(),
                   juce::Justification::centredLeft, true);
    const juce::String error = getErrorStatus();
    if (error.isEmpty()) return;
    g.setFont(statusFont(linkHover_));
    const int d = errorAreaWidth(error);
    // The text ends kErrorMargin before the right edge: with an area of 215 in a width of 600 it
    // runs from 385 to 585.
    g.drawText(error, getWidth() - d, 0, d - kErrorMargin, getHeight(), juce::Justification::centredRight, true);
}

bool JedLineComponent::fromEditor(const juce::MouseEvent &e) const {
    // The status line is also a mouse listener of the editor, so the same callbacks receive events
    // of both components.
    return e.eventComponent == &editor_.codeEditor();
}

void JedLineComponent::setPointerLine(int line) {
    if (line == pointerLine_) return;
    pointerLine_ = line;
    repaint();
}

void JedLineComponent::setLinkHover(bool on) {
    if (on == linkHover_) return;
    linkHover_ = on;
    repaint();
}

void JedLineComponent::mouseMove(const juce::MouseEvent &e) {
    if (fromEditor(e)) {
        const juce::MouseEvent m = e.getEventRelativeTo(&editor_.codeEditor());
        setPointerLine(editor_.codeEditor().getPositionAt(m.x, m.y).getLineNumber());
        return;
    }
    setLinkHover(isOverErrorLink(e.x));
    // Uses the hover state just set, so cursor and underline agree.
    setMouseCursor(linkHover_ ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void JedLineComponent::mouseExit(const juce::MouseEvent &) {
    // Leaving either component clears both states.
    setLinkHover(false);
    setPointerLine(-1);
}

void JedLineComponent::mouseUp(const juce::MouseEvent &e) {
    if (fromEditor(e)) {
        // A click moves the caret without passing through the editor's key handling, which sends
        // the change message.
        updateCaretLine();
        return;
    }
    if (isOverErrorLink(e.x)) followErrorLink();
}

// ---- the frame ----

bool JedFrameComponent::AcceleratorKeys::keyPressed(const juce::KeyPress &key, juce::Component *) {
    const int32_t id = app::acceleratorCommand(key);
    // A command of 0 means the key is no accelerator; returning false leaves it to other handlers.
    if (!id || !owner_) return false;
    // Stays null when the owner has no window to give, and the key is then not used.
    t_object *window = nullptr;
    object_method(owner_, gensym("getwind"), &window);
    return window && app::windowMenuCommand(window, id, true);
}

JedFrameComponent::JedFrameComponent(t_object *owner) : owner_(owner), accelerators_(owner) {
    addKeyListener(&accelerators_);
    buildChildren();
    setSize(640, 480);
}

JedFrameComponent::~JedFrameComponent() {
    // Taken off while accelerators_, a member of this frame, still exists.
    removeKeyListener(&accelerators_);
    deleteChildren();
}

void JedFrameComponent::buildChildren() {
    editor_ = std::make_unique<JedTextEditor>(owner_);
    findBar_ = std::make_unique<uikit::FindComponent>();
    findBar_->setTarget(owner_);
    // A plain search: no options (letter case never counts), no select-all,
    // and the steps always offered.
    findBar_->setOptionsShown(false);
    findBar_->setSelectAllEnabled(false);
    findBar_->setSteppingEnabled(true);
    // The stack is shown as a child here but belongs to editor_.
    addAndMakeVisible(editor_->annotations());
    addChildComponent(*findBar_);
    // Needs the finished editor, whose caret it reads at once.
    statusLine_ = std::make_unique<JedLineComponent>(owner_, *editor_);
    addAndMakeVisible(*statusLine_);
    // False limits this to the code editor's own events, leaving out those of its child
    // components.
    editor_->codeEditor().addMouseListener(statusLine_.get(), false);
    editor_->codeEditor().addChangeListener(statusLine_.get());
    resized();
}

void JedFrameComponent::deleteChildren() {
    if (editor_) {
        // Listeners go first, so nothing can reach the status line while the parts are taken down.
        editor_->codeEditor().removeAllChangeListeners();
        if (statusLine_) editor_->codeEditor().removeMouseListener(statusLine_.get());
    }
    // The frame lets go of its children before their owners delete them.
    removeAllChildren();
    editor_.reset();
    findBar_.reset();
    statusLine_.reset();
}

void JedFrameComponent::showFindBar(bool shown) {
    if (!findBar_) return;
    // resized() reads the bar's visibility, so this has to be set before it runs.
    findBar_->setVisible(shown);
    findBar_->setShown(shown);
    resized();
}

void JedFrameComponent::resized() {
    // A hidden bar takes no height, and the editor moves up to the top.
    const int f = findBar_ && findBar_->isVisible() ? kFindBarHeight : 0;
    if (findBar_) findBar_->setBounds(0, 0, getWidth(), f);
    // The height is held at zero when the window is lower than the bar and the status line
    // together.
    if (editor_) editor_->annotations().setBounds(0, f, getWidth(), std::max(0, getHeight() - f - JedLineComponent::kHeight));
    if (statusLine_) statusLine_->setBounds(0, getHeight() - JedLineComponent::kHeight, getWidth(), JedLineComponent::kHeight);
}

} // namespace tessel::dataview
