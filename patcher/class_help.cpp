// Help, reference and search requests for an object class, and three small
// object queries other subsystems lean on. A class's help patcher opens where
// the runtime ships one; otherwise the help request says there is none. No
// reference page opens in this runtime.
#include <cstring>
#include <string>

#include "object/event_context.h"
#include "object/liveness.h"
#include "patcher/upper_services.h"
#include "tessel/files/loading.h"
#include "tessel/files/nametable.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/post.h"

using tessel::object::isLiveObject;

// The name is tried in three steps, the later ones only when the earlier find nothing. A null name
// returns silently, while a name without a help file posts an error.
void classname_openhelp(const char *classname) {
    if (!classname) return;
    // The class's alias in the file name table names its help; else the
    // file that declares a loaded class; else the name itself.
    std::string name = classname;
    char alias[256] = {0};
    // The buffer starts as zeros, so an alias counts only if the call succeeds and also wrote some
    // text.
    if (nametab_getalias(alias, gensym(classname)) && alias[0]) name = alias;
    else if (t_class *c = class_getifloaded(gensym("box"), gensym(classname)))
        if (t_symbol *file = class_nameget(c)) name = file->s_name;
    // In front, and the one already open when there is one.
    const std::string help = name + ".tesselhelp";
    // A name too long for a path is not looked up at all and ends in the same error as a missing
    // file.
    if (help.size() < MAX_PATH_CHARS && nameload_unique(help.c_str(), 0, nullptr, 1, 1)) return;
    object_error(nullptr, "no help file found for %s", name.c_str());
}

void classname_openrefpage(const char *classname) {
    if (auto page = tessel::patcher::upperServices().referencePage; page && classname) page(gensym(classname));
}

// The result is the optional prefix followed by the name the service gives, so a service answer of
// "abc" for the first class becomes "kyt_abc". Without a class name, a service or a page, only the
// prefix or an empty text comes back, never null.
const char *classname_refpagefilename(t_symbol *c, const char *classname) {
    std::string text;
    if (c == gensym("dsp.kyt") || c == gensym("wft.kyt")) text = "kyt_";
    if (classname)
        if (auto resolve = tessel::patcher::upperServices().referencePage)
            if (t_symbol *page = resolve(gensym(classname))) text += page->s_name;
    if (text.size() > 511) text.resize(511);
    // An interned text outlives the call.
    return gensym(text.c_str())->s_name;
}

void classname_openquery(const char *classname) {
    if (!classname) return;
    // An escaped byte takes three characters, so three times the length plus the terminator holds
    // the worst case: a 3-byte name gets 10 bytes.
    std::string encoded(std::strlen(classname) * 3 + 1, '\0');
    charset_urlencode(classname, encoded.data());
    // Going through c_str() cuts the text at its terminator; copying the whole buffer would carry
    // the unused zero bytes along.
    std::string search = "#search/" + std::string(encoded.c_str());
    // The class is looked up first, so that nothing is created when it is not registered.
    t_class *browser = class_findbyname(gensym("nobox"), gensym("unibrowser"));
    if (!browser) return;
    object_new(gensym("nobox"), gensym("unibrowser"), gensym(search.c_str()));
}

void jbox_help(t_object *box) {
    if (!box || !isLiveObject(box)) return;
    // The context must be closed again by eventcontext_end, so no return may be added between the
    // two calls.
    eventcontext_begin(tessel::object::kBoxHelpContext, EVENTCONTEXT_VARIANT_NONE, 0, box);
    t_symbol *name = object_classname(box);
    if (name && *name->s_name) classname_openhelp(name->s_name);
    eventcontext_end();
}

void jbox_reference(t_object *box) {
    if (!box) return;
    static t_symbol *const sRefpage = gensym("refpagename");
    if (method m = zgetfn(box, sRefpage)) {
        char buffer[1024] = {0};
        reinterpret_cast<void *(*)(t_object *, char *)>(m)(box, buffer);
    }
    // The method called above can run any code, including code that frees the box, so the box is
    // checked before its class name is read.
    if (!isLiveObject(box)) return;
    t_symbol *name = object_classname(box);
    if (name && *name->s_name) classname_openrefpage(name->s_name);
}

// Asks the object itself through its "understands" method and reduces the answer to 0 or 1. A null
// selector is sent as the empty symbol.
t_atom_long object_understands(t_object *x, t_symbol *selector) {
    static t_symbol *const sUnderstands = gensym("understands");
    t_atom in, out;
    atom_setsym(&in, selector ? selector : gensym(""));
    // Set to 0 beforehand, so a method that writes no answer counts as "no".
    atom_setlong(&out, 0);
    if (!x || !isLiveObject(x)) {
        object_warn(nullptr, "method %s called on invalid object", sUnderstands->s_name);
        return 0;
    }
    object_method_typed(x, sUnderstands, 1, &in, &out);
    t_atom_long answer = 0;
    // A float answer is cut to an integer first, so 0.5 counts as "no" and 1.5 as "yes".
    if (out.a_type == ATOMTYPE_FLOAT) answer = int32_t(out.a_w.w_float);
    else answer = atom_getlong(&out);
    return answer ? 1 : 0;
}

// The clipboard object lives only for this one question: it is created, asked and freed before the
// answer is returned.
t_atom_long clipboard_datatypes(void) {
    auto *clipboard = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("clipboard"), 0, nullptr));
    if (!clipboard) {
        object_warn(nullptr, "method %s called on invalid object", "datatypes");
        return 0;
    }
    auto answer = t_atom_long(reinterpret_cast<intptr_t>(object_method(clipboard, gensym("datatypes"))));
    object_free(clipboard);
    return answer;
}

// Matches the exact class name only, comparing symbols by address, which works because equal names
// share one interned symbol. The returned pointer is the one in the atom, with no new ownership.
t_object *atom_getobj_ifclass(const t_atom *a, t_symbol *classname) {
    if (!a || a->a_type != ATOMTYPE_OBJ || !a->a_w.w_obj || !isLiveObject(a->a_w.w_obj)) return nullptr;
    return object_classname(a->a_w.w_obj) == classname ? a->a_w.w_obj : nullptr;
}
