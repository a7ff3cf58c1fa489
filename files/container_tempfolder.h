// The temporary folders of containers: one global folder for the files
// taken out of containers (plug-ins, libraries), and one folder of its own
// per container for its marked entries. Both are private to the user and
// checked before anything is written, loaded or deleted there.
#pragma once

#include <string>

#include "files/container_record.h"

namespace tessel::files {

// The global folder's path and identifier when it exists and is still
// private to the user; false otherwise ("no temp folder available").
bool globalTempFolder(std::string *path, t_pathid *id);

// Makes the container's own folder inside the global one, when the global
// folder exists; its path identifier goes into x->tempfolder.
void makeContainerTempFolder(t_xpcoll *x);
// Deletes the container's own folder with everything in it.
void deleteContainerTempFolder(t_xpcoll *x);
// Deletes the own folders of the containers still open (at shutdown, where
// they are not freed), so no copied-out entry outlives the run.
void deleteOpenContainerTempFolders();
// The path of the container's own folder, empty when it has none.
std::string containerTempFolderPath(const t_xpcoll *x);

// Whether an entry's name can stand as a file name of its own: one name
// component, never empty, ".", ".." or anything with a separator.
bool isSingleNameComponent(const char *name);

} // namespace tessel::files
