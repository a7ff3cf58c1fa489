// The view's forwarding messages: what it answers for itself (its assoc,
// its window, the view of the current tab), its temporary windows, which
// follow the application's activity, and the file drags that a hosting
// owner takes.
#include <vector>

#include "patcherview/patcherview_record.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

void *getassocMethod(t_patcherview *v) { return &v->ob; }

void *getwindMethod(t_patcherview *v, t_object **out) {
    t_object *answer = &v->ob;
    if (v->wind)
        answer = realMethod(v->wind, gensym("getwind"))
                     ? static_cast<t_object *>(object_method(v->wind, gensym("getwind")))
                     : nullptr;
    if (out) *out = answer;
    return answer;
}

// Without tabs the view shows itself.
void *currenttabpatcherviewMethod(t_patcherview *v, t_object **out) {
    if (out) *out = &v->ob;
    return &v->ob;
}

void *addtempwindowMethod(t_patcherview *v, t_object *window) {
    if (!window) return nullptr;
    if (!v->tempwindows) {
        v->tempwindows = linklist_new();
        if (v->tempwindows) linklist_flags(v->tempwindows, COLLFLAG_REF);
    }
    if (v->tempwindows) linklist_append(v->tempwindows, window);
    return nullptr;
}

void *removetempwindowMethod(t_patcherview *v, t_object *window) {
    if (v->tempwindows && window) {
        const t_atom_long i = linklist_objptr2index(v->tempwindows, window);
        if (i >= 0) linklist_chuckindex(v->tempwindows, i);
    }
    return nullptr;
}

void *processactiveMethod(t_patcherview *v, t_atom_long active) {
    if (!v->tempwindows) return nullptr;
    t_symbol *message = gensym(active ? "vis" : "invis");
    std::vector<t_object *> windows;
    for (t_atom_long i = 0, n = linklist_getsize(v->tempwindows); i < n; ++i)
        if (auto *w = static_cast<t_object *>(linklist_getindex(v->tempwindows, i))) windows.push_back(w);
    for (t_object *w : windows) object_method(w, message, &v->ob);
    return nullptr;
}

// A file drag goes to the owner's method of the same name, the view first.
template <const char *Name> void *dragMethod(t_patcherview *v, void *point, t_atom_long modifiers, void *data) {
    if (!v->owner || !realMethod(v->owner, gensym(Name))) return nullptr;
    return object_method(v->owner, gensym(Name), &v->ob, point, reinterpret_cast<void *>(modifiers), data);
}

constexpr char kDragenter[] = "dragenter", kDragmove[] = "dragmove", kDragexit[] = "dragexit",
               kDropfiles[] = "dropfiles";

void *isinterestedinfiledragMethod(t_patcherview *v, void *point, t_atom_long modifiers, void *data) {
    if (!v->owner) return nullptr;
    if (realMethod(v->owner, gensym("isinterestedinfiledrag")))
        return object_method(v->owner, gensym("isinterestedinfiledrag"), &v->ob, point,
                             reinterpret_cast<void *>(modifiers), data);
    return reinterpret_cast<void *>(intptr_t(realMethod(v->owner, gensym("dropfiles")) ? 1 : 0));
}

} // namespace

void addOwnerAccessMessages(t_class *c) {
    struct Row {
        method fn;
        const char *name;
    };
    const Row rows[] = {
        {M(getassocMethod), "getassoc"},
        {M(getwindMethod), "getwind"},
        {M(currenttabpatcherviewMethod), "currenttabpatcherview"},
        {M(addtempwindowMethod), "addtempwindow"},
        {M(removetempwindowMethod), "removetempwindow"},
        {M(processactiveMethod), "processactive"},
        {M(dragMethod<kDragenter>), "dragenter"},
        {M(dragMethod<kDragmove>), "dragmove"},
        {M(dragMethod<kDragexit>), "dragexit"},
        {M(dragMethod<kDropfiles>), "dropfiles"},
        {M(isinterestedinfiledragMethod), "isinterestedinfiledrag"},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
