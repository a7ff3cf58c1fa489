// The file items of a drag from the system and their names. An item is
// named by its full path until the drop; then a file that file lookup would
// find by its bare name, in the very folder it came from, is named by that
// name, so that a box made from it does not depend on where the files lie.
//
// The list of paths becomes the drag, keyed by a digest of the list so the
// toolkit's repeated questions reuse it, with one owned "filedrag" item per
// file whose role is the file's kind ("patcher", ...), "folder" or "file".
#include "editing/file_drag.h"

#include <juce_core/juce_core.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

#include "editing/drag_service.h"
#include "files/lookup_scope.h"
#include "files/project_lookup.h"
#include "kernel/main_thread.h"
#include "kernel/toolkit_text.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::editing {

namespace {

// Longer paths are not looked up by name.
constexpr size_t kLongestLookup = MAX_PATH_CHARS;
constexpr int32_t kDropLookupFlags = LOCATEFILE_NOCONTAINERS | LOCATEFILE_NODEFAULTLIST;

struct FileDrag {
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
    t_symbol *key;
};

void *getnameMethod(FileDrag *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

void *setnameMethod(FileDrag *x, t_symbol *name) {
    if (name) x->name = name;
    return nullptr;
}

t_class *filedragClass() {
    static t_class *c = [] {
        t_class *k = class_new("filedrag", nullptr, nullptr, int32_t(sizeof(FileDrag)), nullptr, 0);
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FileDrag, dragrole))));
        class_addmethod(k, reinterpret_cast<method>(getnameMethod), "getname", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(setnameMethod), "setname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The path as UTF-8 in the composed form file names are compared in.
std::string normalised(const std::string &path) {
    std::string out = path;
    for (unsigned char ch : path)
        if (ch >= 0x80) {
            std::vector<char> buffer(path.begin(), path.end());
            buffer.resize(std::max<size_t>(path.size() * 4 + 1, MAX_PATH_CHARS));
            path_nfcnormalize(buffer.data());
            out = buffer.data();
            break;
        }
    return out;
}

// The name looked up as file lookup does for a drop: through the project
// in effect (unless lookups stay inside the containers), else the path
// lists. 0 when found.
int16_t locateForDrop(char *name, t_pathid *path, int32_t flags) {
    t_fourcc type = 0;
    if (t_object *project = files::currentProject(); project && !files::containerOnlyLookup())
        return files::projectLocateFile(project, name, path, &type, nullptr, 0, flags);
    return locatefile_pathlists(name, path, &type, nullptr, 0, flags);
}

// The folder of a full path and its file name; the folder's id is made
// when the path table has none.
bool splitPath(const std::string &path, t_pathid &folder, std::string &file) {
    t_pathentry entry{};
    char name[MAX_PATH_CHARS] = {0};
    if (pathentry_fromname(path.c_str(), &entry, name) != 0) return false;
    folder = path_id_ensure(&entry);
    file = name;
    return folder != 0;
}

t_symbol *roleOf(const std::string &path) {
    t_pathid folder = 0;
    std::string file;
    if (!splitPath(path, folder, file)) {
        folder = 0;
        file = path;
        if (path.size() <= kLongestLookup) {
            char name[MAX_PATH_CHARS] = {0};
            std::strncpy(name, normalised(path).c_str(), sizeof name - 1);
            t_fourcc type = 0;
            if (xpcoll_locatefile(name, &folder, &type, nullptr, 0) != 0) locateForDrop(name, &folder, 0);
            file = name;
        }
    }
    t_symbol *kind = nullptr;
    filekind_getname(file.c_str(), folder, &kind);
    return kind && *kind->s_name ? kind : gensym("file");
}

} // namespace

// An MD5 digest of the joined paths, each character fed as a 32-bit
// little-endian code unit, in hexadecimal.
t_symbol *fileListKey(const std::vector<std::string> &paths) {
    std::vector<unsigned char> units;
    for (const std::string &p : paths) {
        const juce::String text = tessel::kernel::toolkitText(p.c_str());
        for (auto c = text.getCharPointer(); !c.isEmpty();) {
            const uint32_t u = uint32_t(c.getAndAdvance());
            for (int shift = 0; shift < 32; shift += 8) units.push_back(static_cast<unsigned char>(u >> shift));
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(units.data(), units.size(), digest, &length, EVP_md5(), nullptr) != 1) length = 0;
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return gensym(hex.c_str());
}

t_object *filedragNew(t_symbol *key, t_symbol *name, t_symbol *role) {
    auto *x = static_cast<FileDrag *>(object_alloc(filedragClass()));
    if (!x) return nullptr;
    x->key = key;
    x->name = name;
    x->dragrole = role;
    return &x->ob;
}

patcher::DragRecord *dragFromFiles(const std::vector<std::string> &paths, t_symbol **key, bool &isNew) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_symbol *k = fileListKey(paths);
    if (key) *key = k;
    isNew = dragKey() != k;
    if (!isNew) return currentDrag();
    patcher::DragRecord &drag = newDrag();
    setDragKey(k);
    for (const std::string &p : paths) {
        const std::string path = normalised(p);
        if (t_object *item = filedragNew(k, gensym(path.c_str()), roleOf(path))) dragOwnItem(item);
    }
    return &drag;
}

void dragShortenFileNames(patcher::DragRecord *drag) {
    if (!drag) return;
    for (t_object *item : drag->items) {
        if (!item || object_class(item) != filedragClass()) continue;
        auto *x = reinterpret_cast<FileDrag *>(item);
        const std::string path = x->name ? x->name->s_name : "";
        t_pathid folder = 0;
        std::string file;
        if (!splitPath(path, folder, file) || file.empty()) {
            folder = 0;
            file = path;
        }
        char name[MAX_PATH_CHARS] = {0};
        std::strncpy(name, normalised(file).c_str(), sizeof name - 1);
        t_pathid found = 0;
        if (locateForDrop(name, &found, kDropLookupFlags) == 0 && *name && folder != 0 && found == folder)
            object_method(item, gensym("setname"), gensym(name));
    }
}

} // namespace tessel::editing
