// The reference object: it answers "decorator" with the object it refers
// to, so every message it does not answer itself reaches that object.
#include "object/object_reference.h"

#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct ObjectReference {
    t_object ob;
    t_object *referenced;
};

t_class *referenceClass = nullptr;

void *referenceNew(t_object *referenced) {
    auto *x = referenceClass ? static_cast<ObjectReference *>(object_alloc(referenceClass)) : nullptr;
    if (x) x->referenced = referenced;
    return x;
}

void referenceFree(ObjectReference *) {}

void *referenceDecorator(ObjectReference *x, t_symbol *) { return x->referenced; }

} // namespace

namespace tessel::object {

void objectReferenceClassInit() {
    if (referenceClass) return;
    t_class *c = class_new("object_reference", reinterpret_cast<method>(referenceNew),
                           reinterpret_cast<method>(referenceFree), int32_t(sizeof(ObjectReference)), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(referenceDecorator), "decorator", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(object_clone_generic), "object_clone", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    referenceClass = c;
}

} // namespace tessel::object
