// The toolbar's search field "toolbarsearchbar": Return searches; typing
// searches on every change only when the window's view has an owner that
// searches itself. A search goes to that owner's "performsearch", else
// opens the universal browser on the text. Main thread only.
#pragma once

#include "inspector/toolbar/toolbar_control.h"
#include "uikit/clearable_text_editor.h"

namespace tessel::inspector {

class ToolbarSearchBarComponent : public ToolbarControlComponent,
                                  private juce::TextEditor::Listener,
                                  public uikit::ClearableTextEditorListener {
public:
    static constexpr int kFieldHeight = 22;

    ToolbarSearchBarComponent(ToolbarItem *item, t_object *object, t_jcontrol *control);
    ~ToolbarSearchBarComponent() override;

    uikit::ClearableTextEditor &field() { return field_; }

    void resized() override;
    void enablementChanged() override;
    // Made before it has a window, the field takes its colours again once
    // it is in one.
    void parentHierarchyChanged() override { enablementChanged(); }

private:
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override { search(); }
    void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
    void textEditorFocusLost(juce::TextEditor &) override {}
    void search();

    uikit::ClearableTextEditor field_;
};

void toolbarsearchbar_initclass();

} // namespace tessel::inspector
