// The patcher's window, file and container messages in the form the file
// road needs them: showing (a view when the view class exists; headless
// otherwise), its file name and folder, its container, its class namespace
// and the modified state.
#include <cstring>
#include <iterator>

#include "object/liveness.h"
#include "patcher/arrangement.h"
#include "platform/assertion.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "patcher/patcher_reload.h"
#include "patcher/ui_symbols.h"
#include "tessel/files/container.h"
#include "files/fourcc.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/save.h"
#include "tessel/runtime/post.h"

using tessel::object::isLiveObject;

namespace tessel::patcher {

namespace {
bool dontShowSubpatchers = false;
// Nested embedded-patcher loads in progress.
int bpatcherLoads = 0;
// The longest file name the patcher keeps (its name buffer holds 512 bytes).
constexpr size_t kMaxFileNameChars = 511;
} // namespace

bool subpatcherShowingInhibited() {
    return dontShowSubpatchers || bpatcherLoads > 0 || gensym("inhibit_subpatcher_vis")->s_thing;
}
void bpatcherLoadBegin() { ++bpatcherLoads; }
void bpatcherLoadEnd() {
    TESSEL_ASSERT(bpatcherLoads > 0);
    --bpatcherLoads;
}
void setDontShowSubpatcher(bool on) { dontShowSubpatchers = on; }

// Every road that makes a patcher visible ends in the show operation,
// which makes a window view when no view has a window of its own.
void patcherShow(t_jpatcher *p) {
    if (!p) return;
    if (p->newviewdisabled && (!p->views || linklist_getsize(p->views) == 0)) return;
    jpatcher_show(&p->ob, 1);
}

void patcherSetFilename(t_jpatcher *p, t_symbol *name, t_pathid vol, t_atom_long) {
    if (!p || !name) return;
    // The patcher's name is the file name without its suffix. A name that
    // does not fit the buffer is refused rather than cut into another one.
    char base[kMaxFileNameChars + 1];
    const size_t length = std::strlen(name->s_name);
    if (length > kMaxFileNameChars) {
        error("patcher: filename: name too long: %.64s...", name->s_name);
        return;
    }
    std::memcpy(base, name->s_name, length + 1);
    t_fourcc type = 0;
    fourcc_fromsymbol(jpatcher_savefiletype(&p->ob), &type);
    fileformat_matchsuffix(base, &type, 1, 0);
    p->vol = int32_t(vol);
    if (p->legacyformat) {
        // A patcher of the older text form stays untitled until it is saved
        // in the current form; it remembers where it came from.
        fileformat_matchsuffix(base, kPatcherFileTypes, int16_t(std::size(kPatcherFileTypes)), 1);
        p->name = gensym(base);
        p->sourcefilename = name;
    } else {
        p->name = gensym(base);
        p->filename = name;
    }
    watchFile(p, vol, name);
    jpatcher_patchernotify(&p->ob, gensym("filepath"));
    jpatcher_patchernotify(&p->ob, gensym("title"));
}

// The patcher holds a reference on its container, so that the container's
// files stay readable while the patcher lives (its abstractions and
// plug-ins load from there); the last reference frees the container.
void patcherSetCollective(t_jpatcher *p, t_object *collective) {
    if (!p || p->collective == collective) return;
    t_symbol *sXpcoll = gensym("xpcoll");
    auto isContainer = [sXpcoll](t_object *o) { return o && isLiveObject(o) && object_classname(o) == sXpcoll; };
    if (isContainer(collective)) xpcoll_reference(reinterpret_cast<t_xpcoll *>(collective));
    t_object *previous = p->collective;
    p->collective = collective;
    if (isContainer(previous)) xpcoll_dereference(reinterpret_cast<t_xpcoll *>(previous));
}

void *visMethod(t_jpatcher *x) {
    patcherShow(x);
    return nullptr;
}

void *filenameMethod(t_jpatcher *x, t_symbol *name, t_atom_long vol, t_atom_long format) {
    patcherSetFilename(x, name, t_pathid(vol), format);
    return nullptr;
}

void *dirtyMethod(t_jpatcher *x) {
    jpatcher_set_dirty(&x->ob, 1);
    return nullptr;
}
void *cleanMethod(t_jpatcher *x) {
    jpatcher_set_dirty(&x->ob, 0);
    return nullptr;
}

// A container's front window: with the flag it cannot be closed and takes
// its window settings at once; it opens locked against editing.
void *frontcollMethod(t_jpatcher *x, t_object *collective, t_atom_long flag) {
    patcherSetCollective(x, collective);
    if (flag) {
        t_atom av[2];
        atom_setsym(av, gensym("flags"));
        atom_setsym(av + 1, gensym("noclose"));
        object_method_typed(&x->ob, gensym("window"), 2, av, nullptr);
        atom_setsym(av, gensym("exec"));
        object_method_typed(&x->ob, gensym("window"), 1, av, nullptr);
    }
    object_method(&x->ob, gensym("vis"));
    object_attr_setlong(&x->ob, gensym("noedit"), 1);
    return nullptr;
}

void *setcollMethod(t_jpatcher *x, t_object *collective) {
    patcherSetCollective(x, collective);
    return nullptr;
}

void *setclassnamespaceMethod(t_jpatcher *x, t_symbol *ns) {
    x->classnamespace = ns && *ns->s_name ? ns : gensym("box");
    return nullptr;
}

// The process-wide flag as the answer; set takes (ignored, value).
void *getdontshowsubpatcherMethod(t_jpatcher *) { return reinterpret_cast<void *>(t_atom_long(dontShowSubpatchers ? 1 : 0)); }

void *setdontshowsubpatcherMethod(t_jpatcher *, void *, t_atom_long on) {
    setDontShowSubpatcher(on != 0);
    return nullptr;
}

} // namespace tessel::patcher

void jpatcher_releasecollective(t_object *p) {
    if (t_jpatcher *x = tessel::patcher::asPatcher(p)) tessel::patcher::patcherSetCollective(x, nullptr);
}
