// What the window asks the view before saving: whether an owner saves the
// view itself, and the file type, suffix and type list of the save dialog;
// and the save itself ("saveto"), which writes the view's patcher.
// A hosting owner that answers the question decides; otherwise the
// patcher's save type does.
#include <cstdio>
#include <cstring>

#include "patcher/patcher_record.h"
#include "patcherview/patcherview_record.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/save.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

constexpr size_t kSuffixBytes = 65; // what the window's buffer holds

method ownerMethod(t_patcherview *v, const char *name) {
    return v->owner ? realMethod(v->owner, gensym(name)) : nullptr;
}

t_fourcc saveType(t_patcherview *v) {
    t_fourcc code = 0;
    if (t_symbol *type = v->patcher ? jpatcher_savefiletype(v->patcher) : nullptr) fourcc_fromsymbol(type, &code);
    return code;
}

void *rawsaveMethod(t_patcherview *v, int32_t *handled) {
    if (!ownerMethod(v, "rawsave")) return reinterpret_cast<void *>(intptr_t(-1));
    if (handled) *handled = 1;
    return object_method(v->owner, gensym("rawsave"), handled);
}

void *getdeftypeMethod(t_patcherview *v, t_fourcc *out) {
    if (ownerMethod(v, "getdeftype")) return object_method(v->owner, gensym("getdeftype"), out);
    if (out) *out = saveType(v);
    return nullptr;
}

void *getdefextMethod(t_patcherview *v, char *out) {
    if (ownerMethod(v, "getdefext")) return object_method(v->owner, gensym("getdefext"), out);
    if (!out) return nullptr;
    t_symbol *suffix = nullptr;
    fileformat_suffixfortype(saveType(v), &suffix);
    std::snprintf(out, kSuffixBytes, "%s", suffix && *suffix->s_name ? suffix->s_name : ".tesselpat");
    auto *p = reinterpret_cast<t_jpatcher *>(v->patcher);
    if (p && p->filename) {
        const char *dot = std::strrchr(p->filename->s_name, '.');
        if (dot && std::strcmp(dot, ".help") == 0) std::snprintf(out, kSuffixBytes, "%s", ".tesselhelp");
    }
    return nullptr;
}

void *gettypelistMethod(t_patcherview *v, int16_t *count, t_fourcc **types) {
    if (ownerMethod(v, "gettypelist")) return object_method(v->owner, gensym("gettypelist"), count, types);
    if (!count || !types) return reinterpret_cast<void *>(intptr_t(-1));
    *types = reinterpret_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
    *count = *types ? 1 : 0;
    if (*types) **types = saveType(v);
    return nullptr;
}

// The patcher a file holds: the view's own when it has a file, else the
// nearest enclosing one that has (a subpatcher is saved with the document
// it belongs to, never written alone over that document's file), else the
// top-level patcher.
t_object *documentOf(t_object *patcher) {
    static t_symbol *const sFilepath = gensym("filepath");
    for (t_object *parent; patcher; patcher = parent) {
        t_symbol *file = object_attr_getsym(patcher, sFilepath);
        parent = jpatcher_get_parentpatcher(patcher);
        if ((file && *file->s_name) || !parent) break;
    }
    return patcher;
}

// "saveto" (name, path ID, copy mark): the window's save and save-as end
// here. A hosting owner that answers it saves; otherwise the document the
// view shows is written to the file (jpatcher_saveto, which posts its own
// write errors). The answer is 0 on success, so that the window closes only
// when the patcher has been written.
void *savetoMethod(t_patcherview *v, t_symbol *name, void *path, void *copy) {
    if (ownerMethod(v, "saveto")) return object_method(v->owner, gensym("saveto"), name, path, copy);
    if (!v->patcher || !name || !*name->s_name) return reinterpret_cast<void *>(intptr_t(-1));
    return reinterpret_cast<void *>(
        intptr_t(jpatcher_saveto(documentOf(v->patcher), name->s_name, t_pathid(intptr_t(path)), nullptr, 0)));
}

} // namespace

void addSaveQuestionMessages(t_class *c) {
    class_addmethod(c, M(rawsaveMethod), "rawsave", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getdeftypeMethod), "getdeftype", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getdefextMethod), "getdefext", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(gettypelistMethod), "gettypelist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(savetoMethod), "saveto", ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
