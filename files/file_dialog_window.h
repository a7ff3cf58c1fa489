// The file dialog the program shows: the toolkit's file browser with the
// whole filter list of the request beneath it ("All Files (*.*)" first), the
// files shown by the chosen entry's patterns, and, in a save dialog, the
// name's suffix following a change of entry. Modal, main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "files/file_dialogs_internal.h"

namespace tessel::files {

class FileDialogComponent : public juce::Component, private juce::FileBrowserListener {
public:
    explicit FileDialogComponent(const DialogRequest &request);
    ~FileDialogComponent() override;

    juce::FileBrowserComponent &browser() { return *browser_; }
    juce::ComboBox &filterList() { return filters_; }
    juce::Button &confirmButton() { return confirm_; }
    juce::Button &cancelButton() { return cancel_; }
    // The entry shown, 1-based as the request counts them.
    int selectedFilter() const { return filters_.getSelectedId(); }
    // The chosen native path once confirmed, else empty.
    const std::string &chosen() const { return chosen_; }

    void resized() override;

private:
    void filterChosen();
    void confirm();
    void selectionChanged() override {}
    void fileClicked(const juce::File &, const juce::MouseEvent &) override {}
    void fileDoubleClicked(const juce::File &) override { confirm(); }
    void browserRootChanged(const juce::File &) override {}

    DialogRequest request_;
    std::unique_ptr<juce::WildcardFileFilter> shown_; // the browser's filter, owned here
    std::unique_ptr<juce::FileBrowserComponent> browser_;
    juce::Label filterLabel_;
    juce::ComboBox filters_;
    juce::TextButton confirm_, cancel_{"Cancel"};
    std::string chosen_;
};

// Shows the request in a modal window; true with the chosen native path.
bool runFileDialog(const DialogRequest &request, std::string &chosen);

} // namespace tessel::files
