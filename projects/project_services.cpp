// Projects in their first form: no project is ever in effect and no project
// class is registered yet.
#include "projects/project_services.h"

namespace tessel::projects {

t_object *project_from_eventcontext() { return nullptr; }

void project_initclass() {}

} // namespace tessel::projects
