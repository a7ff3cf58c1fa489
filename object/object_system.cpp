// The object system's start-up: the static entries, the collection classes,
// the class namespaces, and the internal classes in their fixed order.
#include <atomic>

#include "kernel/collection_classes.h"
#include "kernel/dispatch.h"
#include "kernel/multigraph.h"
#include "kernel/posting.h"
#include "kernel/scheduler.h"
#include "kernel/shared_random.h"
#include "kernel/value_classes.h"
#include "object/attribute.h"
#include "object/attribute_access.h"
#include "object/class_record.h"
#include "object/class_tables.h"
#include "object/dict_object.h"
#include "object/dictionary_record.h"
#include "object/layer_classes.h"
#include "object/method_object.h"
#include "object/obex_tester.h"
#include "object/object_reference.h"
#include "object/registry.h"
#include "platform/clock.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::kernel::postError;

namespace tessel::object {

namespace detail {
std::atomic<bool> objectSystemIsReady{false};
}

namespace {

std::atomic<bool> started{false};

// The internal classes in the order they are registered. A slot without an
// init function is a class whose layer is not built yet; a slot of a layer
// above is read from what that layer installed (object/layer_classes.h).
struct InitSlot {
    const char *what;
    void (*init)();
    void (*LayerClasses::*installed)() = nullptr;
};

const InitSlot kInternalClasses[] = {
    {"method_object", methodObjectClassInit},
    {"atomarray", atomarray_initclass},
    {"attribute", attributeClassesInit},
    {"scheduler", tessel::kernel::schedulerInit},
    {"reg_object", registryClassesInit},
    {"object_reference", objectReferenceClassInit},
    {"string", string_initclass},
    {"dictionary", dictionary_initclass},
    {"obex_tester", obexTesterClassInit},
    {"obex_tester_subclass", obexTesterSubclassInit},
    {"sketch", nullptr, &LayerClasses::sketch},
    {"obfile", nullptr},
    {"reference pages", nullptr, &LayerClasses::referencePages},
    {"quickmap", quickmap_initclass},
    {"symobject", nullptr, &LayerClasses::symobject},
    {"xml tree", nullptr, &LayerClasses::xmlTree},
    {"parameters", nullptr, &LayerClasses::parameters},
    {"graph", multigraph_initclass},
    {"dict", dict_setup},
    {"projects", nullptr, &LayerClasses::projects},
};

// Registers the classes of the collections, which were built before the
// namespace tables existed. Each class is found through an instance.
void registerCollectionClasses() {
    t_symbol *nobox = gensym("nobox");
    if (t_hashtab *t = hashtab_new(1)) {
        class_register(nobox, object_class(t));
        t_symbol *key = gensym("class");
        t_hashtab_entry *e = nullptr;
        if (hashtab_storeflags(t, key, nullptr, COLLFLAG_DATA | COLLFLAG_NONOTIFY) == KERNEL_ERR_NONE &&
            hashtab_lookupentry(t, key, &e) == KERNEL_ERR_NONE && e)
            class_register(nobox, object_class(e));
        freeobject(reinterpret_cast<t_object *>(t));
    }
    if (t_linklist *l = linklist_new()) {
        class_register(nobox, object_class(l));
        freeobject(reinterpret_cast<t_object *>(l));
    }
}

} // namespace

LayerClasses &layerClasses() {
    static LayerClasses classes;
    return classes;
}

void objectSystemInit() {
    if (started.exchange(true, std::memory_order_acq_rel)) return;
    tessel::kernel::seedSharedRandom(int32_t(tessel::platform::tickCountMs()));

    staticEntriesInit();
    attributeEntriesInit();
    for (const char *name : {"default", "object_clone", "methods", "stdargs", "all", "time", "#S"}) gensym(name);

    // The collection classes come first: the namespace tables are hash
    // tables. Registration opens only once those tables exist, so the
    // collection classes are registered here after them.
    detail::objectSystemIsReady.store(true, std::memory_order_release);
    hashtab_initclass();
    linklist_initclass();
    if (!classNamespacesInit()) {
        postError("couldn't make class namespace");
        detail::objectSystemIsReady.store(false, std::memory_order_release);
        return;
    }
    registerCollectionClasses();
    if (!registryTablesInit()) {
        postError("couldn't make registered object namespace");
        detail::objectSystemIsReady.store(false, std::memory_order_release);
        return;
    }
    tessel::kernel::objectMakerInit();

    for (const InitSlot &slot : kInternalClasses) {
        void (*init)() = slot.installed ? layerClasses().*slot.installed : slot.init;
        if (init) init();
    }
}

} // namespace tessel::object
