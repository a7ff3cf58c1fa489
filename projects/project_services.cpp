// Projects as file lookup and the loader reach them: no project is ever in
// effect (opening one does not make it current), so lookup searches the
// path lists; the loader opens projects, zipped projects and lessons here.
#include "projects/project_services.h"

#include "files/project_lookup.h"
#include "files/project_openers.h"
#include "projects/collection.h"
#include "projects/lesson.h"
#include "projects/project.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/locatefile.h"
#include "tessel/kernel/symbol.h"

namespace tessel::projects {

t_object *project_from_eventcontext() { return nullptr; }

int16_t project_locatefile(t_object *, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                           int16_t count, int32_t flags) {
    return locatefile_pathlists(name, path, type, types, count, flags | LOCATEFILE_NODEFAULTLIST);
}

void project_initclass() { project_registerclass(); }

void project_installlookup() {
    static const files::ProjectLookup lookup{project_from_eventcontext, project_locatefile};
    files::installProjectLookup(&lookup);
    static const files::ProjectOpeners openers{
        [](const char *name, t_pathid path) { project_open(name, path); },
        [](const char *name, t_pathid path) { project_openzipped(name, path); },
        [](const char *name, t_pathid path, t_dictionary *lesson, bool show) { lesson_new(name, path, lesson, show); },
        lesson_notify_status_changed};
    files::installProjectOpeners(&openers);
}

void projects_initclasses() {
    collection_initclasses();
    lesson_initclasses();
    struct Type {
        const char *suffix, *code, *description, *kind;
    } types[] = {{".tesselproj", "tPrj", "Tessel project", "project"},
                 {".tesselzip", "tZip", "Tessel zipped project", "project"},
                 {".tessellesson", "tLsn", "Tessel lesson", "lesson"}};
    for (const Type &t : types)
        fileformat_registertype(gensym(t.suffix), gensym(t.code), 0, gensym(t.description), gensym(t.kind));
}

} // namespace tessel::projects
