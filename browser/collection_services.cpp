// The installed collection services (none until start-up installs them).
#include "browser/collection_services.h"

namespace tessel::browser {

namespace {
CollectionServices installed;
} // namespace

void installCollectionServices(const CollectionServices *services) {
    installed = services ? *services : CollectionServices{};
}

const CollectionServices &collectionServices() { return installed; }

} // namespace tessel::browser
