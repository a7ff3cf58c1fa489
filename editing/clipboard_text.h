// What clipboard text holds, read from the text alone: which kinds of data
// it is ("datatypes" bits without the image bit), how many boxes a paste of
// it would make, and the text copied along with boxes in the older form.
#pragma once

#include <string>
#include <string_view>

#include "tessel/kernel/types.h"

namespace tessel::editing {

// CLIPBOARD_DATATYPE_TEXT with at most one of the patcher, older patcher or
// attribute bits.
t_atom_long clipboardTextTypes(std::string_view text);
// 0, 1 or 2 (two or more) boxes.
t_atom_long clipboardTextObjectCount(std::string_view text);
// The "copytext" record's text of an older-form text; false without one.
bool clipboardCopyText(std::string_view text, std::string &out);

} // namespace tessel::editing
