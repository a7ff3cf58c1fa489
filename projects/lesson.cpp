// Lessons and the lesson list.
#include "projects/lesson.h"

#include <cstddef>

#include "kernel/main_thread.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::projects {

namespace {

// The dictionary in lesson belongs to the object and is freed with it. path holds a t_pathid as a
// t_atom_long, to fit its "atom_long" attribute.
struct t_lesson {
    t_object ob;
    t_symbol *name;
    t_atom_long path;
    char show;
    t_dictionary *lesson;
};

struct t_headmaster {
    t_object ob;
};

t_class *lessonClass = nullptr;
t_class *listClass = nullptr;
t_object *listObject = nullptr;

// Never destroyed: the lessons live until the program ends.
std::vector<t_object *> &lessons() {
    static std::vector<t_object *> &all = *new std::vector<t_object *>;
    return all;
}

void lessonFree(t_lesson *x) {
    if (x->lesson) object_free(x->lesson);
}

// Takes the arguments defer_low calls a method with, so the notification goes out later, from the
// main thread's queue.
void *tellStatusChanged(t_object *list, t_symbol *, int16_t, t_atom *) {
    object_notify(list, gensym("lessonstatuschanged"), nullptr);
    return nullptr;
}

} // namespace

// The dictionary belongs to this function from the call on, even when it returns null, so the
// caller must not free it. No notification is sent here; that takes a call of
// lesson_notify_status_changed.
t_object *lesson_new(const char *name, t_pathid path, t_dictionary *lesson, bool show) {
    TESSEL_ASSERT_MAIN_THREAD();
    lesson_initclasses();
    auto *x = static_cast<t_lesson *>(object_alloc(lessonClass));
    if (!x) {
        if (lesson) object_free(lesson);
        return nullptr;
    }
    x->name = gensym(name ? name : "");
    x->path = path;
    x->show = show ? 1 : 0;
    x->lesson = lesson;
    lessons().push_back(&x->ob);
    return &x->ob;
}

// A copy of the vector, so a lesson made while the caller loops can't upset its iterators; the
// objects themselves are shared, not copied.
std::vector<t_object *> lesson_list() { return lessons(); }

t_object *lesson_listobject() { return listObject; }

void lesson_notify_status_changed() {
    // Before lesson_initclasses has run there is no list object, and the call does nothing.
    if (listObject) defer_low(listObject, reinterpret_cast<method>(tellStatusChanged), nullptr, 0, nullptr);
}

void lesson_initclasses() {
    if (lessonClass) return;
    lessonClass = class_new("lesson", nullptr, reinterpret_cast<method>(lessonFree), int32_t(sizeof(t_lesson)),
                            nullptr, 0);
    class_addattr(lessonClass, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr,
                                               int32_t(offsetof(t_lesson, name))));
    class_addattr(lessonClass, attr_offset_new("path", gensym("atom_long"), 0, nullptr, nullptr,
                                               int32_t(offsetof(t_lesson, path))));
    class_addattr(lessonClass, attr_offset_new("show", gensym("char"), 0, nullptr, nullptr,
                                               int32_t(offsetof(t_lesson, show))));
    class_register(gensym("nobox"), lessonClass);
    listClass = class_new("headmaster", nullptr, nullptr, int32_t(sizeof(t_headmaster)), nullptr, 0);
    class_register(gensym("nobox"), listClass);
    listObject = static_cast<t_object *>(object_alloc(listClass));
    // Registering under a unique symbol lets clients attach to the object without its name
    // clashing with another's.
    if (listObject) object_register(gensym("nobox"), symbol_unique(), listObject);
}

} // namespace tessel::projects
