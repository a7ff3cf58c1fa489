// The collections cache of the category owners: each collection's contents
// by its name, built on the first owner lookup and rebuilt whenever the
// collection manager reports a change. Main thread only.
#pragma once

namespace tessel::browser {

// Builds the cache when it is not valid.
void collectionsCacheEnsure();

} // namespace tessel::browser
