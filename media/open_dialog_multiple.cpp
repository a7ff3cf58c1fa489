// The multiple-selection open dialog: the toolkit's file chooser for files
// (every file offered) or folders, one or several, and the chosen paths
// turned into the runtime's path records: a file's folder and name, or a
// folder itself, each folder entered in the path table when it is new.
#include "media/open_dialog_multiple.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

#include "kernel/fourcc.h"
#include "kernel/main_thread.h"
#include "kernel/toolkit_text.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/media/file_dialog.h"

namespace tessel::media {

namespace {

MultipleDialogRunner runner = nullptr;

constexpr const char *kAllDocuments = "*.*";

bool chooserRunner(const MultipleDialogRequest &r, std::vector<std::string> &chosen) {
    int flags = juce::FileBrowserComponent::openMode;
    flags |= r.folders ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles;
    if (r.multiple) flags |= juce::FileBrowserComponent::canSelectMultipleItems;
    juce::FileChooser chooser(r.folders ? "Choose Folders" : "Open", juce::File(), r.folders ? "" : kAllDocuments);
    if (!chooser.showDialog(flags, nullptr)) return false;
    for (const juce::File &f : chooser.getResults()) chosen.push_back(f.getFullPathName().toStdString());
    return !chosen.empty();
}

// One chosen path as a record; null when its path cannot be converted.
t_dialogitem *itemOf(const std::string &native, bool folder) {
    char conformed[MAX_PATH_CHARS] = "";
    if (native.empty() || native.size() >= MAX_PATH_CHARS ||
        path_nameconform(native.c_str(), conformed, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE) != 0)
        return nullptr;
    auto *item = reinterpret_cast<t_dialogitem *>(sysmem_newptrclear(sizeof(t_dialogitem)));
    if (!item) return nullptr;
    t_pathentry entry;
    char name[MAX_PATH_CHARS] = "";
    const bool split = folder ? pathentry_fromfolder(&entry, native.c_str()) == 0
                              : pathentry_fromname(native.c_str(), &entry, name) == 0 &&
                                    std::strlen(name) < sizeof(item->name);
    if (!split) return item; // no folder: identifier 0, no type
    std::memcpy(item->name, name, std::strlen(name) + 1); // its length checked above
    item->path = path_id_ensure(&entry);
    t_fileinfo info{};
    if (item->path != 0 && path_extendedfileinfo(item->name, item->path, &info, nullptr, 0, 0) == 0)
        item->type = info.type;
    return item;
}

} // namespace

MultipleDialogRunner setMultipleDialogRunner(MultipleDialogRunner r) {
    MultipleDialogRunner previous = runner;
    runner = r;
    return previous;
}

} // namespace tessel::media

using namespace tessel::media;

int16_t open_dialog_multiple(t_linklist **out, long flags) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!out) return -1;
    const MultipleDialogRequest request{(flags & OPEN_DIALOG_FOLDERS) != 0, (flags & OPEN_DIALOG_MULTIPLE) != 0};
    std::vector<std::string> chosen;
    if (!(runner ? runner : chooserRunner)(request, chosen)) return -1;
    // A single choice keeps to one item whatever the dialog handed back.
    if (!request.multiple && chosen.size() > 1) chosen.resize(1);
    t_linklist *list = linklist_new();
    if (!list) return -1;
    linklist_flags(list, COLLFLAG_MEMORY);
    for (const std::string &path : chosen)
        if (t_dialogitem *item = itemOf(path, request.folders)) linklist_append(list, item);
    *out = list;
    return 0;
}
