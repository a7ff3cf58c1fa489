// The completion popup's window, its list model and its key handling.
#include "dataview/completion/autocompletion_component.h"

#include <algorithm>
#include <cstdint>

#include "dataview/completion/autocompletion_content.h"
#include "dataview/completion/completion_helpers.h"
#include "graphics/surface.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

using completion::interfaceColour;
using completion::textOf;

namespace {

constexpr int kMinWidth = 250, kMinHeight = 150, kMaxSize = 5000;
constexpr int kBottomBorder = 20;
constexpr int kFirstWidth = 350, kFewestRows = 7, kMostRows = 10;
constexpr int kCloseButtonX = 7, kCloseButtonFromBottom = 15, kCloseButtonSize = 12;
constexpr int kHeaderTextX = 23;
constexpr float kHeaderShade = 0.075f;

enum Item { kTextCompletion = 0, kDescriptionsTags = 1, kArgumentsItem = 2, kAttributesItem = 3, kItems = 4 };

// Shared by every popup of the run: the size the user gave the last one
// and which items are open.
juce::Point<int> remembered;
bool itemOpen[kItems] = {true, true, true, true};

t_symbol *itemSymbol(int index) {
    static t_symbol *const symbols[kItems] = {gensym("text_completion"), gensym("descriptions_tags"),
                                              gensym("arguments"), gensym("attributes")};
    return index >= 0 && index < kItems ? symbols[index] : nullptr;
}

juce::String tr(const char *text) { return kernel::toolkitText(str_tr(text)); }

bool isMessageProvider(t_object *provider) { return provider && object_classname(provider) == gensym("message"); }

} // namespace

juce::Point<int> AutoCompletionComponent::rememberedSize() { return remembered; }

AutoCompletionComponent::AutoCompletionComponent(juce::Component &owner, juce::TextEditor &editor, t_object *provider,
                                                 double bottomMargin)
    : juce::ResizableWindow({}, juce::Colours::white, false), CompletionMatching(editor, provider),
      juce::ComponentMovementWatcher(&editor), owner_(owner), bottomMargin_(bottomMargin) {
    setOpaque(true);
    setWantsKeyboardFocus(false);
    setResizeLimits(kMinWidth, kMinHeight, kMaxSize, kMaxSize);
    setResizable(true, true);
    setBackgroundColour(juce::Colours::white);
    editor_.addListener(this);
    closeButton_ = std::make_unique<uikit::CloseButton>(tr("Done"));
    closeButton_->addListener(this);
    Component::addAndMakeVisible(*closeButton_);
    spaceAccepts = preferences_getlong("autocompletionspace") != 0;
}

AutoCompletionComponent::~AutoCompletionComponent() {
    closeButton_->removeListener(this);
    closeButton_.reset();
    close();
    editor_.removeListener(this);
}

int AutoCompletionComponent::getDesktopWindowStyleFlags() const {
    return juce::ResizableWindow::getDesktopWindowStyleFlags() | juce::ComponentPeer::windowIsTemporary |
           juce::ComponentPeer::windowIgnoresKeyPresses;
}

juce::BorderSize<int> AutoCompletionComponent::getBorderThickness() { return {0, 0, kBottomBorder, 0}; }

void AutoCompletionComponent::paint(juce::Graphics &g) {
    g.fillAll(interfaceColour("toolbar_background_active"));
}

void AutoCompletionComponent::resized() {
    juce::ResizableWindow::resized();
    if (juce::Component *content = getContentComponent()) {
        if (content->getWidth() > 0) remembered.x = content->getWidth();
        if (content->getHeight() > 0) remembered.y = content->getHeight();
    }
    if (closeButton_)
        closeButton_->setBounds(kCloseButtonX, getHeight() - kCloseButtonFromBottom, kCloseButtonSize,
                                kCloseButtonSize);
}

// ---- showing and hiding ----

void AutoCompletionComponent::showOrClose(const juce::String &text, bool show) {
    if (!show) {
        close();
        return;
    }
    showList();
    setStoredText(text);
    list_->updateContent();
    if (mode() != kObjectName) list_->scrollToEnsureRowIsOnscreen(0);
    updateSize();
    list_->repaint();
}

void AutoCompletionComponent::showList() {
    if (!list_) {
        list_ = std::make_unique<uikit::HierarchicalListBox>(this);
        auto content = std::make_unique<AutoCompletionContentComp>(*list_);
        content->showDescription(false);
        content_ = content.get();
        setContentOwned(content.release(), false);
        list_->setWantsKeyboardFocus(false);
        list_->setRowHeight(kRowHeight);
        list_->getViewport()->setScrollBarsShown(true, false);
        closeButton_->toFront(false);
    }
    if (isOnDesktop()) return;
    placeBelowEditor();
    addToDesktop(getDesktopWindowStyleFlags());
    setAlwaysOnTop(true);
    setVisible(true);
}

void AutoCompletionComponent::close() {
    forgetObjectInfo();
    content_ = nullptr;
    clearContentComponent();
    list_.reset();
    if (isOnDesktop()) removeFromDesktop();
    setVisible(false);
}

void AutoCompletionComponent::updateSize() {
    if (!content_) return;
    if (remembered.x != 0 || remembered.y != 0) {
        setContentComponentSize(remembered.x, remembered.y);
        return;
    }
    const int rows = std::clamp(list_ ? list_->getNumRows() : 0, kFewestRows, kMostRows);
    setContentComponentSize(kFirstWidth, rows * kRowHeight);
}

void AutoCompletionComponent::placeBelowEditor() {
    const juce::Point<int> at = editor_.getScreenPosition();
    setTopLeftPosition(at.x, at.y + int(editor_.getHeight() + bottomMargin_));
    editorHeight_ = editor_.getHeight();
}

void AutoCompletionComponent::followEditor() {
    if (editor_.getHeight() != editorHeight_) placeBelowEditor();
}

void AutoCompletionComponent::componentMovedOrResized(bool moved, bool) {
    if (moved) close();
}

// ---- the window side of the matching ----

void AutoCompletionComponent::selectListRow(int section, int row) {
    if (!list_) return;
    list_->selectRow(list_->getRowForItem(itemSymbol(section), row));
}

void AutoCompletionComponent::deselectAllRows() {
    if (list_) list_->deselectAllRows();
}

void AutoCompletionComponent::showDescriptionPane(bool shown) {
    if (content_) content_->showDescription(shown);
}

void AutoCompletionComponent::setDescription(const juce::String &text) {
    if (content_) content_->setDescription(text);
}

void AutoCompletionComponent::openArgumentItems(bool argumentsOpen) {
    itemOpen[kArgumentsItem] = argumentsOpen;
    itemOpen[kAttributesItem] = !argumentsOpen;
    if (list_) list_->updateContent();
}

// ---- keys ----

bool AutoCompletionComponent::handleKey(const juce::KeyPress &key) {
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey) {
        close();
        return false;
    }
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey) {
        deleting = true;
        return false;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
        if (!list_) return false;
        if (code == juce::KeyPress::downKey && !key.getModifiers().isShiftDown())
            list_->selectNextSelectableRow();
        else
            list_->selectPreviousSelectableRow();
        applySelectedRow();
        return true;
    }
    if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey) {
        acceptHighlight();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) return false;
    if (key.getTextCharacter() >= ' ' && !key.getModifiers().isCtrlDown()) textChanged(false);
    return false;
}

bool AutoCompletionComponent::acceptInlineCompletion() {
    if (spaceAccepts && !editor_.getHighlightedRegion().isEmpty() && inlineActive)
        editor_.setCaretPosition(editor_.getHighlightedRegion().getEnd());
    inlineActive = false;
    return false;
}

void AutoCompletionComponent::acceptHighlight() {
    const juce::Range<int> range = editor_.getHighlightedRegion();
    if (!range.isEmpty() && inlineActive) editor_.setCaretPosition(range.getEnd());
}

void AutoCompletionComponent::applySelectedRow() {
    if (!list_) return;
    const int flat = list_->getSelectedRow();
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (flat < 0 || !list_->getItemForRow(flat, item, row, header) || header) return;
    if (mode() == kObjectName) {
        inlineActive = true;
        nameRowChosen(itemIndexOf(item), row);
    } else {
        rowChosen(item, row);
    }
}

void AutoCompletionComponent::textEditorTextChanged(juce::TextEditor &) {
    if (ownChange) {
        ownChange = false;
        return;
    }
    deselectAllRows();
    setDescription({});
    const juce::Range<int> range = editor_.getHighlightedRegion();
    if (inlineActive && deleting && !range.isEmpty() && editor_.getCaretPosition() != 0) {
        const int at = editor_.getCaretPosition() - 1;
        editor_.setHighlightedRegion({at, at + 1});
    }
    textChanged(!deleting);
    deleting = false;
    if (inlineActive && editor_.getHighlightedRegion().isEmpty()) inlineActive = false;
}

// ---- the list model ----

int AutoCompletionComponent::itemIndexOf(void *item) const {
    for (int i = 0; i < kItems; ++i)
        if (item == itemSymbol(i)) return i;
    return -1;
}

int AutoCompletionComponent::getNumItems() {
    if (mode() != kObjectName) return 2;
    return isMessageProvider(provider()) ? 1 : 2;
}

void *AutoCompletionComponent::getItem(int index) {
    if (mode() == kObjectName) return index == 0 || index == 1 ? itemSymbol(index) : nullptr;
    return itemSymbol(index == 0 ? kArgumentsItem : kAttributesItem);
}

bool AutoCompletionComponent::isItemOpen(void *item) {
    const int i = itemIndexOf(item);
    return i >= 0 && itemOpen[i];
}

void AutoCompletionComponent::setItemOpen(void *item, bool open) {
    if (const int i = itemIndexOf(item); i >= 0) itemOpen[i] = open;
}

bool AutoCompletionComponent::hasHeader(void *) { return mode() != kObjectName; }

void AutoCompletionComponent::selectionLeftList() { editor_.setText(storedText(), true); }

int AutoCompletionComponent::getNumRows(void *item) {
    switch (itemIndexOf(item)) {
    case kTextCompletion:
    case kDescriptionsTags:
        return int(section(itemIndexOf(item)).count);
    case kArgumentsItem:
        return int(argumentCount());
    case kAttributesItem:
        return int(matchingAttributeCount());
    default:
        return 0;
    }
}

juce::String AutoCompletionComponent::getItemName(void *item) {
    static t_symbol *const nameMatches = gensym("name_matches");
    const int i = itemIndexOf(item);
    if (i == kTextCompletion) return tr("Text Completion");
    if (i == kDescriptionsTags) return tr("Descriptions and Tags");
    if (item == nameMatches) return tr("Name Matches");
    if (i != kArgumentsItem && i != kAttributesItem) return {};
    juce::String name;
    if (!loadedObjectName().isEmpty() && infoAvailable()) name << loadedObjectName() << " ";
    name << tr(i == kArgumentsItem ? "Arguments" : "Attributes");
    const t_atom_long n = i == kArgumentsItem ? argumentCount() : attributeCount();
    if (n != 0) name << " (" << juce::String(n) << ")";
    return name;
}

bool AutoCompletionComponent::showsRowCount(void *item) {
    const int i = itemIndexOf(item);
    return i != kArgumentsItem && i != kAttributesItem;
}

void AutoCompletionComponent::getRowContent(void *item, int row, juce::Image &icon, juce::String &text,
                                            juce::String &detail) {
    const int i = itemIndexOf(item);
    if (i == kTextCompletion || i == kDescriptionsTags) {
        const Section &s = section(i);
        if (row < 0 || row >= s.count || !s.names || !s.names[row]) return;
        text = textOf(s.names[row]->s_name);
        const char *nameText = nullptr;
        t_jsurface *surface = nullptr;
        if (provider())
            object_method(provider(), gensym("getnametextandicon"), s.names[row], s.kinds ? s.kinds[row] : nullptr,
                          &nameText, &surface);
        detail = nameText && *nameText ? "- " + textOf(nameText) : juce::String();
        if (surface && surface->image.isValid()) icon = surface->image;
        return;
    }
    if (i == kArgumentsItem) {
        const t_autocompletion_argument *a = argument(row);
        if (!a) return;
        text = textOf(a->name ? a->name->s_name : "");
        if (!a->type) return;
        detail = a->optional ? "(" + textOf(a->type) + ")" : "(" + textOf(a->type) + ", " + tr("required") + ")";
        return;
    }
    if (i == kAttributesItem) {
        const t_autocompletion_attribute *a = matchingAttribute(row);
        if (!a) return;
        text = "@" + textOf(a->name ? a->name->s_name : "");
        if (!a->type) return;
        juce::String type = a->size >= 2 ? juce::String(a->size) + " " + textOf(a->type) + "s" : textOf(a->type);
        const bool labelled = a->label && *a->label && juce::String(a->label) != "TEXT_HERE";
        detail = "(" + type + ")" + (labelled ? " - " + textOf(a->label) : juce::String());
    }
}

void AutoCompletionComponent::rowChosen(void *item, int row) {
    const int i = itemIndexOf(item);
    if (i == kArgumentsItem)
        argumentRowChosen(row);
    else if (i == kAttributesItem)
        attributeRowChosen(row);
    else
        nameRowChosen(i, row);
}

void AutoCompletionComponent::rowClicked(void *item, int row, const juce::MouseEvent &) { rowChosen(item, row); }

void AutoCompletionComponent::rowDoubleClicked(void *item, int row, const juce::MouseEvent &) {
    if (mode() != kObjectName) return;
    nameRowChosen(itemIndexOf(item), row);
    // The list is in the middle of its own mouse event: it goes once that
    // has returned.
    juce::Component::SafePointer<AutoCompletionComponent> self(this);
    juce::MessageManager::callAsync([self] {
        if (!self) return;
        self->close();
        const juce::Range<int> range = self->editor_.getHighlightedRegion();
        if (!range.isEmpty() && self->inlineActive) self->editor_.setCaretPosition(range.getEnd());
    });
}

void AutoCompletionComponent::rowSelected(void *item, int row) {
    if (mode() != kObjectName) return;
    nameRowChosen(itemIndexOf(item), row);
    if (list_) list_->scrollToEnsureRowIsOnscreen(list_->getRowForItem(item, row));
}

bool AutoCompletionComponent::paintHeader(void *item, juce::Graphics &g, int width, int height, bool) {
    if (mode() == kObjectName) return false;
    const juce::Colour top = interfaceColour("refbar_stripe2").brighter(kHeaderShade);
    const juce::Colour bottom = interfaceColour("inspector_background").darker(kHeaderShade);
    g.setGradientFill(juce::ColourGradient(top, 0, 0, bottom, 0, float(height), false));
    g.fillRect(0, 0, width, height);
    g.setColour(interfaceColour("refbar_headerline"));
    g.fillRect(0, 0, width, 1);
    paintDisclosure(item, g, width, height, isItemOpen(item), false);
    g.setColour(juce::Colours::white);
    g.setFont(getHeaderFont(item));
    g.drawText(getItemName(item), kHeaderTextX, 0, std::max(0, width - kHeaderTextX), height,
               juce::Justification::centredLeft, true);
    return true;
}

juce::Colour AutoCompletionComponent::getRowTextColour(void *, int, bool) {
    return interfaceColour("toolbar_enabled_off", kRowText);
}

juce::Colour AutoCompletionComponent::getRowBackground(void *item, int row, bool selected) {
    if (selected) return interfaceColour("inspector_selectedrow");
    const int flat = list_ ? list_->getRowForItem(item, row) : row;
    return interfaceColour(flat % 2 ? "inspector_background" : "refbar_stripe2");
}

void AutoCompletionComponent::paintBackground(juce::Graphics &g, juce::Rectangle<int> area) {
    g.setColour(interfaceColour("inspector_background"));
    g.fillRect(area);
}

} // namespace tessel::dataview
