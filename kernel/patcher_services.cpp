// The table of the patcher model's services to the kernel (see the header).
#include "kernel/patcher_services.h"

namespace tessel::kernel {

PatcherServices &patcherServices() {
    static PatcherServices services;
    return services;
}

} // namespace tessel::kernel
