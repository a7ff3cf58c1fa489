// File lookup: a name and a list of acceptable types are found in the
// container a patcher is loading from, the current project, the open
// containers, the default list, the path cache and the fallback lists, in
// that order. A low-priority container entry is a valid answer that lets
// the search go on; it stands only when nothing later is found.
//
// The container a patcher is being read from is the container hook: an event
// context of kind 10 whose patcher has a positive "vol"
// (files/path_resolve.cpp). Within locatefile_pathlists: a path of its own,
// the open containers (the exact name, then the name completed with the
// suffixes of the types), the default list, the path cache and, in exhaustive
// mode, the search list walked on disk. In container-only mode (the run
// option "searchformissingfiles" 0) the support list is the last resort and a
// miss is posted.
#include <cstring>
#include <string>

#include "files/container_record.h"
#include "files/locatefile_internal.h"
#include "files/lookup_scope.h"
#include "files/path_cache.h"
#include "files/project_lookup.h"
#include "kernel/char_class.h"
#include "kernel/main_thread.h"
#include "tessel/files/container.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

bool exhaustive = false; // main thread only, like the lists

constexpr t_fourcc kFolder = fourcc("fold");

// The item of that name in one node: a folder's file (typed with the list,
// sniffed when needed) or a container's entry with its stored type.
bool itemInNode(t_pathid id, const char *name, const t_fourcc *types, int16_t count, t_fourcc *type) {
    if (id > 0) return xpcoll_entryinfo(name, int16_t(id), const_cast<t_fourcc *>(types), 0, type) == 0;
    t_fileinfo info;
    if (path_extendedfileinfo(name, id, &info, types, count, 1) != 0) return false;
    *type = info.type;
    return true;
}

bool startsRelative(const char *name) {
    return name[0] == ':' || std::strncmp(name, "./", 2) == 0 || std::strncmp(name, ".\\", 2) == 0;
}

bool hasSeparator(const char *name) { return std::strpbrk(name, "/:\\") != nullptr; }

// Suffix completion among the open containers.
bool completeInContainers(char *name, const t_fourcc *types, int16_t count, t_pathid *path, t_fourcc *type,
                          bool *low) {
    return forEachCompletion(name, types, count, [&](const char *candidate) {
        int16_t vol = 0, lowpriority = 0;
        t_fourcc t = 0;
        if (xpcoll_findentry_typed(candidate, 0, &vol, &t, const_cast<t_fourcc *>(types), count, &lowpriority) != 0)
            return false;
        *path = vol;
        *type = t;
        *low = lowpriority != 0;
        copyName(name, candidate);
        return true;
    });
}

// The current project's lookup; without a project the path lists.
int16_t projectOrPathLists(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count,
                           int32_t flags) {
    if (t_object *project = tessel::files::currentProject())
        return tessel::files::projectLocateFile(project, name, path, type, types, count, flags);
    return locatefile_pathlists(name, path, type, types, count, flags);
}

} // namespace

namespace tessel::files {

bool findInList(const t_pathnode *list, const char *name, const t_fourcc *types, int16_t count, t_pathid *path,
                t_fourcc *type) {
    for (const t_pathnode *n = list; n; n = n->next) {
        t_fourcc t = 0;
        if (!itemInNode(n->id, name, types, count, &t) || !typeListed(t, types, count)) continue;
        *path = n->id;
        *type = t;
        return true;
    }
    return false;
}

bool forEachCompletion(const char *name, const t_fourcc *types, int16_t count,
                       const std::function<bool(const char *)> &fn) {
    if (count <= 0 || !types || !name) return false;
    t_symbol *suffixes[FILEFORMAT_MAX_SUFFIXES];
    for (int16_t i = 0; i < count; ++i) {
        int32_t n = fileformat_suffixesfortype(types[i], suffixes, nullptr);
        for (int32_t k = 0; k < n; ++k)
            if (tessel::kernel::endsWithIgnoringCase(name, suffixes[k]->s_name)) return false;
    }
    size_t len = std::strlen(name);
    std::string candidate;
    for (int16_t i = 0; i < count; ++i) {
        int32_t n = fileformat_suffixesfortype(types[i], suffixes, nullptr);
        for (int32_t k = 0; k < n; ++k) {
            const char *suffix = suffixes[k]->s_name;
            // Help suffixes are never appended to a bare name.
            if (fileformat_suffixflags(suffix) & FILEFORMAT_FLAG_HELP) continue;
            if (len + std::strlen(suffix) >= MAX_PATH_CHARS) continue;
            candidate.assign(name, len).append(suffix);
            if (fn(candidate.c_str())) return true;
        }
    }
    return false;
}

bool completeInList(const t_pathnode *list, char *name, const t_fourcc *types, int16_t count, t_pathid *path,
                    t_fourcc *type) {
    return forEachCompletion(name, types, count, [&](const char *candidate) {
        for (const t_pathnode *n = list; n; n = n->next) {
            t_fourcc t = 0;
            if (!itemInNode(n->id, candidate, types, count, &t)) continue;
            // A folder completes a file name only when folders were asked for.
            if (t == kFolder && !typeListed(t, types, count)) continue;
            *path = n->id;
            *type = t;
            copyName(name, candidate);
            return true;
        }
        return false;
    });
}

void copyName(char *dst, const char *src) {
    size_t n = std::strlen(src);
    if (n >= MAX_PATH_CHARS) n = MAX_PATH_CHARS - 1;
    std::memmove(dst, src, n);
    dst[n] = 0;
}

void setExhaustiveLookup(bool on) { exhaustive = on; }
bool exhaustiveLookup() { return exhaustive; }

void publishLookupSymbols() {
    TESSEL_ASSERT_MAIN_THREAD();
    gensym("__locatefile_extended_flags__")->s_thing = reinterpret_cast<t_object *>(&locatefile_extended_flags);
    gensym("__path_getsearchpath_forcontext__")->s_thing = reinterpret_cast<t_object *>(&searchpath_forcontext);
}

} // namespace tessel::files

int16_t locatefile_pathlists(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count,
                             int32_t flags) {
    if (!name || !path || !type) return 1;
    const std::string given = name;
    auto restore = [&] {
        copyName(name, given.c_str());
        return int16_t(1);
    };
    const bool containerOnly = tessel::files::containerOnlyLookup() || (flags & LOCATEFILE_CONTAINERONLY);
    const bool containers = !(flags & LOCATEFILE_NOCONTAINERS);

    // A remembered low-priority container hit.
    bool low = false;
    t_pathid lowPath = 0;
    t_fourcc lowType = 0;
    std::string lowName;
    auto remember = [&](t_pathid p, t_fourcc t) {
        if (low) return;
        low = true;
        lowPath = p;
        lowType = t;
        lowName = name;
    };

    // A path of its own.
    if (startsRelative(name) || hasSeparator(name)) {
        char resolved[MAX_PATH_CHARS];
        copyName(resolved, name);
        t_pathid p = 0;
        if (path_resolvename(resolved, 0, &p, 1) == 0) {
            t_fourcc t = kFolder;
            t_fileinfo info;
            if (resolved[0] && path_extendedfileinfo(resolved, p, &info, types, count, 1) == 0) t = info.type;
            copyName(name, resolved);
            if (typeListed(t, types, count)) {
                *path = p;
                *type = t;
                return 0;
            }
            // A folder of the wrong type leaves no name to look for.
            if (!name[0]) return restore();
        }
    }
    bool hadFolders = false;
    if (hasSeparator(name) && !startsRelative(name)) {
        char last[MAX_PATH_CHARS];
        path_lastcomponent(name, last);
        copyName(name, last);
        hadFolders = true;
    }

    if (containers) {
        if (t_xpcoll *x = xpcoll_findcollective(gensym(name))) {
            t_xpcentry *e = xpcoll_findentry(x, gensym(name));
            if (e && typeListed(e->type, types, count)) {
                if (!(e->flags & XPCENTRY_FLAG_LOWPRIORITY)) {
                    *path = x->vol;
                    *type = e->type;
                    return 0;
                }
                remember(x->vol, e->type);
            }
        }
    }
    // A name with folders that is no path is looked for in containers only.
    if (hadFolders) return restore();

    if (containers && count > 0) {
        t_pathid p = 0;
        t_fourcc t = 0;
        bool lowHit = false;
        char completed[MAX_PATH_CHARS];
        copyName(completed, name);
        if (completeInContainers(completed, types, count, &p, &t, &lowHit)) {
            copyName(name, completed);
            if (!lowHit) {
                *path = p;
                *type = t;
                return 0;
            }
            remember(p, t);
        }
    }

    if (!containerOnly) {
        t_pathnode *defaults = pathListHead(PathList::Default);
        t_pathid p = 0;
        t_fourcc t = 0;
        bool found = false;
        if (!(flags & LOCATEFILE_NODEFAULTLIST)) {
            found = findInList(defaults, name, types, count, &p, &t);
            if (!found && count > 0) found = completeInList(defaults, name, types, count, &p, &t);
        }
        if (!found) found = pathCacheLookup(name, &p, &t, types, count) == 0;
        if (!found && exhaustiveLookup()) {
            t_pathnode *search = pathListHead(PathList::Search);
            found = findInList(search, name, types, count, &p, &t);
            if (!found && count > 0) found = completeInList(search, name, types, count, &p, &t);
        }
        if (found) {
            *path = p;
            *type = t;
            return 0;
        }
    }
    if (low) {
        copyName(name, lowName.c_str());
        *path = lowPath;
        *type = lowType;
        return 0;
    }
    if (containerOnly) {
        t_pathnode *support = pathListHead(PathList::Support);
        t_pathid p = 0;
        t_fourcc t = 0;
        bool found = findInList(support, name, types, count, &p, &t);
        if (!found && count > 0) found = completeInList(support, name, types, count, &p, &t);
        if (found) {
            *path = p;
            *type = t;
            return 0;
        }
        error("%s: no such file in collective", given.c_str());
    }
    return restore();
}

int16_t locatefile_extended_flags(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count,
                                  int32_t flags) {
    if (!name) return 1;
    path_nfcnormalize(name);
    bool containerOnly = tessel::files::containerOnlyLookup() || (flags & LOCATEFILE_CONTAINERONLY);
    if (!containerOnly) return projectOrPathLists(name, path, type, types, count, flags);
    return locatefile_pathlists(name, path, type, types, count, flags);
}

int16_t locatefile_extended(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count) {
    if (!name || !path || !type) return 1;
    path_nfcnormalize(name);
    // A low-priority hit in the loading container leaves the completed name
    // for the steps that follow.
    if (xpcoll_locatefile(name, path, type, types, count) == 0) return 0;
    return projectOrPathLists(name, path, type, types, count, 0);
}

int16_t locatefile(const char *name, t_pathid *path, int16_t *is_old_patcher) {
    if (!name || !path) return 1;
    static const t_fourcc patcherTypes[] = {fourcc("tsxb"), fourcc("TEXT")};
    auto answer = [&](t_pathid p, t_fourcc t) {
        *path = p;
        if (is_old_patcher) *is_old_patcher = t == fourcc("tsxb") ? 1 : 0;
        return int16_t(0);
    };
    if (t_xpcoll *x = xpcoll_findcollective(gensym(name))) {
        t_xpcentry *e = xpcoll_findentry(x, gensym(name));
        if (e) return answer(x->vol, e->type);
    }
    if (tessel::files::containerOnlyLookup()) {
        error("%s: can't find in collective", name);
        return 1;
    }
    t_pathid p = 0;
    t_fourcc t = 0;
    if (findInList(pathListHead(PathList::Default), name, patcherTypes, 2, &p, &t) ||
        findInList(pathListHead(PathList::Search), name, patcherTypes, 2, &p, &t))
        return answer(p, t);
    return 1;
}

int16_t locatefiletype(const char *name, t_pathid *path, t_fourcc type, t_fourcc creator) {
    if (!name || !path) return 1;
    t_fourcc one[] = {type};
    int16_t count = type ? 1 : 0;
    bool low = false;
    int16_t vol = 0, lowpriority = 0;
    t_fourcc found = 0;
    if (xpcoll_findentry_typed(name, 0, &vol, &found, one, count, &lowpriority) == 0) {
        *path = vol;
        if (!lowpriority) return 0;
        low = true;
    }
    // Files and entries carry creator 0, so another creator matches nothing.
    if (!tessel::files::containerOnlyLookup() && creator == 0) {
        t_pathid p = 0;
        if (findInList(pathListHead(PathList::Default), name, one, count, &p, &found) ||
            findInList(pathListHead(PathList::Search), name, one, count, &p, &found)) {
            *path = p;
            return 0;
        }
    }
    return low ? 0 : 1;
}

int16_t locatefilelist(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count) {
    if (!name || !path || !type) return 1;
    return findInList(pathListHead(PathList::Default), name, types, count, path, type) ||
                   findInList(pathListHead(PathList::Search), name, types, count, path, type)
               ? 0
               : 1;
}

int16_t locatefile_patcherinpath(const char *name, t_pathid path, t_fourcc *type) {
    static const t_fourcc patcherTypes[] = {fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX")};
    if (!name) return -1;
    t_fourcc t = 0;
    if (!itemInNode(path, name, patcherTypes, 3, &t) || !typeListed(t, patcherTypes, 3)) return -1;
    if (type) *type = t;
    return 0;
}

t_pathid updatepath_pathhaschanged(const char *name, t_pathid path) {
    if (!name) return 0;
    char buf[MAX_PATH_CHARS];
    copyName(buf, name);
    t_pathid found = 0;
    t_fourcc type = 0;
    t_object *project = tessel::files::currentProject();
    int16_t r = tessel::files::containerOnlyLookup() || !project
                    ? locatefile_pathlists(buf, &found, &type, nullptr, 0, LOCATEFILE_NOCONTAINERS)
                    : tessel::files::projectLocateFile(project, buf, &found, &type, nullptr, 0, 0);
    if (r != 0) return 0;
    if (found == path && std::strcmp(buf, name) == 0) return 0;
    return found;
}
