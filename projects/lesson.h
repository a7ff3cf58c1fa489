// Lessons in their least form: a lesson file (".tessellesson", type
// 'tLsn', a JSON dictionary) opened by the loader or the recent items
// becomes a "lesson" object kept in the lesson list, an object of class
// "headmaster" whose clients hear "lessonstatuschanged" whenever lessons
// come or go (a package with lessons enabled or disabled). The lesson
// window and browser are not built: a lesson "shown" is only marked so.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::projects {

// A lesson of the name and folder from its dictionary (taken), in the list.
t_object *lesson_new(const char *name, t_pathid path, t_dictionary *lesson, bool show);
// The lessons made so far, in order.
std::vector<t_object *> lesson_list();
// The lesson list's notifier.
t_object *lesson_listobject();
// Tells the lesson list's clients, on the main thread, that lesson status
// changed; safe from any thread.
void lesson_notify_status_changed();
// Registers "lesson" and "headmaster" and makes the list. Once.
void lesson_initclasses();

} // namespace tessel::projects
