// The colour tests' observer and box lookup.
#include "colour_support.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace tessel::test {

namespace {

// The t_object comes first so that a Recorder can be passed as a t_object and cast back. The log
// is not owned.
struct Recorder {
    t_object ob;
    NotifyLog *log;
};

t_class *recorderClass = nullptr;

// Names and data grow together, so the same index in both belongs to one notification. The data
// pointer is kept as it came, without a copy of what it points to.
t_max_err recorderNotify(Recorder *r, t_symbol *, t_symbol *msg, void *, void *data) {
    if (r->log && msg) {
        r->log->names.emplace_back(msg->s_name);
        r->log->data.push_back(data);
    }
    return 0;
}

// The class is made and registered on the first call and reused by later ones.
void *recorderNew() {
    if (!recorderClass) {
        recorderClass = class_new("colourtestrecorder", reinterpret_cast<method>(recorderNew), nullptr,
                                  int32_t(sizeof(Recorder)), nullptr, 0, 0);
        class_addmethod(recorderClass, reinterpret_cast<method>(recorderNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), recorderClass);
    }
    return object_alloc(recorderClass);
}

} // namespace

NotifyLog::NotifyLog(t_object *o) : observed(o) {
    recorder = static_cast<t_object *>(recorderNew());
    if (!recorder) return;
    // Set before attaching, so no notification arrives without a log.
    reinterpret_cast<Recorder *>(recorder)->log = this;
    if (o) object_attach_byptr_register(recorder, o, gensym("nobox"));
}

NotifyLog::~NotifyLog() {
    if (!recorder) return;
    // Cleared first, so nothing heard while detaching or freeing is written to a log being
    // destroyed.
    reinterpret_cast<Recorder *>(recorder)->log = nullptr;
    if (observed) object_detach_byptr(recorder, observed);
    object_free(recorder);
}

t_object *firstBoxOfClass(t_object *patcher, const char *classname) {
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
        // Returns the object inside the box, not the box. Symbols are unique per name, so
        // comparing pointers is enough.
        t_object *o = jbox_get_object(b);
        if (o && object_classname(o) == gensym(classname)) return o;
    }
    return nullptr;
}

} // namespace tessel::test
