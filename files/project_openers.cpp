// The installed openers of projects and lessons, and the lesson file road
// the loader and the recent items share.
#include "files/project_openers.h"

#include "files/fourcc.h"
#include "files/patcher_model.h"
#include "tessel/files/path_files.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {
ProjectOpeners installed;
} // namespace

// Null restores a default table, in which each function pointer is null.
void installProjectOpeners(const ProjectOpeners *openers) { installed = openers ? *openers : ProjectOpeners{}; }

// Refers to the live table, so a later install shows through it; callers must test a pointer
// before calling it.
const ProjectOpeners &projectOpeners() { return installed; }

bool openLessonFile(const char *name, t_pathid path, bool show) {
    t_dictionary *lesson = nullptr;
    if (readDictionaryFile(name, path, &lesson) != 0 || !lesson) {
        error("lesson %s: can't open", name);
        return false;
    }
    // The maker takes over the dictionary; with no maker it is freed here, and the result is still
    // true because the file was read.
    if (installed.makeLesson) installed.makeLesson(name, path, lesson, show);
    else object_free(lesson);
    return true;
}

bool holdsLessons(t_pathid folder) {
    t_pathid lessons = 0;
    if (!folder || path_getsubfolder(folder, "lessons", &lessons) != 0 || !lessons) return false;
    t_pathfolder *f = path_openfolder(lessons);
    if (!f) return false;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    bool found = false;
    while (!found && path_foldernextfile(f, &type, name, 0)) found = type == fourcc("tLsn");
    // Reached both when a lesson stopped the loop early and when the files ran out, so the folder
    // is closed either way.
    path_closefolder(f);
    return found;
}

} // namespace tessel::files
