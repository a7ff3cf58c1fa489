// Projects in their first form: no project is ever in effect and no project
// class is registered yet.
#include "projects/project_services.h"

#include "files/project_lookup.h"
#include "tessel/files/locatefile.h"

namespace tessel::projects {

t_object *project_from_eventcontext() { return nullptr; }

int16_t project_locatefile(t_object *, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                           int16_t count, int32_t flags) {
    return locatefile_pathlists(name, path, type, types, count, flags | LOCATEFILE_NODEFAULTLIST);
}

void project_initclass() {}

void project_installlookup() {
    static const files::ProjectLookup lookup{project_from_eventcontext, project_locatefile};
    files::installProjectLookup(&lookup);
}

} // namespace tessel::projects
