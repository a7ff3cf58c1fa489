// The one table of what the patcher asks of the subsystems above it (see
// the header); its callers skip a part that is not installed.
#include "patcher/upper_services.h"

namespace tessel::patcher {

UpperServices &upperServices() {
    static UpperServices services;
    return services;
}

} // namespace tessel::patcher
