// The current project's share in file lookup. Projects live far above the
// file layer; they install these functions at their start-up (before other
// threads run). With nothing installed no project is in effect, and a
// project given by the caller is searched as the path lists without the
// default list, where a project's own items would join.
#pragma once

#include "tessel/files/path.h"
#include "tessel/kernel/types.h"

namespace tessel::files {

struct ProjectLookup {
    // The project in effect for the event being handled, or null.
    t_object *(*current)() = nullptr;
    // The project's file lookup: 0 when found.
    int16_t (*locateFile)(t_object *project, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                          int16_t count, int32_t flags) = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installProjectLookup(const ProjectLookup *functions);

// The project in effect for the event being handled, or null.
t_object *currentProject();
// Looks the name up for the project (0 when found), as file lookup does.
int16_t projectLocateFile(t_object *project, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                          int16_t count, int32_t flags);

} // namespace tessel::files
