// The class "jpatcher": declared once at set-up with its attributes, then its
// messages (all but the first carrying the method attribute "undocumented"
// 1), the words of the older text form that make boxes, and registered in
// "nobox". The class factory that makes objects in a patcher's namespace
// lives here too.
#include <cstddef>

#include "patcher/arrangement.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "patcher/dependencies.h"
#include "patcher/drop.h"
#include "patcher/patcher_methods.h"
#include "patcher/param_hooks.h"
#include "patcher/patcher_queries.h"
#include "patcher/patcher_kinds.h"
#include "patcher/patcher_workspace.h"
#include "patcher/patcher_reload.h"
#include "patcher/patcher_services.h"
#include "patcher/script_message.h"
#include "patcher/tabs.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "object/method_cast.h"

namespace tessel::patcher {

namespace detail {
// Null until patcherClassInit has built and registered the class. It sits in the detail namespace
// rather than the anonymous one below because the inline patcherClass() in the internal header
// reads it directly.
t_class *thePatcherClass = nullptr;
}

namespace {

// Stays null when class_new fails; jpatcher_getclassfactory then answers null for a namespace that
// has no registered factory yet.
t_class *factoryClass = nullptr;

// The words of the older text form that make a box of their kind.
const char *const kLegacyWords[] = {"button", "toggle", "slider", "message", "newobj", "newex",   "comment", "number",
                                    "flonum", "inlet",  "outlet", "user",    "bpatcher", "vpicture", "preset"};

// --- the class factory ---

struct ClassFactory {
    // Has to stay the first member: the record is handed around as a t_object pointer, and the
    // casts in jpatcher_getclassfactory rely on both having the same address.
    t_object ob;
    // Set once by factoryNew and read at every creation as the class namespace to look in.
    t_symbol *name_space;
};

// Serves as the class's constructor, and is also called directly by jpatcher_getclassfactory. The
// object comes back unregistered; entering it in the registry is left to the caller.
void *factoryNew(t_symbol *ns) {
    auto *f = static_cast<ClassFactory *>(object_alloc(factoryClass));
    if (f) f->name_space = ns;
    return f;
}

// The message name itself is the class to make. Sent "foo 1 2", a factory whose namespace is "bar"
// creates an object of class "foo" from "bar" with the arguments 1 and 2, and returns it to the
// sender, or null when creation fails.
void *factoryAnything(ClassFactory *f, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!s) return nullptr;
    void *made = object_new_typed(f->name_space, s, argc, argv);
    // Process-wide note of the last object any of these factories made. A failed creation leaves
    // the earlier pointer in place, so the return value, not this symbol, tells whether a creation
    // worked.
    if (made) gensym("g_tessel_newest")->s_thing = made;
    return made;
}

// Can be called again without effect once the class exists. The global is set only after the
// method is added and the class registered, so a non-null factoryClass is a complete one.
void factoryClassInit() {
    if (factoryClass) return;
    // No free function is given because the record owns nothing: its one field beyond the header
    // is a symbol.
    t_class *k = class_new("jpatcher_classfactory", M(factoryNew), nullptr, int32_t(sizeof(ClassFactory)), nullptr,
                           ATOMTYPE_SYM, 0);
    if (!k) return;
    class_addmethod(k, M(factoryAnything), "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), k);
    factoryClass = k;
}

// The order matters here: whatever is added between class_sticky and class_sticky_clear picks up
// the sticky attribute, so a new message belongs inside or outside that stretch depending on
// whether it should be marked undocumented.
void addMessages(t_class *c) {
    addEditPermissionMessages(c);
    class_sticky(c, gensym("sticky_method"), gensym("undocumented"),
                 attribute_new_parse("undocumented", gensym("long"), 0, "1"));
    addAssistMessage(c);
    // Holds one argument type code, which is enough for messages with no argument, one typed
    // argument or a whole atom list. A message with two typed arguments would need a
    // class_addmethod call of its own.
    struct Message {
        method fn;
        const char *name;
        int type;
    };
    // kNone is 0, the value that ends a type list, so such an entry passes "0, 0" and the list is
    // already over at the first. kCant entries take plain C arguments that nothing checks, so
    // senders must match the function's signature exactly.
    constexpr int kCant = ATOMTYPE_CANT, kGimme = ATOMTYPE_GIMME, kBack = ATOMTYPE_GIMMEBACK, kNone = 0;
    const Message before[] = {
        {M(dirtyMethod), "dirty", kNone},
        {M(cleanMethod), "clean", kNone},
        {M(loadbangMethod), "loadbang", kNone},
        {M(closebangMethod), "closebang", kNone},
        {M(jpatcher_newobject_fromdictionary), "newobject", kBack},
        {M(jpatcher_newpatchline), "newpatchline", kBack},
        {M(jpatcher_remove), "remove", kGimme},
        {M(jpatcher_replace), "replace", kGimme},
        {M(setclassnamespaceMethod), "setclassnamespace", ATOMTYPE_SYM},
    };
    for (const Message &m : before) class_addmethod(c, m.fn, m.name, m.type, 0);
    // One function answers all the words. The gimme form passes it the message name, which is what
    // lets it tell "button" from "toggle".
    for (const char *word : kLegacyWords) class_addmethod(c, M(legacyWordMethod), word, kGimme, 0);
    // Some functions stand under several names. zorderMethod is gimme and so receives the name it
    // was called by, while writeMethod gets only its optional symbol, the same for "write" as for
    // "writeas". "pop" sent without an argument receives 0.
    const Message after[] = {
        {M(objectnameMethod), "objectname", kGimme},
        {M(popMethod), "pop", ATOMTYPE_DEFLONG},
        {M(dumpboxesMethod), "dumpboxes", kNone},
        {M(deleteobjMethod), "deleteobj", kCant},
        {M(patchernotifyMethod), "patchernotify", kCant},
        {M(getnamedboxMethod), "getnamedbox", kCant},
        {M(baglinesMethod), "baglines", kCant},
        {M(restorelinesMethod), "restorelines", kCant},
        {M(freelinesconnectedtoMethod), "freelinesconnectedto", kCant},
        {M(makeviewMethod), "makeview", kCant},
        {M(getoverriddenprototypeMethod), "getoverriddenprototype", kCant},
        {M(getsnippetinfoMethod), "getsnippetinfo", kCant},
        {M(getnextloadbangMethod), "getnextloadbang", kCant},
        {M(setnextloadbangMethod), "setnextloadbang", kCant},
        {M(filenameMethod), "filename", kCant},
        {M(writeMethod), "write", ATOMTYPE_DEFSYM},
        {M(writeMethod), "writeas", ATOMTYPE_DEFSYM},
        {M(saveToHandleMethod), "savetohandle", kCant},
        {M(releaseresourcesMethod), "releaseresources", kCant},
        {M(filechangedMethod), "filechanged", kCant},
        {M(pupdateMethod), "pupdate", kCant},
        {M(updatepathidsMethod), "updatepathids", kCant},
        {M(helpnameMethod), "helpname", kCant},
        {M(classupdateMethod), "classupdate", kCant},
        {M(startprogressMethod), "startprogress", kCant},
        {M(stopprogressMethod), "stopprogress", kCant},
        {M(updatedependenciesMethod), "updatedependencies", kCant},
        {M(dependencyMethod), "dependency", kGimme},
        {M(getdependencylistMethod), "getdependencylist", kCant},
        {M(listfilesMethod), "listfiles", kNone},
        {M(saveToHandleMethod), "saveloomdevicetohandle", kCant},
        {M(saveToHandleMethod), "buildtohandle", kCant},
        {M(visMethod), "vis", kCant},
        {M(appendtodictionaryMethod), "appendtodictionary", kCant},
        {M(traverseMethod), "traverse", kCant},
        {M(traverseuniqueMethod), "traverseunique", kCant},
        {M(traverseclearMethod), "traverseclear", kCant},
        {M(getparentMethod), "getparent", kCant},
        {M(getvnewobjMethod), "getvnewobj", kCant},
        {M(getvnewobjparentMethod), "getvnewobjparent", kCant},
        {M(getcompiledflagMethod), "getcompiledflag", kCant},
        {M(setcompiledflagMethod), "setcompiledflag", kCant},
        {M(getdspchainMethod), "getdspchain", kCant},
        {M(setdspchainMethod), "setdspchain", kCant},
        {M(getfreedMethod), "getfreed", kCant},
        {M(getlockedMethod), "getlocked", kCant},
        {M(getassocMethod), "getassoc", kCant},
        {M(setassocMethod), "setassoc", kCant},
        {M(subpatcherMethod), "subpatcher", kCant},
        {M(frontcollMethod), "frontcoll", kCant},
        {M(setcollMethod), "setcoll", kCant},
        {M(getdontshowsubpatcherMethod), "getdontshowsubpatcher", kCant},
        {M(setdontshowsubpatcherMethod), "setdontshowsubpatcher", kCant},
        {M(zorderMethod), "bringtofront", kGimme},
        {M(zorderMethod), "bringforward", kGimme},
        {M(zorderMethod), "sendtoback", kGimme},
        {M(zorderMethod), "sendbackward", kGimme},
        {M(zorderMethod), "includebg", kGimme},
        {M(zorderMethod), "excludebg", kGimme},
        {M(moveboxesMethod), "moveboxes", kGimme},
        {M(sizeboxesMethod), "sizeboxes", kGimme},
        {M(scaleMethod), "scale", ATOMTYPE_FLOAT},
        {M(scalefontsMethod), "scalefonts", ATOMTYPE_FLOAT},
        {M(connectMethod), "connect", kGimme},
        {M(disconnectMethod), "disconnect", kGimme},
        {M(sendpatchlineMethod), "sendpatchline", kGimme},
        {M(scriptMethod), "script", kGimme},
        {M(linefromobjectsMethod), "linefromobjects", kCant},
    };
    for (const Message &m : after) class_addmethod(c, m.fn, m.name, m.type, 0);
    // Each of these helpers adds its own group to the class, as addKindMessages does with
    // "isinloom" and "getplugdevice". They have to run before the clear below for their messages
    // to carry the attribute.
    addHitTestMessages(c);
    addTransactionMessages(c);
    addInspectorHooks(c);
    addLookupMessages(c);
    addWindowMessages(c);
    addNotifyMessage(c);
    addWindowStateMessages(c);
    addParamHookMessages(c);
    addQueryMessages(c);
    addKindMessages(c);
    addWorkspaceMessages(c);
    addDragMessages(c);
    // Ends the stretch opened above; without it, methods added to this class later would be marked
    // too.
    class_sticky_clear(c, gensym("sticky_method"), gensym("undocumented"));
}

} // namespace

// Runs its work once. If class_new fails the global stays null and the function returns before the
// factory, watch and tab classes are set up, so a later call starts over.
void patcherClassInit() {
    if (detail::thePatcherClass) return;
    installKernelServices();
    t_class *c = class_new("jpatcher", M(jpatcher_new), M(jpatcher_free), int32_t(sizeof(t_jpatcher)), nullptr,
                           ATOMTYPE_GIMME, 0);
    if (!c) return;
    // Tells the kernel where in the record the patcher's obex pointer lies; lookups and stores by
    // name on a patcher, such as "##atsd##" or "vol", go through it. Using offsetof keeps this
    // right when fields of the record move.
    class_obexoffset_set(c, int32_t(offsetof(_jpatcher, obex)));
    // A subpatcher's inlets are those its inlet boxes make: the patcher is
    // not an inlet of its own.
    class_noinlet(&c);
    declarePatcherAttributes(c);
    addMessages(c);
    class_register(gensym("nobox"), c);
    // The method objects are found once the class is registered: the menu
    // label of "editobject".
    if (auto *open = reinterpret_cast<t_object *>(class_getmethod_object(c, gensym("editobject"))))
        if (t_object *label = attribute_new_parse("label", gensym("symbol"), 0, "Open");
            label && object_addattr(open, label) != KERNEL_ERR_NONE)
            freeobject(label);
    // Until this point patcherClass() still answers null, so the attribute and message helpers
    // above must work with the class passed to them.
    detail::thePatcherClass = c;
    factoryClassInit();
    watchClassesInit();
    tabClassInit();
}

} // namespace tessel::patcher

using namespace tessel::patcher;

// Finds the object that creates things for a patcher. A null or non-patcher argument, no
// namespace, or the namespace "box" all give the shared maker bound to "#N". Any other namespace
// has one factory, shared by every patcher in it: the first ask for "bar" makes and registers it,
// the second finds it by that name.
t_object *jpatcher_getclassfactory(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    // Only the symbols are cached. The binding of "#N" is read at each call, so a maker bound
    // later is picked up, and the answer is null while nothing is bound.
    static t_symbol *const box = gensym("box"), *const maker = gensym("#N");
    if (!p || !p->classnamespace || p->classnamespace == box) return static_cast<t_object *>(maker->s_thing);
    static t_symbol *const ns = gensym("jpatcher_classfactory");
    if (auto *found = static_cast<t_object *>(object_findregistered(ns, p->classnamespace))) return found;
    if (!factoryClass) return nullptr;
    auto *f = static_cast<t_object *>(factoryNew(p->classnamespace));
    if (!f) return nullptr;
    // The caller gets the pointer object_register answers, not f. Nothing is stored in the
    // patcher, so each ask goes through the registry again.
    return static_cast<t_object *>(object_register(ns, p->classnamespace, f));
}
