// Inside view of the load passes: what they ask of the layers above (the
// file loader of the patcher layer, the application's standalone state),
// installed by those layers at their start-up, and the start and stop of
// the container bookkeeping.
#pragma once

#include "tessel/files/container_load.h"

namespace tessel::files {

struct ContainerLoadServices {
    // Loads a file by name, folder and type as a document (patcher, text of
    // messages ...); the object made, or null. Without it nothing is loaded.
    t_object *(*loadFile)(const char *name, t_pathid path, t_fourcc type) = nullptr;
    // Whether the application runs from its own container with the run
    // option that keeps top-level patchers from closing.
    bool (*topLevelPatchersStayOpen)() = nullptr;
};

ContainerLoadServices &containerLoadServices();

// Start-up: volumes from 10, then the global temporary folder computed,
// emptied and made. Shutdown: the own folders of containers still open
// deleted, then the global folder emptied and removed.
void containerStartup();
void containerShutdown();

} // namespace tessel::files
