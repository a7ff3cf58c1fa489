// The scrolling components: each owns the manager of its viewport's bars
// (a text editor's viewport is its one viewport child).
#include "uikit/scrolling_components.h"

namespace tessel::uikit {

namespace {

// Looks at direct children only and returns the first viewport in child order, or null when there
// is none.
juce::Viewport *viewportChild(juce::Component &c) {
    for (juce::Component *child : c.getChildren())
        if (auto *v = dynamic_cast<juce::Viewport *>(child)) return v;
    return nullptr;
}

} // namespace

// The juce::Viewport base is complete before bars_ is made, so the manager can be given *this
// here.
TesselViewport::TesselViewport(const juce::String &name)
    : juce::Viewport(name), bars_(std::make_unique<DynamicScrollBarManager>(*this)) {}
// Drops the manager before the base viewport it was made for is torn down.
TesselViewport::~TesselViewport() { bars_.reset(); }
void TesselViewport::lookAndFeelChanged() {
    juce::Viewport::lookAndFeelChanged();
    // Runs after the base has handled the change; bars_ is null once the destructor has reset it.
    if (bars_) bars_->updateFromLookAndFeel();
}

// The juce::ListBox constructor makes the list's viewport, so getViewport() can be dereferenced in
// the initialiser.
TesselListBox::TesselListBox(const juce::String &name, juce::ListBoxModel *model)
    : juce::ListBox(name, model), bars_(std::make_unique<DynamicScrollBarManager>(*getViewport())) {}
TesselListBox::~TesselListBox() { bars_.reset(); }
void TesselListBox::lookAndFeelChanged() {
    juce::ListBox::lookAndFeelChanged();
    if (bars_) bars_->updateFromLookAndFeel();
}

TesselTableListBox::TesselTableListBox(const juce::String &name, juce::TableListBoxModel *model)
    : juce::TableListBox(name, model), bars_(std::make_unique<DynamicScrollBarManager>(*getViewport())) {}
TesselTableListBox::~TesselTableListBox() { bars_.reset(); }
void TesselTableListBox::lookAndFeelChanged() {
    juce::TableListBox::lookAndFeelChanged();
    if (bars_) bars_->updateFromLookAndFeel();
}

// As with the list, the tree's viewport exists once the base is constructed.
TesselTreeView::TesselTreeView(const juce::String &name)
    : juce::TreeView(name), bars_(std::make_unique<DynamicScrollBarManager>(*getViewport())) {}
TesselTreeView::~TesselTreeView() { bars_.reset(); }
void TesselTreeView::lookAndFeelChanged() {
    juce::TreeView::lookAndFeelChanged();
    if (bars_) bars_->updateFromLookAndFeel();
}

// juce::TextEditor has no public getter for its viewport, so the body searches the children the
// base constructor added.
TesselTextEditor::TesselTextEditor(const juce::String &name) : juce::TextEditor(name) {
    juce::Viewport *v = viewportChild(*this);
    jassert(v != nullptr); // every text editor makes its viewport when it is made
    // Without a viewport bars_ stays null, which lookAndFeelChanged tests for.
    if (v) bars_ = std::make_unique<DynamicScrollBarManager>(*v);
}
TesselTextEditor::~TesselTextEditor() { bars_.reset(); }
void TesselTextEditor::lookAndFeelChanged() {
    juce::TextEditor::lookAndFeelChanged();
    if (bars_) bars_->updateFromLookAndFeel();
}

} // namespace tessel::uikit
