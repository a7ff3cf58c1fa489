// Inside view of the dictionary files: the writer for files rewritten again
// and again with what they mostly already hold.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::patcher {

// dictionary_write, except that a file already holding exactly the text it
// would get is left as it is: the preference files are written at every
// quit and after every burst of changes.
t_max_err writeDictionaryUnlessHeld(t_dictionary *d, const char *filename, t_pathid path);

} // namespace tessel::patcher
