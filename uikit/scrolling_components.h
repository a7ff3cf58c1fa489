// The toolkit's scrolling components as the program uses them: a viewport,
// a list, a table, a tree and a text editor whose scroll bars follow the
// "Show Scroll Bars" preference (hidden until used while it says
// "Dynamically"). Each takes the setting when made and again when its look
// changes. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "uikit/dynamic_scroll_bars.h"

namespace tessel::uikit {

class TesselViewport : public juce::Viewport {
public:
    explicit TesselViewport(const juce::String &name = {});
    ~TesselViewport() override;
    DynamicScrollBarManager &dynamicScrollBars() { return *bars_; }
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<DynamicScrollBarManager> bars_;
};

class TesselListBox : public juce::ListBox {
public:
    explicit TesselListBox(const juce::String &name = {}, juce::ListBoxModel *model = nullptr);
    ~TesselListBox() override;
    DynamicScrollBarManager &dynamicScrollBars() { return *bars_; }
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<DynamicScrollBarManager> bars_;
};

class TesselTableListBox : public juce::TableListBox {
public:
    explicit TesselTableListBox(const juce::String &name = {}, juce::TableListBoxModel *model = nullptr);
    ~TesselTableListBox() override;
    DynamicScrollBarManager &dynamicScrollBars() { return *bars_; }
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<DynamicScrollBarManager> bars_;
};

class TesselTreeView : public juce::TreeView {
public:
    explicit TesselTreeView(const juce::String &name = {});
    ~TesselTreeView() override;
    DynamicScrollBarManager &dynamicScrollBars() { return *bars_; }
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<DynamicScrollBarManager> bars_;
};

class TesselTextEditor : public juce::TextEditor {
public:
    explicit TesselTextEditor(const juce::String &name = {});
    ~TesselTextEditor() override;
    DynamicScrollBarManager &dynamicScrollBars() { return *bars_; }
    void lookAndFeelChanged() override;

private:
    std::unique_ptr<DynamicScrollBarManager> bars_;
};

} // namespace tessel::uikit
