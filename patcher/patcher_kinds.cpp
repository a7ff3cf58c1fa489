// Patcher kinds. A patcher may be an inner patcher (its owning object's
// class tells which), or run inside a plug device: an object of the audio
// host, kept under "##plugdevice##" by the patcher's parameter hub holder,
// whose class name tells the host. The host program itself is not part of
// this system; only those class names are read here.
//
// A patcher with a project and the "##atsd##" marker is a device and saves as
// one.
#include "patcher/patcher_kinds.h"

#include "patcher/patcher_internal.h"
#include "tessel/files/container.h"
#include "tessel/files/container_merge.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/kinds.h"
#include "tessel/patcher/lookups.h"
#include "object/method_cast.h"

namespace tessel::patcher {

namespace {

t_symbol *plugDeviceClass(t_jpatcher *p) {
    t_object *device = plugDeviceOf(p);
    return device ? object_classname(device) : nullptr;
}

void *isintesseltildeMethod(t_jpatcher *x) { return reinterpret_cast<void *>(t_atom_long(isInTesselTilde(x))); }
void *isinloomMethod(t_jpatcher *x) { return reinterpret_cast<void *>(t_atom_long(isInLoom(x))); }

void *getplugdeviceMethod(t_jpatcher *x, t_object **out) {
    if (out) *out = plugDeviceOf(x);
    return nullptr;
}

// A project patcher that carries the device marker (a stored null counts).
void *holdsatsdMethod(t_jpatcher *x) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_object *project = nullptr;
    if (object_attr_getvalueof(x, gensym("project"), &ac, &av) == KERNEL_ERR_NONE && ac >= 1 && av &&
        av[0].a_type == ATOMTYPE_OBJ)
        project = av[0].a_w.w_obj;
    sysmem_freeptr(av);
    void *marker = nullptr;
    bool held = project && object_obex_lookup(x, gensym("##atsd##"), &marker) == KERNEL_ERR_NONE;
    return reinterpret_cast<void *>(t_atom_long(held));
}

t_object *objAttr(t_object *x, t_symbol *name) { return static_cast<t_object *>(object_attr_getobj(x, name)); }

bool ownerIs(t_object *po, const char *cls) {
    t_jpatcher *p = asPatcher(po);
    return p && p->assoc && object_classname(p->assoc) == gensym(cls);
}

} // namespace

t_object *plugDeviceOf(t_jpatcher *p) {
    if (!p) return nullptr;
    t_object *holder = jpatcher_get_hubholder(&p->ob);
    t_object *device = nullptr;
    if (!holder || object_obex_lookup(holder, gensym("##plugdevice##"), &device) != KERNEL_ERR_NONE) return nullptr;
    return device;
}

bool isInTesselTilde(t_jpatcher *p) { return plugDeviceClass(p) == gensym("tesseltilde_plugdevice"); }

bool isInLoom(t_jpatcher *p) {
    t_symbol *c = plugDeviceClass(p);
    return c && (c == gensym("loomowner") || c == gensym("tfl_device"));
}

void addKindMessages(t_class *c) {
    class_addmethod(c, M(isintesseltildeMethod), "isintesseltilde", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(isinloomMethod), "isinloom", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getplugdeviceMethod), "getplugdevice", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(holdsatsdMethod), "holdsatsd", ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcher

using namespace tessel::patcher;

t_atom_long jpatcher_isvexopatcher(t_object *p) { return ownerIs(p, "vexopatcher"); }
t_atom_long jpatcher_iskytpatcher(t_object *p) { return ownerIs(p, "kyt.patcher"); }

void jpatcher_deviceready(t_object *po) {
    t_jpatcher *x = asPatcher(po);
    if (!x) return;
    t_object *collective = objAttr(po, gensym("collective"));
    t_object *top = objAttr(po, gensym("toppatcher"));
    t_object *project = top ? objAttr(top, gensym("project")) : nullptr;
    if (!collective || !project) return;
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, EVENTCONTEXT_VARIANT_NONE, 0, project);
    xpcoll_unfreezedevice(reinterpret_cast<t_xpcoll *>(collective), po, project);
    jpatcher_notifyparentpatcher(po, project);
    eventcontext_end();
}

void jpatcher_notifyparentpatcher(t_object *po, t_object *target) {
    t_jpatcher *x = asPatcher(po);
    if (!x) return;
    t_object *collective = objAttr(po, gensym("collective"));
    t_atom_long folder = collective ? xpcoll_getvol(reinterpret_cast<t_xpcoll *>(collective)) : x->vol;
    object_obex_storeflags(po, gensym("vol"), reinterpret_cast<void *>(folder), COLLFLAG_DATA);
    if (target) object_method(target, gensym("parentpatcher_changed"), po);
}
