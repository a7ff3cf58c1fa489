// Inside view of the text editor object ("jed" in "nobox"): the thin form
// the dictionary objects open. It holds its text, title and flags, and
// follows the closing protocol with its owner: "okclose" when it closes
// with changes (3 close, 4 stay open), "edclose" once it has closed.
#pragma once

namespace tessel::dataview {

// Makes the class on first use.
void textEditorClassInit();

} // namespace tessel::dataview
