// The box class "onecopy": older patchers hold such a box to ask for one
// copy of themselves; it has no methods or state, so that such a patcher
// loads without a missing-object error.
#pragma once

namespace tessel::files {

// Registers the class in the box namespace once (start-up).
void onecopyClassInit();

} // namespace tessel::files
