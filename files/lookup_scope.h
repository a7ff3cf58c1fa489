// Whether file lookup stays inside the open containers. The application's
// run option "searchformissingfiles" 0 turns it on; file lookup, plug-in
// loading and the container load pass read it. A single byte written
// without a lock: its readers tolerate a change at any time.
#pragma once

namespace tessel::files {

bool containerOnlyLookup();
void setContainerOnlyLookup(bool on);

} // namespace tessel::files
