// The text editor object ("jed" in "nobox"): a text document in a window of
// its own. Objects that own one hear "okclose" when it closes with changes
// (3 close, 4 stay open) and "edclose" with its text once it closes; the
// file loader and the application open files through the class's
// "openfile" and "opendialog".
#pragma once

namespace tessel::dataview {

// Makes the class on first use.
void textEditorClassInit();

} // namespace tessel::dataview
