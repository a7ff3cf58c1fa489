// The completion popup of an object box: a small borderless window under
// the box being typed into, listing the names that complete the typed word
// (or, past the name, the object's arguments and attributes) in a
// hierarchical list whose model it is. It never takes the keyboard focus:
// the box's text editor keeps it and hands keys on. The box's text field
// makes one when editing begins and deletes it when editing ends; in
// between it shows and hides itself as the text changes. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "dataview/completion/completion_matching.h"
#include "uikit/close_button.h"
#include "uikit/hierarchical_list_box.h"
#include "uikit/hierarchical_list_box_model.h"

namespace tessel::dataview {

class AutoCompletionContentComp;

class AutoCompletionComponent : public juce::ResizableWindow,
                                public CompletionMatching,
                                public uikit::HierarchicalListBoxModel,
                                private juce::TextEditor::Listener,
                                private juce::ComponentMovementWatcher,
                                private juce::Button::Listener {
public:
    // The box's component, its text editor, the provider (the box object's
    // answer to "autocompletion") and the text field's bottom margin.
    AutoCompletionComponent(juce::Component &owner, juce::TextEditor &editor, t_object *provider, double bottomMargin);
    ~AutoCompletionComponent() override;

    // A key the box's editor passes on; true when consumed.
    bool handleKey(const juce::KeyPress &key);
    // The space bar, before it is typed: accepts a highlighted completion
    // when the preference says so. Never consumes the key.
    bool acceptInlineCompletion();
    // After each change of the editor's text.
    void followEditor();
    void close() override;

    uikit::HierarchicalListBox *listBox() const { return list_.get(); }
    bool isShown() const { return isOnDesktop() && isVisible(); }

    // The remembered content size of the run's popups (0 until laid out).
    static juce::Point<int> rememberedSize();

    // Window.
    int getDesktopWindowStyleFlags() const override;
    juce::BorderSize<int> getBorderThickness() override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDrag(const juce::MouseEvent &) override {}
    void focusGained(FocusChangeType) override {}

    // List model.
    int getNumItems() override;
    void *getItem(int index) override;
    bool isItemOpen(void *item) override;
    void setItemOpen(void *item, bool open) override;
    bool isItemExpanded(void *) override { return true; }
    void setItemExpanded(void *, bool) override {}
    bool hasHeader(void *) override;
    void selectionLeftList() override;
    int getNumRows(void *item) override;
    juce::String getItemName(void *item) override;
    bool showsRowCount(void *item) override;
    void getRowContent(void *item, int row, juce::Image &icon, juce::String &text, juce::String &detail) override;
    void rowClicked(void *item, int row, const juce::MouseEvent &) override;
    void rowDoubleClicked(void *item, int row, const juce::MouseEvent &) override;
    void rowSelected(void *item, int row) override;
    bool paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Colour getRowTextColour(void *item, int row, bool selected) override;
    juce::Colour getRowBackground(void *item, int row, bool selected) override;
    int getRowHeight() override { return kRowHeight; }
    bool wrapsSelection() override { return true; }
    bool leavesListAtEnds() override { return mode() == kObjectName; }
    void paintBackground(juce::Graphics &g, juce::Rectangle<int> area) override;

    static constexpr int kRowHeight = 20;

protected:
    void showOrClose(const juce::String &text, bool show) override;
    bool hasList() const override { return list_ != nullptr; }
    void selectListRow(int section, int row) override;
    void deselectAllRows() override;
    void showDescriptionPane(bool shown) override;
    void setDescription(const juce::String &text) override;
    void openArgumentItems(bool argumentsOpen) override;

private:
    void showList();
    void updateSize();
    void placeBelowEditor();
    void applySelectedRow();
    void acceptHighlight();
    // The section (0 or 1) of a name item, the argument (2) or attribute
    // (3) item, or -1.
    int itemIndexOf(void *item) const;
    void rowChosen(void *item, int row);

    // Editor, movement and button notifications.
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override { close(); }
    void textEditorEscapeKeyPressed(juce::TextEditor &) override { close(); }
    void textEditorFocusLost(juce::TextEditor &) override {}
    void componentMovedOrResized(bool moved, bool resized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}
    void buttonClicked(juce::Button *) override { close(); }

    juce::Component &owner_;
    std::unique_ptr<uikit::HierarchicalListBox> list_;
    AutoCompletionContentComp *content_ = nullptr; // owned as the window's content
    std::unique_ptr<uikit::CloseButton> closeButton_;
    int editorHeight_ = 0;
    double bottomMargin_;
};

} // namespace tessel::dataview
