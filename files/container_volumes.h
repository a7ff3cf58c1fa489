// The seam between the path layer and the container code. Positive path
// identifiers are volumes of open containers, which the container code owns;
// it installs these functions at its start-up, and the path and file
// functions forward positive identifiers to them. With nothing installed
// (or a function left null) a container volume is simply not there.
#pragma once

#include "tessel/files/path_files.h"

namespace tessel::files {

struct ContainerVolumes {
    // Opens the entry `name` of the container of volume `vol`; 0 with *f
    // open, else -1 with *f null.
    int16_t (*openFile)(const char *name, t_pathid vol, t_sysfile **f, int16_t perm);
    // The entry's information (its stored type, flags 0); 0, or -1 when no
    // open container has that volume, the entry is missing, or a type list is
    // given and the entry's type is not in it.
    int16_t (*entryInfo)(const char *name, t_pathid vol, t_fileinfo *info, const t_fourcc *types, int16_t count);
    // The folder that holds the container's file, and its file name
    // (MAX_PATH_CHARS bytes); 0, or -1 when no open container has that volume.
    int16_t (*containerFile)(t_pathid vol, t_pathid *folder, char *name);
};

// Installs the functions (copied); null uninstalls them.
void installContainerVolumes(const ContainerVolumes *functions);

// What is installed; every function pointer may be null.
const ContainerVolumes &containerVolumes();

} // namespace tessel::files
