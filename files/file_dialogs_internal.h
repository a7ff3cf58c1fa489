// The rules behind the file dialogs as plain functions (filters, the
// initial filter, the rename that follows a change of filter), the
// remembered folders per dialog key, and the replaceable dialog runner.
#pragma once

#include <string>
#include <vector>

#include "tessel/files/file_dialogs.h"

namespace tessel::files {

struct DialogFilter {
    std::string description;
    std::string pattern; // "*.a;*.b"
};

// "All Files (*.*)" first; with allDocuments and more than one type, the
// "All Documents" entry; then one entry per type that has suffixes.
std::vector<DialogFilter> dialogFilters(const t_fourcc *types, int16_t ntypes, bool allDocuments);
// The 1-based entry to start on: that of the selected type when listed,
// else the first, or the second when "All Documents" was written.
int initialFilter(const t_fourcc *types, int16_t ntypes, t_fourcc selected, bool allDocuments);
// The file name the name field shows after the user picks another filter,
// or "" when the field stays as it is. path is the dialog's current path.
std::string renameForFilter(const std::string &path, const std::vector<DialogFilter> &filters, int selected,
                            const std::string &defaultExtension);

enum class DialogKind { Open, Save, Folder };
struct DialogRequest {
    DialogKind kind;
    std::string title;
    std::string initialFolder; // native, or ""
    std::string proposedName;
    std::vector<DialogFilter> filters;
    int initialFilter = 1;
    std::string defaultExtension;
};
// Shows a dialog; true with the chosen native path, false for a cancel.
using DialogRunner = bool (*)(const DialogRequest &request, std::string &chosen);
// Replaces the runner (null: the toolkit's file choosers); the previous one.
DialogRunner setDialogRunner(DialogRunner runner);

void setDialogSuppression(t_atom_long on);
t_atom_long dialogSuppression();
void setDialogToFilePath(bool on);
bool dialogToFilePath();

// Remembered folders.
void dialogpath_set(t_fourcc key, t_pathid folder);
void dialogpath_setbyname(const char *key, const char *folder);
t_pathid dialogpath_get(t_fourcc key);
void dialogpaths_save();
// Handlers of tessel's "setdialogpath" and "testing_dialogsuppress".
void *dialogMessageSetPath(void *, t_symbol *key, t_symbol *folder);
void *dialogMessageSuppress(void *, t_atom_long on);
// Start-up: binds "dialog_setkey" and replays "tesseldialogpaths.txt".
void dialogpaths_init();

} // namespace tessel::files
