// Device files: chunks of a device type, an annotation and a patcher. The
// lengths come from the file, so each is checked against what is left of
// it before anything is skipped, allocated or read.
#include "files/device_file_internal.h"

#include <cstdio>
#include <cstring>

#include "files/fourcc.h"
#include "files/path_files_internal.h"
#include "tessel/files/path_files.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

uint32_t littleEndian(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
t_fourcc bigEndian(const unsigned char *p) {
    return t_fourcc(p[0]) << 24 | t_fourcc(p[1]) << 16 | t_fourcc(p[2]) << 8 | t_fourcc(p[3]);
}
void putTag(std::string &out, t_fourcc tag) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((tag >> shift) & 0xff);
}
void putLength(std::string &out, uint32_t n) {
    for (int shift = 0; shift < 32; shift += 8) out += char((n >> shift) & 0xff);
}

} // namespace

std::optional<DeviceChunk> findDeviceChunk(std::string_view bytes, size_t from, t_fourcc tag) {
    size_t at = from;
    while (at <= bytes.size() && bytes.size() - at >= 8) {
        auto *p = reinterpret_cast<const unsigned char *>(bytes.data() + at);
        t_fourcc t = bigEndian(p);
        uint64_t length = littleEndian(p + 4);
        if (length > bytes.size() - at - 8) return std::nullopt; // runs past the end
        size_t end = at + 8 + size_t(length);
        if (!tag || t == tag) return DeviceChunk{t, bytes.substr(at + 8, size_t(length)), end};
        at = end;
    }
    return std::nullopt;
}

std::optional<DeviceContents> readDevice(std::string_view bytes) {
    auto type = findDeviceChunk(bytes, 0, fourcc("ampf"));
    if (!type) return std::nullopt;
    DeviceContents out;
    if (type->data.size() >= 4) out.type = bigEndian(reinterpret_cast<const unsigned char *>(type->data.data()));
    auto patcher = findDeviceChunk(bytes, type->end, fourcc("ptch"));
    if (!patcher) return std::nullopt;
    out.patcher = patcher->data;
    return out;
}

std::string deviceFileBytes(t_fourcc type, const std::string &annotation, std::string_view patcher) {
    std::string out;
    putTag(out, fourcc("ampf"));
    putLength(out, 4);
    putTag(out, type);
    if (!annotation.empty()) {
        putTag(out, fourcc("anno"));
        putLength(out, uint32_t(annotation.size() + 1));
        out.append(annotation);
        out += '\0';
    }
    putTag(out, fourcc("ptch"));
    putLength(out, uint32_t(patcher.size()));
    out.append(patcher);
    return out;
}

} // namespace tessel::files

int atsd_chunk_find(t_sysfile *f, t_fourcc *tag, uint32_t *length, t_handle *data) {
    t_fourcc wanted = tag ? *tag : 0;
    if (length) *length = 0;
    if (data) *data = nullptr;
    if (!f) return -1;
    uint64_t pos = 0, eof = 0;
    if (sysfile_getpos(f, &pos) != 0 || sysfile_geteof(f, &eof) != 0 || pos > eof) return -1;
    for (;;) {
        unsigned char header[8];
        uint64_t n = 8;
        if (sysfile_read(f, &n, header) != 0 || n != 8) return -1;
        pos += 8;
        auto t = tessel::files::bigEndian(header);
        uint64_t size = tessel::files::littleEndian(header + 4);
        if (size > eof - pos) return -1; // never allocate or skip past the file
        if (!wanted || t == wanted) {
            t_handle h = sysmem_newhandle(size);
            if (!h) return -1;
            uint64_t got = size;
            if (size && (sysfile_read(f, &got, *h) != 0 || got != size)) {
                sysmem_freehandle(h);
                return -1;
            }
            if (tag) *tag = t;
            if (length) *length = uint32_t(size);
            if (data)
                *data = h;
            else
                sysmem_freehandle(h);
            return 0;
        }
        if (sysfile_setpos(f, SYSFILE_FROMMARK, int64_t(size)) != 0) return -1;
        pos += size;
    }
}

int loader_loadatsd_tohandle(const char *name, int16_t path, t_handle *data) {
    if (data) *data = nullptr;
    t_sysfile *f = nullptr;
    if (!name || path_opensysfile(name, path, &f, PATH_READ_PERM) != 0 || !f) return -1;
    t_fourcc tag = tessel::files::fourcc("ampf");
    uint32_t length = 0;
    t_handle h = nullptr;
    int result = -1;
    if (atsd_chunk_find(f, &tag, &length, &h) == 0) {
        t_fourcc type = length >= 4 ? tessel::files::bigEndian(reinterpret_cast<const unsigned char *>(*h)) : 0;
        sysmem_freehandle(h);
        if (type == tessel::files::fourcc("aaaa") || type == tessel::files::fourcc("iiii") ||
            type == tessel::files::fourcc("mmmm"))
            if (t_dictionary *info = tessel::files::deviceLoadInfo())
                dictionary_appendlong(info, gensym("atsdtype"), t_atom_long(type));
        tag = tessel::files::fourcc("ptch");
        if (atsd_chunk_find(f, &tag, &length, &h) == 0) {
            if (data)
                *data = h;
            else
                sysmem_freehandle(h);
            result = 0;
        }
    }
    sysfile_close(f);
    return result;
}

namespace tessel::files {

namespace {

t_fourcc deviceTypeOf(t_symbol *word) {
    const char *w = word ? word->s_name : "";
    if (!std::strcmp(w, "midi") || !std::strcmp(w, "m")) return fourcc("mmmm");
    if (!std::strcmp(w, "instrument") || !std::strcmp(w, "i")) return fourcc("iiii");
    return fourcc("aaaa");
}

bool isTypeWord(t_symbol *s) {
    static const char *const words[] = {"audio", "a", "midi", "m", "instrument", "i", ""};
    for (const char *w : words)
        if (s && !std::strcmp(s->s_name, w)) return true;
    return false;
}

} // namespace

int makeDeviceFile(t_fourcc type, const char *name, t_pathid path, const char *annotation) {
    t_sysfile *in = nullptr;
    if (!name || path_opensysfile(name, path, &in, PATH_READ_PERM) != 0 || !in) return -1;
    uint64_t size = 0;
    sysfile_geteof(in, &size);
    // A chunk length is 32 bits: a larger patcher cannot be packed.
    if (size == 0 || size > 0xffffffffu) {
        sysfile_close(in);
        return -1;
    }
    std::string patcher(size_t(size), '\0');
    uint64_t got = size;
    bool read = sysfile_read(in, &got, patcher.data()) == 0 && got == size;
    sysfile_close(in);
    if (!read) return -1;
    // A name with folders in it (or a full path) is split into the folder
    // that holds the patcher and its own name: the device file is made in
    // that folder, and a dot in a folder's name is no suffix.
    char leaf[MAX_PATH_CHARS] = "";
    std::strncpy(leaf, name, sizeof leaf - 1);
    if (path <= 0 && std::strpbrk(name, "/\\")) {
        char full[MAX_PATH_CHARS] = "";
        t_pathid folder = 0;
        if (path_toabsolutesystempath(path, name, full) == 0 && path_frompathname(full, &folder, leaf) == 0 && leaf[0])
            path = folder;
        else
            std::strncpy(leaf, name, sizeof leaf - 1);
    }
    std::string out = leaf;
    size_t dot = out.rfind('.');
    if (dot != std::string::npos) out.resize(dot);
    out += ".atsd";
    std::string bytes = deviceFileBytes(type, annotation ? annotation : "", patcher);
    // Written beside the patcher under a temporary name and renamed into
    // place, so an existing device file is replaced whole or not at all.
    std::string temp = out + ".writing";
    t_sysfile *f = nullptr;
    path_deletefile(temp.c_str(), path);
    if (path_createsysfile(temp.c_str(), path, fourcc("atsd"), &f) != 0 || !f) {
        object_error(nullptr, "Could not open %s for writing", out.c_str());
        return -1;
    }
    uint64_t n = bytes.size();
    bool wrote = sysfile_seteof(f, 0) == 0 && sysfile_write(f, &n, bytes.data()) == 0 && n == bytes.size();
    sysfile_close(f);
    // The rename replaces an old device file in one step, so there is no
    // moment without one; a failed write leaves it as it was.
    if (!wrote || replaceFile(temp.c_str(), path, out.c_str()) != 0) {
        path_deletefile(temp.c_str(), path);
        object_error(nullptr, "Could not open %s for writing", out.c_str());
        return -1;
    }
    return 0;
}

void *makeatsdMessage(void *, t_symbol *, t_atom_long argc, t_atom *argv) {
    char name[MAX_PATH_CHARS] = "";
    t_pathid path = 0;
    t_symbol *first = argc > 0 && argv[0].a_type == ATOMTYPE_SYM ? argv[0].a_w.w_sym : nullptr;
    t_fourcc type = deviceTypeOf(first);
    static const t_fourcc patcherTypes[] = {fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT")};
    if (argc == 2) {
        // After a type word only a symbol names the file; the word itself never does.
        t_symbol *file = !isTypeWord(first)                  ? first
                         : argv[1].a_type == ATOMTYPE_SYM ? argv[1].a_w.w_sym
                                                           : nullptr;
        if (!isTypeWord(first)) type = fourcc("aaaa");
        t_fourcc found = 0;
        if (file) {
            std::snprintf(name, sizeof name, "%s", file->s_name);
            if (locatefile_extended(name, &path, &found, patcherTypes, 3) != 0) name[0] = 0;
        }
    } else if (argc >= 3 && argv[1].a_type == ATOMTYPE_SYM) {
        std::snprintf(name, sizeof name, "%s", argv[1].a_w.w_sym->s_name);
        path = t_pathid(atom_getlong(&argv[2]));
    }
    if (!name[0]) {
        t_fourcc chosen = 0;
        if (open_dialog(name, &path, &chosen, patcherTypes, 3) != 0) return nullptr;
    }
    const char *annotation = argc >= 4 && argv[3].a_type == ATOMTYPE_SYM ? argv[3].a_w.w_sym->s_name : nullptr;
    makeDeviceFile(type, name, path, annotation);
    return nullptr;
}

} // namespace tessel::files
