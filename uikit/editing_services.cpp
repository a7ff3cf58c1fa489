// The editing controller's calls the shared components make, as the
// start-up installs them.
#include "uikit/editing_services.h"

namespace tessel::uikit {

EditingServices &editingServices() {
    static EditingServices services;
    return services;
}

} // namespace tessel::uikit
