// Names that hold folder parts, resolved to the folder that holds the item
// (or to the folder they name), and the lookups built on file lookup that
// give paths and addresses: the absolute path of a file found by name, a
// "file://" address, and the search folders of the current event context.
#include <cstring>
#include <string>
#include <vector>

#include "files/container_record.h"
#include "files/locatefile_internal.h"
#include "files/project_lookup.h"
#include "object/event_context.h"
#include "tessel/files/container.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

using tessel::object::kContainerPatcherReadContext;

bool isBundle(const char *name) {
    size_t n = std::strlen(name);
    return n > 4 && std::strcmp(name + n - 4, ".tso") == 0;
}

// The volume of the innermost patcher being read from a container, or 0.
int16_t loadingVolume(t_object **patcher) {
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous) {
        if (ec->kind != kContainerPatcherReadContext || !ec->object) continue;
        t_atom_long vol = object_attr_getlong(ec->object, gensym("vol"));
        if (vol > 0 && vol < 0x7fff) {
            if (patcher) *patcher = ec->object;
            return int16_t(vol);
        }
        t_symbol *file = object_attr_getsym(ec->object, gensym("filename"));
        cpost("bad trigger of collective load for patcher %s\n", file ? file->s_name : "");
    }
    return 0;
}

} // namespace

int16_t path_resolvename(char *name, t_pathid path, t_pathid *outpath, int16_t bundles_are_files) {
    if (!name || !outpath) return -1;
    std::string text = name;
    if (path != 0) {
        char folder[MAX_PATH_CHARS];
        if (path_topathname(path, "", folder) != 0) return -1;
        text = std::string(folder) + "/" + name;
    }
    t_pathid id = 0;
    char leaf[MAX_PATH_CHARS];
    if (text.size() >= MAX_PATH_CHARS || path_frompathname(text.c_str(), &id, leaf) != 0) return -1;
    if (leaf[0] && isBundle(leaf) && !bundles_are_files && path_isfolder(id, leaf, 0)) {
        t_pathid bundle = 0;
        if (path_getsubfolder(id, leaf, &bundle) != 0) return -1;
        id = bundle;
        leaf[0] = 0;
    }
    *outpath = id;
    copyName(name, leaf);
    return 0;
}

int16_t path_resolvefile(char *name, t_pathid path, t_pathid *outpath) {
    return path_resolvename(name, path, outpath, 0);
}

int16_t path_resolvenameinsubfolders(char *name, t_pathid path, t_pathid *outpath) {
    if (!name || !outpath) return -1;
    char attempt[MAX_PATH_CHARS];
    copyName(attempt, name);
    if (path_resolvename(attempt, path, outpath, 0) == 0) {
        copyName(name, attempt);
        return 0;
    }
    std::vector<std::string> subfolders;
    if (t_pathfolder *folder = path_openfolder(path)) {
        char entry[MAX_PATH_CHARS];
        t_fourcc type = 0;
        while (path_foldernextfile(folder, &type, entry, PATH_NEXT_BUNDLEASFOLDER))
            if (type == fourcc("fold")) subfolders.emplace_back(entry);
        path_closefolder(folder);
    }
    for (const std::string &sub : subfolders) {
        t_pathid subpath = 0;
        if (path_getsubfolder(path, sub.c_str(), &subpath) != 0) continue;
        if (path_resolvenameinsubfolders(name, subpath, outpath) == 0) return 0;
    }
    return -1;
}

int16_t path_absolutepath(t_symbol **out, t_symbol *name, const t_fourcc *types, int16_t count) {
    if (!out || !name) return 1;
    *out = nullptr;
    char buf[MAX_PATH_CHARS], full[MAX_PATH_CHARS];
    copyName(buf, name->s_name);
    t_pathid path = 0;
    t_fourcc type = 0;
    bool found = xpcoll_locatefile(buf, &path, &type, types, count) == 0;
    if (!found) {
        t_object *project = tessel::files::currentProject();
        found = (project ? tessel::files::projectLocateFile(project, buf, &path, &type, types, count, 0)
                         : locatefile_pathlists(buf, &path, &type, types, count, 0)) == 0;
    }
    if (found) {
        if (path > 0 || path_topathname(path, buf, full) != 0) return -1;
        *out = gensym(full);
        return 0;
    }
    t_pathid folder = 0;
    if (nameinpath(name->s_name, &folder) == 0) {
        if (path_topathname(folder, "", full) != 0) return -1;
        *out = gensym(full);
        return 0;
    }
    char leaf[MAX_PATH_CHARS];
    if (path_frompathname(name->s_name, &folder, leaf) == 0) {
        if (path_topathname(folder, leaf, full) != 0) return -1;
        *out = gensym(full);
        return 0;
    }
    return 1;
}

int16_t locatefile_url(const char *name, char *out) {
    if (!name || !out) return -1;
    out[0] = 0;
    std::string head = name, tail;
    size_t cut = head.find('#');
    if (cut == std::string::npos) cut = head.find('?');
    if (cut != std::string::npos) {
        tail = head.substr(cut);
        head.erase(cut);
    }
    char buf[MAX_PATH_CHARS], full[MAX_PATH_CHARS];
    copyName(buf, head.c_str());
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(buf, &path, &type, nullptr, 0) != 0) return -1;
    // A container's entry has an address only through its copy in the
    // container's temporary folder, made when the container opened.
    if (path > 0) {
        t_xpcoll *x = xpcoll_findbyvol(int16_t(path));
        t_xpcentry *e = x && x->tempfolder ? xpcoll_findentry(x, gensym(buf)) : nullptr;
        if (!e || !(e->flags & XPCENTRY_FLAG_COPYTOTEMP)) return -1;
        path = x->tempfolder;
    }
    if (path_topathname(path, buf, full) != 0) return -1;
    // Native paths here begin with their root '/', which is the one the
    // address needs after "file://".
    std::string url = full[0] == '/' ? "file://" : "file:///";
    for (const char *c = full; *c; ++c) url += *c == ' ' ? std::string("%20") : std::string(1, *c);
    url += tail;
    if (url.size() >= MAX_PATH_CHARS) return -1;
    std::memcpy(out, url.c_str(), url.size() + 1);
    return 0;
}

int16_t searchpath_forcontext(int16_t *count, t_pathid **paths) {
    if (count) *count = 0;
    if (paths) *paths = nullptr;
    if (!count || !paths) return 0;
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous) {
        if (ec->kind == kContainerPatcherReadContext && ec->object) {
            t_atom_long vol = object_attr_getlong(ec->object, gensym("vol"));
            t_xpcoll *x = vol > 0 && vol < 0x7fff ? xpcoll_findbyvol(int16_t(vol)) : nullptr;
            if (x) {
                if (x->tempfolder) {
                    auto *list = reinterpret_cast<t_pathid *>(sysmem_newptr(sizeof(t_pathid)));
                    if (!list) return 0;
                    list[0] = x->tempfolder;
                    *paths = list;
                    *count = 1;
                }
                return *count;
            }
        }
        if (t_object *project = tessel::files::currentProject()) {
            t_atom_long n = 0;
            object_method(project, gensym("getsearchpath"), &n, paths);
            *count = int16_t(n);
            return *count;
        }
    }
    return 0;
}

int16_t xpcoll_locatefile(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count) {
    if (!name || !path || !type) return 1;
    int16_t vol = loadingVolume(nullptr);
    if (!vol) return 1;
    int16_t outvol = 0, low = 0;
    t_fourcc t = 0;
    t_fourcc *list = const_cast<t_fourcc *>(types);
    if (xpcoll_findentry_typed(name, vol, &outvol, &t, list, count, &low) == 0) {
        // A low-priority hit is given but reported as not found.
        *path = outvol;
        *type = t;
        if (!low) return 0;
    }
    t_xpcoll *x = xpcoll_findbyvol(vol);
    int16_t result = 1;
    forEachCompletion(name, types, count, [&](const char *candidate) {
        t_xpcentry *e = x ? xpcoll_findentry(x, gensym(candidate)) : nullptr;
        if (!e || !typeListed(e->type, types, count)) return false;
        *path = vol;
        *type = e->type;
        copyName(name, candidate);
        if (!(e->flags & XPCENTRY_FLAG_LOWPRIORITY)) result = 0;
        return true; // a low-priority match ends the candidates too
    });
    return result;
}
