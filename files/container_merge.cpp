// Container merge: the per-entry merge state that "initmerge" works out from
// the same-named files on disk, the counts the freeze dialogs read, the
// "merge" that writes entries back into files (backing the replaced copy up
// into a dated "discarded" folder), and unfreezing a device. Entry names
// become file names here, so each is checked to be one name component.
//
// Each entry is compared with the file of the same name the search finds
// outside containers; "initmerge" keeps a per-entry action (nothing, write
// the entry, keep the disk file), and entries are written back as whole new
// files renamed into place. Unfreezing merges the device's container into its
// project folder, then lets the patcher go of the container; an unresolved
// conflict or a project without a folder stops it before anything changes.
#include "tessel/files/container_merge.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/container_entries.h"
#include "files/container_merge_internal.h"
#include "files/container_record.h"
#include "files/container_tempfolder.h"
#include "files/fourcc.h"
#include "files/lookup_scope.h"
#include "files/patcher_model.h"
#include "files/project_lookup.h"
#include "platform/local_time.h"
#include "platform/private_folder.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

constexpr t_fourcc kBundleType = fourcc("iLaX");
constexpr t_fourcc kPatcherType = fourcc("JSON");

// The project that unfreezing works for: the patcher runs its unfreeze in
// that project's event context, so it is the current project meanwhile.
t_object *unfreezingProject = nullptr;

t_object *projectInEffect() {
    return unfreezingProject ? unfreezingProject : tessel::files::currentProject();
}

const char *storedName(const t_xpcentry *e) { return e->storedname ? e->storedname->s_name : ""; }

// Bundle parts are written by the bundle entry that owns them.
bool isBundlePart(const t_xpcentry *e) {
    const char *n = storedName(e);
    for (const char *part : {"/zipfile", "/plist", "/resfile", "/resource", "/executable"})
        if (std::strstr(n, part)) return true;
    return false;
}

bool isMain(const t_xpcentry *e) { return (e->flags & XPCENTRY_FLAG_MAIN) != 0; }
bool isLowPriority(const t_xpcentry *e) { return (e->flags & XPCENTRY_FLAG_LOWPRIORITY) != 0; }

// An entry and its disk file differ by date, or by size for anything but a
// bundle (a folder on disk has no size of its own).
bool differs(const t_xpcentry *e) {
    if (e->moddate != e->mergedate) return true;
    return e->type != kBundleType && int64_t(e->size) != int64_t(e->mergesize);
}

// The entries as they stand now: merging calls out for each one, so no lock
// of the entry list is held meanwhile.
std::vector<t_xpcentry *> snapshot(t_xpcoll *x) {
    std::vector<t_xpcentry *> all;
    forEachEntry(x, [&](t_xpcentry *e) {
        all.push_back(e);
        return false;
    });
    return all;
}

std::string nativeFolder(t_pathid id) {
    t_pathentry *entry = path_indexlookup(id);
    return entry && entry->folder ? entry->folder->s_name : "";
}

std::string shownPath(t_pathid folder, const char *name) {
    char out[MAX_PATH_CHARS];
    if (path_topotentialname(folder, name, out, 0) != 0) return nativeFolder(folder) + "/" + name;
    return out;
}

t_handle readEntry(t_xpcoll *x, t_xpcentry *e) { return readEntryBytes(x, e); }

// Writes bytes as a whole new file: an existing file is replaced in one
// rename, never rewritten in place (a shorter entry would keep its tail).
bool writeBytes(t_pathid folder, const char *name, const char *bytes, uint64_t size) {
    std::string dir = nativeFolder(folder);
    if (dir.empty() || !isSingleNameComponent(name)) return false;
    return tessel::platform::writeFileReplacing(dir, name, bytes, size) == 0;
}

bool writeEntryBytes(t_xpcoll *x, t_xpcentry *e, t_pathid folder, const char *name) {
    t_handle h = readEntry(x, e);
    if (!h) return false;
    bool ok = writeBytes(folder, name, *h, uint64_t(sysmem_handlesize(h)));
    sysmem_freehandle(h);
    return ok;
}

struct MergeContext {
    t_xpcoll *coll;
    t_object *patcher;
    t_atom_long flags;
    t_pathid holder;      // the folder that holds the target folder
    t_symbol *targetName; // the target folder's name
    t_pathid target = 0;
    t_pathid discard = 0;
};

bool makeTarget(MergeContext &m) {
    if (m.target) return true;
    if (!m.targetName || !*m.targetName->s_name) return false;
    if (!isSingleNameComponent(m.targetName->s_name)) {
        error("xpcentry_merge: %s is not a folder name", m.targetName->s_name);
        return false;
    }
    return path_createfolder(m.holder, m.targetName->s_name, &m.target) == 0;
}

bool makeDiscard(MergeContext &m) {
    if (m.discard) return true;
    if (!makeTarget(m)) return false;
    t_pathid discarded = 0;
    if (path_createfolder(m.target, "discarded", &discarded) != 0) return false;
    auto t = tessel::platform::msToLocalFields(tessel::platform::wallClockMs());
    char name[64];
    std::snprintf(name, sizeof name, "discarded_%.4d-%.2d-%.2d_%.2d-%.2d-%.2d", t.year, t.month + 1, t.day, t.hour,
                  t.minute, t.second);
    return path_createfolder(discarded, name, &m.discard) == 0;
}

// The bundle's name without its ".tso" suffix.
std::string bundleBase(const char *name) {
    std::string base = name;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".tso") == 0) base.erase(base.size() - 4);
    return base;
}

t_xpcentry *bundlePart(t_xpcoll *x, const std::string &base, const char *part) {
    std::string name = base + "/" + part;
    return xpcoll_findentry(x, gensym(name.c_str()));
}

// A bundle whose zipped form the container holds is unpacked by the unzip
// object, when one is registered.
bool unzipBundle(t_xpcoll *x, const char *name, const std::string &base, t_pathid dest) {
    t_xpcentry *zip = bundlePart(x, base, "zipfile");
    if (!zip) return false;
    t_pathid temp = path_tempfolder();
    std::string zipName = std::string(name) + ".zip";
    std::string tempDir = nativeFolder(temp);
    if (!temp || !writeEntryBytes(x, zip, temp, zipName.c_str())) {
        cpost("error creating file '%s' in temporary folder '%s'\n", zipName.c_str(), tempDir.c_str());
        return false;
    }
    // The unzip object's class lies outside this system: without it, or
    // without its "unzip", the bundle is rebuilt from its parts.
    bool done = false;
    t_object *unzip = class_findbyname(gensym("nobox"), gensym("tesselzlib"))
                          ? static_cast<t_object *>(object_new(gensym("nobox"), gensym("tesselzlib")))
                          : nullptr;
    if (unzip && object_getmethod(unzip, gensym("unzip"))) {
        t_symbol *zipPath = gensym((tempDir + "/" + zipName).c_str());
        t_symbol *destPath = gensym(nativeFolder(dest).c_str());
        done = t_atom_long(object_method(unzip, gensym("unzip"), zipPath, destPath)) == 0;
    }
    if (unzip) object_free(unzip);
    path_deletefile(zipName.c_str(), temp);
    return done;
}

bool writePart(t_xpcoll *x, t_xpcentry *e, t_pathid folder, const char *name) {
    if (writeEntryBytes(x, e, folder, name)) return true;
    cpost("error creating file '%s' in temporary folder '%s'", name, nativeFolder(folder).c_str());
    return false;
}

// Rebuilds a bundle of the other platform from its parts: Contents/MacOS
// holds the executable, Contents the property list, Contents/Resources the
// resource file and the resource files.
bool rebuildBundle(t_xpcoll *x, t_xpcentry *e, t_pathid dest) {
    const char *name = storedName(e);
    std::string base = bundleBase(name);
    if (!isSingleNameComponent(name) || !isSingleNameComponent(base.c_str())) return false;
    if (unzipBundle(x, name, base, dest)) return true;

    t_xpcentry *exec = bundlePart(x, base, "executable");
    t_handle execBytes = exec ? readEntry(x, exec) : nullptr;
    if (!execBytes) return false;
    t_xpcentry *plist = bundlePart(x, base, "plist");
    t_handle plistBytes = plist ? readEntry(x, plist) : nullptr;
    if (plist && !plistBytes) error("%s: error opening Info.plist in collective", name);
    t_xpcentry *resource = bundlePart(x, base, "resource");
    t_handle resourceBytes = resource ? readEntry(x, resource) : nullptr;
    if (resource && !resourceBytes) error("%s: error opening Resource file in collective", name);
    std::string resPrefix = base + "/resfile/";
    t_xpcentry **resfiles = nullptr;
    int32_t resCount = 0;
    xpcoll_findentries_containing(x, lowercaseName(resPrefix.c_str()), &resfiles, &resCount);

    t_pathid bundle = 0, contents = 0, macos = 0;
    bool ok = path_createfolder(dest, name, &bundle) == 0 && path_createfolder(bundle, "Contents", &contents) == 0 &&
              path_createfolder(contents, "MacOS", &macos) == 0 &&
              writeBytes(macos, base.c_str(), *execBytes, uint64_t(sysmem_handlesize(execBytes)));
    if (ok && plistBytes) {
        ok = writeBytes(contents, "Info.plist", *plistBytes, uint64_t(sysmem_handlesize(plistBytes))) &&
             writeBytes(contents, "PkgInfo", "iLaX????", 8);
    }
    if (ok && (resourceBytes || resCount > 0)) {
        t_pathid resources = 0;
        ok = path_createfolder(contents, "Resources", &resources) == 0;
        if (ok && resourceBytes) {
            std::string rsrc = base + ".rsrc";
            if (!writeBytes(resources, rsrc.c_str(), *resourceBytes, uint64_t(sysmem_handlesize(resourceBytes))))
                cpost("error creating file '%s' in temporary folder '%s'", rsrc.c_str(),
                      nativeFolder(resources).c_str());
        }
        for (int32_t i = 0; ok && i < resCount; ++i) {
            const char *stored = storedName(resfiles[i]);
            const char *at = strcasestr(stored, resPrefix.c_str());
            const char *file = at ? at + resPrefix.size() : "";
            if (!isSingleNameComponent(file)) {
                error("%s: resource file %s is not a plain file name, not written", name, stored);
                continue;
            }
            writePart(x, resfiles[i], resources, file);
        }
    }
    sysmem_freeptr(resfiles);
    sysmem_freehandle(execBytes);
    if (plistBytes) sysmem_freehandle(plistBytes);
    if (resourceBytes) sysmem_freehandle(resourceBytes);
    if (ok && e->moddate) path_setfilemoddate(name, dest, e->moddate);
    return ok;
}

// Writes the entry into the folder under its stored name.
bool writeEntry(t_xpcoll *x, t_xpcentry *e, t_pathid folder) {
    const char *name = storedName(e);
    if (e->type == kBundleType) return rebuildBundle(x, e, folder);
    if (!writeEntryBytes(x, e, folder, name)) return false;
    if (e->moddate) path_setfilemoddate(name, folder, e->moddate);
    return true;
}

// The boxes of every open patcher not read from a container that use the
// file read it again.
t_atom_long updateUser(t_object *patcher, void *name) {
    object_method(patcher, gensym("classupdate"), name);
    return 0;
}

void backUpDiskFile(MergeContext &m, t_xpcentry *e) {
    if (!makeDiscard(m)) return;
    const char *name = storedName(e);
    std::string from = shownPath(e->mergepath, name), to = shownPath(m.discard, name);
    int16_t err = -1;
    if (path_isfolder(e->mergepath, name, 0)) {
        t_pathid bundle = 0, copy = 0;
        if (path_getsubfolder(e->mergepath, name, &bundle) == 0) err = path_copyfolder(bundle, m.discard, name, 1, &copy);
    } else {
        err = path_copyfile(e->mergepath, name, m.discard, name);
    }
    if (err == 0) post("copied original disk file from %s to %s\n", from.c_str(), to.c_str());
    else
        error("error copying original disk file from %s to %s\n", from.c_str(), to.c_str());
}

void useContainerCopy(MergeContext &m, t_xpcentry *e) {
    const char *name = storedName(e);
    if (e->mergepath < 0) backUpDiskFile(m, e);
    makeTarget(m);
    t_pathid dest = e->mergepath < 0 ? e->mergepath : 0;
    if (!dest || ((m.flags & XPCOLL_MERGE_INSIDETARGET) && m.target && !path_isinside(dest, m.target)))
        dest = m.target;
    std::string where = dest ? shownPath(dest, name) : name;
    if (dest && writeEntry(m.coll, e, dest)) {
        post("file written to %s\n", where.c_str());
        if (auto each = patcherModel().eachPatcher; each && e->type == kPatcherType) each(updateUser, e->storedname);
    } else {
        error("error writing file to %s\n", where.c_str());
    }
    if (t_object *project = projectInEffect()) object_method(project, gensym("setfilewantsglobal"), e->storedname);
}

void useDiskCopy(MergeContext &m, t_xpcentry *e) {
    if (e->type == kPatcherType && m.patcher) {
        // The patcher must read the disk file, not this container's entry.
        uint32_t old = m.coll->flags;
        m.coll->flags |= kCollFlagNotFound;
        object_method(m.patcher, gensym("classupdate"), e->storedname);
        m.coll->flags = old;
    }
    const char *name = storedName(e);
    if (!makeDiscard(m) || !writeEntry(m.coll, e, m.discard)) {
        error("unable to open file for writing: %s\n", m.discard ? shownPath(m.discard, name).c_str() : name);
        return;
    }
    post("backing up file: %s\n", shownPath(m.discard, name).c_str());
}

void mergeEntry(MergeContext &m, t_xpcentry *e) {
    const char *name = storedName(e);
    t_sysfile *f = nullptr;
    if (xpcoll_openentry(m.coll, e, &f) != 0) {
        error("xpcentry_merge: can't open entry %s\n", name);
        return;
    }
    bool plain = e->type == kBundleType ? isSingleNameComponent(bundleBase(name).c_str()) : true;
    if (e->mergeaction != XPCENTRY_MERGE_NOTHING && (!isSingleNameComponent(name) || !plain)) {
        error("xpcentry_merge: entry %s is not a plain file name, not written", name);
    } else {
        switch (e->mergeaction) {
        case XPCENTRY_MERGE_USECOLL: useContainerCopy(m, e); break;
        case XPCENTRY_MERGE_USEDISK: useDiskCopy(m, e); break;
        case XPCENTRY_MERGE_NOTHING: break;
        default: post_bug("xpcentry_merge: mergeaction is unknown\n"); break;
        }
    }
    sysfile_close(f);
}

// Where the same-named file lies outside containers: through the project's
// lookup when a project is in effect and missing files are searched for,
// else the path lists.
bool findOnDisk(const t_xpcentry *e, t_pathid *path) {
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", storedName(e));
    path_nfcnormalize(name);
    t_fourcc type = 0;
    t_fourcc types[1] = {e->type};
    t_object *project = projectInEffect();
    int16_t r = project && !tessel::files::containerOnlyLookup()
                    ? tessel::files::projectLocateFile(project, name, path, &type, types, 1,
                                                           LOCATEFILE_NOCONTAINERS)
                    : locatefile_pathlists(name, path, &type, types, 1, LOCATEFILE_NOCONTAINERS);
    return r == 0 && *path < 0;
}

void recount(t_xpcoll *x) {
    if (!x->recount) return;
    int32_t conflicts = 0, unresolved = 0;
    forEachEntry(x, [&](t_xpcentry *e) {
        if (e->mergedate && differs(e)) {
            ++conflicts;
            if (e->mergeaction == XPCENTRY_MERGE_UNCHOSEN) ++unresolved;
        }
        return false;
    });
    x->conflicts = conflicts;
    x->unresolved = unresolved;
    x->recount = 0;
}

t_atom_long countAction(t_xpcoll *x, t_atom_long action) {
    t_atom_long n = 0;
    forEachEntry(x, [&](t_xpcentry *e) {
        if (e->mergeaction == action) ++n;
        return false;
    });
    return n;
}

t_atom_long initMerge(t_xpcoll *x, t_atom_long flags) {
    if (!x) return 0;
    t_atom_long result = 0;
    for (t_xpcentry *e : snapshot(x)) {
        if (isMain(e) && !(flags & XPCOLL_MERGE_INCLUDEMAIN)) continue;
        bool low = isLowPriority(e);
        if (low) result |= XPCOLL_MERGE_HASLOWPRIORITY;
        t_pathid found = 0;
        if (!findOnDisk(e, &found)) {
            e->mergepath = 0;
            e->mergedate = 0;
            e->mergeaction = XPCENTRY_MERGE_USECOLL;
            if (low) result |= XPCOLL_MERGE_LOWPRIORITYMISSING;
            continue;
        }
        uint64_t date = 0, size = 0;
        path_getfilemoddate(storedName(e), found, &date);
        if (path_getfilesize(storedName(e), found, &size) != 0) size = 0;
        t_atom_long choice = XPCENTRY_MERGE_USECOLL;
        t_object *project = projectInEffect();
        if (project && object_method(project, gensym("filewantsglobal"), e->storedname))
            choice = XPCENTRY_MERGE_USEDISK;
        // A disk file unchanged since the last look keeps the action chosen
        // then.
        if (date != e->mergedate || int64_t(size) != int64_t(e->mergesize)) {
            e->mergedate = date;
            e->mergesize = int32_t(size);
            e->mergeaction = int32_t(low ? t_atom_long(XPCENTRY_MERGE_NOTHING) : choice);
        }
        e->mergepath = found;
        if (!e->mergedate) e->mergeaction = XPCENTRY_MERGE_USECOLL;
        else if (!differs(e))
            e->mergeaction = XPCENTRY_MERGE_NOTHING;
    }
    x->recount = 1;
    return result;
}

t_atom_long numConflicts(t_xpcoll *x) {
    recount(x);
    return x->conflicts;
}
t_atom_long numUnresolved(t_xpcoll *x) {
    recount(x);
    return x->unresolved;
}
t_atom_long numMergeAction(t_xpcoll *x, t_atom_long action) { return countAction(x, action); }
t_atom_long numUseCollective(t_xpcoll *x) { return countAction(x, XPCENTRY_MERGE_USECOLL); }
t_atom_long numUseDisk(t_xpcoll *x) { return countAction(x, XPCENTRY_MERGE_USEDISK); }

t_atom_long merge(t_xpcoll *x, t_object *patcher, t_atom_long holder, t_symbol *name, t_atom_long flags) {
    if (!x) return 0;
    MergeContext m{x, patcher, flags, t_pathid(holder), name};
    for (t_xpcentry *e : snapshot(x)) {
        if ((isMain(e) && !(flags & XPCOLL_MERGE_INCLUDEMAIN)) || isBundlePart(e)) continue;
        mergeEntry(m, e);
    }
    return 0;
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

} // namespace

namespace tessel::files {

void addMergeMethods(t_class *c) {
    class_addmethod(c, fn(initMerge), "initmerge", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(numConflicts), "numconflicts", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(numUnresolved), "numunresolvedconflicts", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(numMergeAction), "nummergeaction", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(numUseCollective), "nummergeactionusecollective", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(numUseDisk), "nummergeactionusedisk", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(merge), "merge", ATOMTYPE_CANT, 0);
}

} // namespace tessel::files

int16_t xpcoll_unfreezedevice(t_xpcoll *x, t_object *patcher, t_object *project) {
    if (!x) return -1;
    xpcoll_reference(x);
    post("unfreezing device...");
    t_object *previous = unfreezingProject;
    unfreezingProject = project;
    initMerge(x, 0);
    recount(x);
    t_symbol *patcherName = patcher ? object_attr_getsym(patcher, gensym("name")) : nullptr;
    const char *shown = patcherName && *patcherName->s_name ? patcherName->s_name : "device";
    int16_t result = -1;
    // Nothing is let go of before the target folder is known.
    t_pathid folder =
        project ? t_pathid(t_atom_long(object_method(project, gensym("getprojectpath")))) : t_pathid(0);
    char folderName[MAX_PATH_CHARS];
    t_pathid holder = 0;
    if (x->unresolved > 0) {
        error("%s has new unresolved conflicts and cannot be unfrozen", shown);
    } else if (!folder || path_getname(folder, folderName, &holder) != 0) {
        error("%s cannot be unfrozen: its project has no folder", shown);
    } else {
        if (patcher) object_method(patcher, gensym("setcoll"));
        merge(x, patcher, holder, gensym(folderName), XPCOLL_MERGE_INSIDETARGET);
        result = 0;
    }
    unfreezingProject = previous;
    xpcoll_dereference(x);
    if (result == 0) post("unfreeze complete");
    return result;
}
