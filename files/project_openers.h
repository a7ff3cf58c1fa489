// How the loader opens the documents of the projects layer far above it:
// projects, zipped projects and lessons. The projects layer installs these
// at start-up; without them such files open nothing.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

struct ProjectOpeners {
    // Opens a project file (type 'tPrj') or a zipped project ('tZip').
    void (*openProject)(const char *name, t_pathid path) = nullptr;
    void (*openZippedProject)(const char *name, t_pathid path) = nullptr;
    // Makes a lesson of the name and folder from its dictionary (which it
    // takes), shown when asked.
    void (*makeLesson)(const char *name, t_pathid path, t_dictionary *lesson, bool show) = nullptr;
    // Tells the lesson list that lesson status changed (on the main thread).
    void (*lessonStatusChanged)() = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installProjectOpeners(const ProjectOpeners *openers);
const ProjectOpeners &projectOpeners();

// Reads a lesson file as a dictionary and makes a lesson of it (shown when
// asked): true; false after posting "lesson %s: can't open".
bool openLessonFile(const char *name, t_pathid path, bool show);
// Whether the folder has a subfolder "lessons" holding a lesson file.
bool holdsLessons(t_pathid folder);

} // namespace tessel::files
