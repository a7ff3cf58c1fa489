// The file-usage messages objects append to a collector's list: one
// message to "#CX" per file, folder or package. A file is looked up the
// way the loader would find it, so the collector packs the same file.
#include "tessel/files/fileusage.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "files/project_lookup.h"
#include "kernel/binbuf.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace {

constexpr size_t kNameBuffer = 512;

t_binbuf *listOf(void *list) { return static_cast<t_binbuf *>(list); }
t_atom symbolAtom(t_symbol *s) {
    t_atom a{};
    atom_setsym(&a, s);
    return a;
}
t_atom longAtom(t_atom_long n) {
    t_atom a{};
    atom_setlong(&a, n);
    return a;
}
t_symbol *receiver() { return gensym("#CX"); }

// Appends one message to the collector exactly as given: a file's name is
// data, so a name such as "#1take.wav" or "$1.txt" is never read as an
// argument.
void report(void *list, std::initializer_list<t_atom> atoms) {
    std::vector<t_atom> message(atoms);
    message.insert(message.begin(), symbolAtom(receiver()));
    t_atom semi{};
    semi.a_type = ATOMTYPE_SEMI;
    message.push_back(semi);
    tessel::kernel::binbufStore(listOf(list), t_atom_long(message.size()), message.data(), true);
}

t_pathid lookUp(t_symbol *name) {
    // The lookups may rewrite the name in a buffer of their full size; the
    // name itself is cut to its own limit.
    char buffer[MAX_PATH_CHARS] = {};
    std::strncpy(buffer, name->s_name, kNameBuffer - 1);
    path_nfcnormalize(buffer);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (xpcoll_locatefile(buffer, &path, &type, nullptr, 0) == 0) return path;
    path = 0;
    int16_t err = 1;
    if (t_object *project = tessel::files::currentProject())
        err = tessel::files::projectLocateFile(project, buffer, &path, &type, nullptr, 0, 0);
    else
        err = locatefile_pathlists(buffer, &path, &type, nullptr, 0, 0);
    return err == 0 ? path : 0;
}

std::string textOf(const t_atom *a) {
    if (atom_gettype(a) == ATOMTYPE_SYM) return atom_getsym(a)->s_name;
    if (atom_gettype(a) == ATOMTYPE_OBJ && object_classname(atom_getobj(a)) == gensym("string"))
        return string_getptr(static_cast<t_string *>(atom_getobj(a)));
    return {};
}

} // namespace

void fileusage_addfile(void *list, t_atom_long flags, t_symbol *name, t_pathid path) {
    if (!list || !name) return;
    t_symbol *reported = name;
    if (path != 0) {
        char last[MAX_PATH_CHARS] = {};
        path_lastcomponent(name->s_name, last);
        reported = gensym(last);
    } else {
        path = lookUp(name);
    }
    report(list, {symbolAtom(gensym("addfile")), longAtom(int32_t(flags)), symbolAtom(reported), longAtom(int32_t(path))});
}

void fileusage_addfilename(void *list, t_atom_long flags, t_symbol *name) {
    if (list && name) report(list, {symbolAtom(gensym("addfilename")), longAtom(int32_t(flags)), symbolAtom(name)});
}

void fileusage_addpathname(void *list, t_atom_long flags, t_symbol *fullpath) {
    if (list && fullpath) report(list, {symbolAtom(gensym("addpathname")), longAtom(int32_t(flags)), symbolAtom(fullpath)});
}

void fileusage_copyfolder(void *list, t_symbol *folder, t_atom_long flag) {
    if (list && folder) report(list, {symbolAtom(gensym("copyfolder")), symbolAtom(folder), longAtom(int32_t(flag))});
}

void fileusage_makefolder(void *list, t_symbol *folder) {
    if (list && folder) report(list, {symbolAtom(gensym("makefolder")), symbolAtom(folder)});
}

void fileusage_addpackage(void *list, t_symbol *name, t_object *items) {
    if (!list || !name) return;
    t_symbol *item = gensym("");
    if (items) {
        std::string joined = name->s_name;
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(items), &ac, &av);
        for (int32_t i = 0; i < ac; ++i)
            if (std::string t = textOf(av + i); !t.empty()) joined += "_" + t;
        item = gensym(joined.c_str());
    }
    t_dictionary *packages = packages_getdictionary();
    t_object *record = nullptr;
    t_atom_long vol = 0;
    if (packages && dictionary_getdictionary(packages, name, &record) == KERNEL_ERR_NONE && record)
        dictionary_getlong(reinterpret_cast<t_dictionary *>(record), gensym("vol"), &vol);
    if (!vol) {
        object_error(nullptr, "unable to locate package '%s', could not add to standalone", name->s_name);
        return;
    }
    report(list, {symbolAtom(gensym("addpackage")), symbolAtom(name), symbolAtom(item)});
}
