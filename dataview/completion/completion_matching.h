// What the completion popup of an object box knows and decides, without
// its window: the provider it asks (the box object, through the completion
// messages), the three token modes (the object name, its arguments, its
// attributes), the two name sections with their ranked results, the
// argument and attribute records of the typed name, and how a chosen name
// or attribute is written back into the box's text editor. The window side
// (showing, closing, the list's selection, the description pane) is left
// to the class that shows it. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/dataview/autocompletion.h"
#include "tessel/kernel/types.h"

namespace tessel::dataview {

class CompletionMatching {
public:
    enum TokenMode { kObjectName = 0, kArguments = 1, kAttributes = 2 };

    // One name section: its names with their kinds, owned (kernel blocks).
    struct Section {
        t_symbol **names = nullptr;
        t_symbol **kinds = nullptr;
        t_atom_long count = 0;
    };

    CompletionMatching(juce::TextEditor &editor, t_object *provider);
    virtual ~CompletionMatching();
    CompletionMatching(const CompletionMatching &) = delete;
    CompletionMatching &operator=(const CompletionMatching &) = delete;

    // Re-evaluates the editor's text; inline completion only when allowed.
    void textChanged(bool allowInline);
    // Asks the provider what the caret is in; the text becomes the text
    // from its first non-blank character.
    int tokenMode(juce::String &text, int caret);
    void matchNames(const juce::String &text);
    // -1 when nothing was completed, else the row whose name was.
    int inlineComplete(const juce::String &text);
    // The caret position before the text changed, or -1 when it did not.
    int replaceNameText(const juce::String &name);
    void insertAttributeText(const juce::String &text);
    void applyText(const juce::String &text);
    void loadObjectInfo(const juce::String &name);
    void matchAttributes();
    void updateArguments(const juce::String &text, int oldMode);
    void updateAttributes(const juce::String &text, int oldMode);
    void showDescription(t_symbol *name, t_symbol *kind);
    // Always empty: the editor already holds an accepted completion.
    juce::String getInlineCompletionText() const { return {}; }

    // A chosen row, as the list's events report it.
    void nameRowChosen(int section, int row);
    void attributeRowChosen(int matchingRow);
    void argumentRowChosen(int row);
    // Forgets the loaded object name, so the next argument mode asks again.
    void forgetObjectInfo();

    int mode() const { return mode_; }
    const Section &section(int index) const { return index == 0 ? textSection_ : tagSection_; }
    int defaultRow() const { return defaultRow_; }
    const juce::String &storedText() const { return storedText_; }
    void setStoredText(const juce::String &text) { storedText_ = text; }
    const juce::String &loadedObjectName() const { return loadedName_; }
    t_atom_long argumentCount() const { return argumentCount_; }
    const t_autocompletion_argument *argument(int i) const;
    t_atom_long attributeCount() const { return attributeCount_; }
    t_atom_long matchingAttributeCount() const { return matchingCount_; }
    // The i-th attribute whose name matches the filter, or null.
    const t_autocompletion_attribute *matchingAttribute(int i) const;
    bool infoAvailable() const { return infoAvailable_; }
    t_object *provider() const { return provider_; }

    bool ownChange = false;   // the next change notification is the popup's own
    bool inlineActive = false; // an inline completion is highlighted
    bool deleting = false;    // the last key was backspace or delete
    bool spaceAccepts = true; // "autocompletionspace"
    bool nameDiffers = false;

protected:
    // The window side.
    virtual void close() = 0;
    virtual void showOrClose(const juce::String &text, bool show) = 0;
    virtual bool hasList() const = 0;
    virtual void selectListRow(int section, int row) = 0;
    virtual void deselectAllRows() = 0;
    virtual void showDescriptionPane(bool shown) = 0;
    virtual void setDescription(const juce::String &text) = 0;
    // Entering argument or attribute mode: which of the two items is open.
    virtual void openArgumentItems(bool argumentsOpen) = 0;

    juce::TextEditor &editor_;

private:
    void query(Section &into, const juce::String &word, t_atom_long type);
    void freeRecords();

    t_object *provider_;
    juce::String storedText_;
    Section textSection_, tagSection_;
    int defaultRow_ = -1;
    int mode_ = kObjectName;
    bool infoAvailable_ = false;
    juce::String loadedName_;
    t_autocompletion_argument *arguments_ = nullptr;
    t_atom_long argumentCount_ = 0;
    t_autocompletion_attribute *attributes_ = nullptr;
    t_atom_long attributeCount_ = 0;
    t_atom_long matchingCount_ = 0;
    juce::String attributeFilter_;
};

} // namespace tessel::dataview
