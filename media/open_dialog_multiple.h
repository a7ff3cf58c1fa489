// The dialog behind open_dialog_multiple, replaceable: the toolkit's file
// chooser by default, a runner of the caller's (a test's answer) otherwise.
#pragma once

#include <string>
#include <vector>

namespace tessel::media {

struct MultipleDialogRequest {
    bool folders;  // folders instead of files
    bool multiple; // several items may be chosen
};
// True with the chosen items' full native paths; false for a cancel.
using MultipleDialogRunner = bool (*)(const MultipleDialogRequest &request, std::vector<std::string> &chosen);
// Replaces the runner (null: the toolkit's chooser); the previous one.
MultipleDialogRunner setMultipleDialogRunner(MultipleDialogRunner runner);

} // namespace tessel::media
