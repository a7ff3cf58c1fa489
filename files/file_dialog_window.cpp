// The program's file dialog over the toolkit's file browser. The toolkit's
// own chooser takes one wildcard list and tells nothing of a change of
// filter, so this dialog carries the filter list itself: the browser shows
// the chosen entry's files, and a save dialog's name takes the entry's
// suffix as the rename rule says.
#include "files/file_dialog_window.h"

#include "kernel/toolkit_text.h"

namespace tessel::files {

namespace {

// Builds and runs the modal dialog around a browser component. runFileDialog puts a
// FileDialogComponent on the stack, shows it in a window and reads the chosen path back after the
// modal loop ends. Inside the component, a change in the filter list goes through filterChosen,
// which swaps the browser's filter and may rename the file being saved; the confirm button and a
// double click both go through confirm. The window's result is 1 for a confirmed choice and
// anything else for none.
constexpr int kWidth = 600, kHeight = 440, kRow = 28, kGap = 8, kButtonWidth = 90, kLabelWidth = 70;

int browserFlags(DialogKind kind) {
    using Browser = juce::FileBrowserComponent;
    switch (kind) {
    case DialogKind::Open: return Browser::openMode | Browser::canSelectFiles;
    case DialogKind::Save: return Browser::saveMode | Browser::canSelectFiles;
    case DialogKind::Folder: break;
    }
    return Browser::openMode | Browser::canSelectDirectories;
}

// A filter entry's patterns as the browser reads them: "*.*", everything
// on this system as on the one the entries were written for, is "*".
juce::String browserPatterns(const DialogFilter &f) {
    return f.pattern == "*.*" ? juce::String("*") : tessel::kernel::toolkitText(f.pattern.c_str());
}

// Without an initial folder the browser starts in the working directory. For a save with a
// proposed name the result is a file inside the folder, not the folder itself, so the browser
// opens there with the name filled in.
juce::File startingFile(const DialogRequest &r) {
    juce::File folder = r.initialFolder.empty() ? juce::File::getCurrentWorkingDirectory()
                                                : juce::File(tessel::kernel::toolkitText(r.initialFolder.c_str()));
    if (r.kind == DialogKind::Save && !r.proposedName.empty())
        return folder.getChildFile(tessel::kernel::toolkitText(r.proposedName.c_str()));
    return folder;
}

const char *defaultTitle(DialogKind kind) {
    switch (kind) {
    case DialogKind::Open: return "Open";
    case DialogKind::Save: return "Save As";
    case DialogKind::Folder: break;
    }
    return "Choose a Folder";
}

} // namespace

FileDialogComponent::FileDialogComponent(const DialogRequest &request) : request_(request) {
    const bool filtered = request_.kind != DialogKind::Folder && !request_.filters.empty();
    // Filter numbers are 1-based and 0 means no filter. An out-of-range request is clamped: with
    // three filters, 7 becomes 3 and 0 becomes 1, so the index below stays inside the vector.
    const int initial = filtered ? juce::jlimit(1, int(request_.filters.size()), request_.initialFilter) : 0;
    if (filtered) {
        const DialogFilter &f = request_.filters[size_t(initial - 1)];
        // The second pattern is for folders; "*" keeps them all visible so that the user can still
        // move around while files are filtered.
        shown_ = std::make_unique<juce::WildcardFileFilter>(browserPatterns(f), "*",
                                                            tessel::kernel::toolkitText(f.description.c_str()));
    }
    browser_ = std::make_unique<juce::FileBrowserComponent>(browserFlags(request_.kind), startingFile(request_),
                                                            shown_.get(), nullptr);
    browser_->addListener(this);
    addAndMakeVisible(*browser_);
    // Combo box ids start at 1 because JUCE keeps 0 for "nothing selected"; the ids therefore
    // equal the request's filter numbers.
    for (size_t i = 0; i < request_.filters.size(); ++i)
        filters_.addItem(tessel::kernel::toolkitText(request_.filters[i].description.c_str()), int(i) + 1);
    filterLabel_.setText("Show:", juce::dontSendNotification);
    filterLabel_.attachToComponent(&filters_, true);
    if (filtered) {
        // Selecting silently keeps the initial entry from counting as a change, which in a save
        // dialog could rename the proposed file.
        filters_.setSelectedId(initial, juce::dontSendNotification);
        filters_.onChange = [this] { filterChosen(); };
        addAndMakeVisible(filters_);
        addAndMakeVisible(filterLabel_);
    }
    confirm_.setButtonText(request_.kind == DialogKind::Save     ? "Save"
                           : request_.kind == DialogKind::Folder ? "Choose"
                                                                 : "Open");
    confirm_.onClick = [this] { confirm(); };
    cancel_.onClick = [this] {
        // The window is looked up at the click, since the component has no parent yet while it is
        // being constructed.
        if (auto *w = findParentComponentOfClass<juce::DialogWindow>()) w->exitModalState(0);
    };
    addAndMakeVisible(confirm_);
    addAndMakeVisible(cancel_);
    // Setting the size calls resized(), which uses the browser and asks whether the filter list is
    // visible, so this stays last.
    setSize(kWidth, kHeight);
}

FileDialogComponent::~FileDialogComponent() {
    browser_->removeListener(this);
    browser_.reset(); // before the filter it points to
}

void FileDialogComponent::resized() {
    juce::Rectangle<int> r = getLocalBounds().reduced(kGap);
    juce::Rectangle<int> buttons = r.removeFromBottom(kRow);
    cancel_.setBounds(buttons.removeFromRight(kButtonWidth));
    buttons.removeFromRight(kGap);
    confirm_.setBounds(buttons.removeFromRight(kButtonWidth));
    r.removeFromBottom(kGap);
    // A dialog without filters never shows the list, and the browser takes its row. At 440 high,
    // the browser gets 352 with the list and 388 without it.
    if (filters_.isVisible()) {
        juce::Rectangle<int> row = r.removeFromBottom(kRow);
        row.removeFromLeft(kLabelWidth);
        filters_.setBounds(row);
        r.removeFromBottom(kGap);
    }
    browser_->setBounds(r);
}

void FileDialogComponent::filterChosen() {
    const int selected = filters_.getSelectedId();
    if (selected < 1 || size_t(selected) > request_.filters.size()) return;
    const DialogFilter &f = request_.filters[size_t(selected - 1)];
    auto next = std::make_unique<juce::WildcardFileFilter>(browserPatterns(f), "*",
                                                           tessel::kernel::toolkitText(f.description.c_str()));
    // The browser keeps only a raw pointer, so it is given the new filter before the old one is
    // destroyed by the move.
    browser_->setFileFilter(next.get());
    shown_ = std::move(next);
    if (request_.kind != DialogKind::Save) return;
    const std::string path = browser_->getSelectedFile(0).getFullPathName().toStdString();
    const std::string renamed = renameForFilter(path, request_.filters, selected, request_.defaultExtension);
    // An empty result means the current name should stay.
    if (!renamed.empty()) browser_->setFileName(tessel::kernel::toolkitText(renamed.c_str()));
}

void FileDialogComponent::confirm() {
    if (!browser_->currentFileIsValid()) return;
    const juce::File f = browser_->getSelectedFile(0);
    // The replace prompt runs its own modal loop, during which this component may be deleted. The
    // safe pointer turns null then, and no member may be touched after the prompt until it has
    // been checked.
    juce::Component::SafePointer<FileDialogComponent> self(this);
#if JUCE_MODAL_LOOPS_PERMITTED
    if (request_.kind == DialogKind::Save && f.existsAsFile() &&
        !juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "File already exists",
                                            f.getFileName() + " already exists. Do you want to replace it?",
                                            "Replace", "Cancel", this))
        return;
#endif
    if (!self) return;
    chosen_ = f.getFullPathName().toStdString();
    if (auto *w = findParentComponentOfClass<juce::DialogWindow>()) w->exitModalState(1);
}

bool runFileDialog(const DialogRequest &request, std::string &chosen) {
#if JUCE_MODAL_LOOPS_PERMITTED
    FileDialogComponent content(request);
    juce::DialogWindow::LaunchOptions options;
    // The content lives on this stack frame, so the window must not delete it; it also has to
    // outlive runModal because the chosen path is read from it afterwards.
    options.content.setNonOwned(&content);
    options.dialogTitle =
        tessel::kernel::toolkitText(request.title.empty() ? defaultTitle(request.kind) : request.title.c_str());
    options.dialogBackgroundColour = juce::Colours::lightgrey;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    // Escape, the close button and Cancel all end here with a result other than 1, leaving the
    // caller's string unchanged.
    if (options.runModal() != 1 || content.chosen().empty()) return false;
    chosen = content.chosen();
    return true;
#else
    (void)request;
    (void)chosen;
    return false;
#endif
}

} // namespace tessel::files
