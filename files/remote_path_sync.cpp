// Remote path sync: the "remotetesselpathsync" object that keeps the search
// lists of two runtimes alike. It tells its peer when a top folder joins or
// leaves the search list, and applies the peer's additions, removals and
// listings. A change applied from the peer is not sent back. The peer is
// only ever reached on this machine (loopback or a local socket of this
// user), and a folder outside the user's own folders joins the search list
// only with the user's consent, since its plug-ins would then load.
//
// The search list calls the current object when a top folder joins or is
// about to leave it; the peer's own requests ("addpath", "removepath",
// "addpaths", "getallpaths") are applied with the object's `applying` flag
// set. The link to the peer is installed by the remote-object facility at
// start-up; without it changes are dropped as for an unreachable peer.
#include "files/remote_path_sync_internal.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "files/application_services.h"
#include "kernel/char_class.h"
#include "platform/own_folder.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path_slots.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

struct PathSync {
    t_object ob;
    t_symbol *localobjid;
    t_symbol *remoteobjid;
    RemotePathPeer *proxy; // made on first need
    t_atom_long applying;  // set while a change from the peer is applied
};

t_class *syncClass = nullptr;
PathSync *current = nullptr;
RemotePathLink &link() {
    static RemotePathLink l;
    return l;
}

constexpr const char *kClassName = "remotetesselpathsync";

void *syncNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<PathSync *>(object_alloc(syncClass));
    if (!x) return nullptr;
    if (argc > 0 && argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym && *argv[0].a_w.w_sym->s_name)
        x->remoteobjid = argv[0].a_w.w_sym;
    else if (argc > 0)
        error("%s: the peer's identifier must be a name", kClassName);
    x->localobjid = symbol_unique();
    if (x->localobjid) x->localobjid->s_thing = &x->ob;
    current = x;
    return x;
}

void syncFree(PathSync *x) {
    if (x->localobjid && x->localobjid->s_thing == &x->ob) x->localobjid->s_thing = nullptr;
    delete x->proxy;
    x->proxy = nullptr;
    if (current == x) current = nullptr;
}

// The folder's full path in the runtime's own absolute form, or "".
std::string fullPath(t_pathid id) {
    char native[MAX_PATH_CHARS], out[MAX_PATH_CHARS];
    if (!id || !path_indexlookup(id) || path_topotentialname(id, "", native, 0) != 0) return {};
    if (path_nameconform(native, out, PATH_STYLE_DEFAULT, PATH_TYPE_ABSOLUTE) != 0) return {};
    return out;
}

bool haveProxy(PathSync *x) {
    if (x->proxy) return true;
    if (!x->remoteobjid || !link().serverAddress || !link().connect) return false;
    std::string address = link().serverAddress();
    if (address.empty()) return false;
    if (!isLocalPeerAddress(address)) {
        error("%s: the peer at %s is not on this machine, nothing is sent", kClassName, address.c_str());
        return false;
    }
    x->proxy = link().connect(address, x->remoteobjid).release();
    return x->proxy != nullptr;
}

void send(PathSync *x, t_pathid id, const char *selector, t_atom_long value) {
    if (x->applying || !haveProxy(x)) return;
    std::string path = fullPath(id);
    if (path.empty()) return;
    t_atom av[2];
    atom_setsym(&av[0], gensym(path.c_str()));
    atom_setlong(&av[1], value);
    x->proxy->call(gensym(selector), 2, av);
}

void *notifypathadded(PathSync *x, t_atom_long id, t_atom_long recursive) {
    send(x, t_pathid(id), "addpath", recursive);
    return nullptr;
}

void *notifypathwillberemoved(PathSync *x, t_atom_long id) {
    send(x, t_pathid(id), "removepath", 0);
    return nullptr;
}

// The folder a peer names, registered; 0 when the text names no existing
// folder (a file names none).
t_pathid existingFolder(t_symbol *path) {
    t_pathentry entry;
    char name[MAX_PATH_CHARS];
    if (!path || pathentry_fromname(path->s_name, &entry, name) != 0 || name[0]) return 0;
    return path_id_ensure(&entry);
}

// A folder outside the user's own folders is added only when the user says
// so: plug-ins found there would load into this program.
bool consented(t_pathid id) {
    t_pathentry *entry = path_indexlookup(id);
    if (!entry || !entry->folder) return false;
    const char *folder = entry->folder->s_name;
    if (platform::isUsersOwnFolder(folder)) return true;
    std::string explanation = std::string(folder) +
                              "\n\nObjects and plug-ins in this folder could then be loaded. Add it only if you "
                              "trust the program and the folder.";
    int16_t answer = askUser("A connected program asks to add a folder outside your own folders to the "
                                   "search path.",
                                   explanation.c_str(), "Add Folder", "Don't Add", "", 1);
    if (answer == 1) return true;
    error("%s: %s was not added to the search path", kClassName, folder);
    return false;
}

void apply(PathSync *x, t_symbol *path, t_atom_long recursive) {
    t_pathid id = existingFolder(path);
    if (!id || !consented(id)) return;
    x->applying = 1;
    path_build(path_searchlist(), id, int16_t(recursive ? 1 : 0));
    x->applying = 0;
}

bool isPath(const t_atom &a) { return a.a_type == ATOMTYPE_SYM && a.a_w.w_sym && *a.a_w.w_sym->s_name; }
bool isFlag(const t_atom &a) { return a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT; }
t_atom_long flagOf(const t_atom &a) {
    return a.a_type == ATOMTYPE_LONG ? (a.a_w.w_long != 0) : (a.a_w.w_float != 0);
}

t_max_err addpath(PathSync *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
    if (argc < 1 || argc > 2 || !argv || !isPath(argv[0]) || (argc == 2 && !isFlag(argv[1]))) {
        error("%s: addpath expects a folder and an optional recursive flag", kClassName);
        return -1;
    }
    apply(x, argv[0].a_w.w_sym, argc == 2 ? flagOf(argv[1]) : 0);
    return 0;
}

t_max_err removepath(PathSync *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
    if (argc < 1 || !argv || !isPath(argv[0]) || (argc == 2 && !isFlag(argv[1])) || argc > 2) {
        error("%s: removepath expects a folder", kClassName);
        return -1;
    }
    x->applying = 1;
    searchpath_removebyname(argv[0].a_w.w_sym->s_name);
    x->applying = 0;
    return 0;
}

t_max_err addpaths(PathSync *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
    bool pairs = argc % 2 == 0 && (argc == 0 || argv);
    for (t_atom_long i = 0; pairs && i < argc; i += 2) pairs = isPath(argv[i]) && isFlag(argv[i + 1]);
    if (!pairs) {
        error("%s: addpaths expects pairs of a folder and a recursive flag", kClassName);
        return -1;
    }
    for (t_atom_long i = 0; i < argc; i += 2) apply(x, argv[i].a_w.w_sym, flagOf(argv[i + 1]));
    return 0;
}

t_max_err getallpaths(PathSync *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    std::vector<t_atom> atoms;
    for (t_pathnode *n = *path_searchlist(); n; n = n->next) {
        if (n->id != n->root) continue;
        std::string path = fullPath(n->id);
        if (path.empty()) continue;
        t_atom a[2];
        atom_setsym(&a[0], gensym(path.c_str()));
        atom_setlong(&a[1], n->recursive);
        atoms.insert(atoms.end(), a, a + 2);
    }
    t_atomarray *list = atomarray_new(t_atom_long(atoms.size()), atoms.data());
    if (!list) return -1;
    if (rv) atom_setobj(rv, list);
    else
        object_free(list);
    return 0;
}

// A new peer identifier: the proxy of the old peer goes.
t_max_err setRemoteObjid(PathSync *x, void *, t_atom_long argc, t_atom *argv) {
    t_symbol *id = argc > 0 && argv && argv[0].a_type == ATOMTYPE_SYM ? argv[0].a_w.w_sym : nullptr;
    if (argc > 0 && !id) return -1;
    x->remoteobjid = id && *id->s_name ? id : nullptr;
    delete x->proxy;
    x->proxy = nullptr;
    return 0;
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

bool allDigits(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!tessel::kernel::isDigit(c)) return false;
    return true;
}

} // namespace

void setRemotePathLink(RemotePathLink l) {
    link() = std::move(l);
    // A proxy made through the old link goes with it.
    if (current) {
        delete current->proxy;
        current->proxy = nullptr;
    }
}

bool isLocalPeerAddress(const std::string &address) {
    const std::string scheme = "tesselremote://";
    size_t at = address.find(scheme);
    if (at == std::string::npos) {
        // A local socket name: one plain name, opened in the user's folder.
        return !address.empty() && address.find('/') == std::string::npos && address != "." && address != "..";
    }
    if (at != 0) return false;
    std::string rest = address.substr(scheme.size());
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos || !allDigits(rest.substr(colon + 1))) return false;
    std::string host = rest.substr(0, colon);
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8, written as four numbers.
    if (host.compare(0, 4, "127.") != 0) return false;
    int parts = 0;
    size_t start = 0;
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        std::string part = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!allDigits(part) || part.size() > 3 || std::stoi(part) > 255) return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

void remotePathSyncInitClass() {
    if (syncClass) return;
    t_class *c = class_new(kClassName, fn(syncNew), fn(syncFree), int32_t(sizeof(PathSync)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(c, fn(notifypathadded), "notifypathadded", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(notifypathwillberemoved), "notifypathwillberemoved", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(addpath), "addpath", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(removepath), "removepath", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(getallpaths), "getallpaths", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(addpaths), "addpaths", ATOMTYPE_GIMMEBACK, 0);
    class_addattr(c, attr_offset_new("localobjid", gensym("symbol"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(PathSync, localobjid))));
    class_addattr(c, attr_offset_new("remoteobjid", gensym("symbol"), 0, nullptr, fn(setRemoteObjid),
                                     int32_t(offsetof(PathSync, remoteobjid))));
    class_register(gensym("nobox"), c);
    syncClass = c;
}

void remotePathSyncAdded(t_pathid id, int16_t recursive) {
    if (current) object_method(current, gensym("notifypathadded"), reinterpret_cast<void *>(t_atom_long(id)),
                               reinterpret_cast<void *>(t_atom_long(recursive)));
}

void remotePathSyncWillRemove(t_pathid id) {
    if (current)
        object_method(current, gensym("notifypathwillberemoved"), reinterpret_cast<void *>(t_atom_long(id)));
}

t_object *remotePathSyncCurrent() { return current ? &current->ob : nullptr; }

} // namespace tessel::files
