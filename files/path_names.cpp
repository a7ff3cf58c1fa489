// Path texts beside name conformance: their style and separator, splitting
// them into folder and name, and turning (path, name) pairs into full paths
// and back. Every path that reaches the file system passes through
// pairPath or nativeAbsolute here.
#include <cstring>

#include "files/path_text.h"
#include "platform/file_system.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/utf.h"

namespace tessel::files {

namespace {

inline bool isSeparator(char c) { return c == '/' || c == ':' || c == '\\'; }

bool hasHighBytes(const char *s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80) return true;
    return false;
}

void copyText(char *out, const char *text, size_t n) {
    memcpy(out, text, n);
    out[n] = 0;
}

// The index of the last separator before the text's last character, or -1.
long lastInnerSeparator(const char *path, size_t n) {
    for (long i = long(n) - 2; i >= 0; --i)
        if (isSeparator(path[i])) return i;
    return -1;
}

size_t withoutTrailingSeparator(const char *text, size_t n) {
    return n > 0 && isSeparator(text[n - 1]) ? n - 1 : n;
}

} // namespace

bool hasSeparator(const char *text) {
    for (; text && *text; ++text)
        if (isSeparator(*text)) return true;
    return false;
}

bool isSingleName(const char *name) {
    if (!name || !*name || hasSeparator(name)) return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    return strnlen(name, MAX_PATH_CHARS) < MAX_PATH_CHARS;
}

bool isBundleName(const char *name) {
    size_t n = strlen(name);
    return n >= 4 && strcmp(name + n - 4, ".tso") == 0;
}

void normaliseInPlace(char *text, size_t capacity) {
    if (!text || !hasHighBytes(text)) return;
    char *nfc = nullptr;
    int64_t size = 0;
    if (!charset_utf8_normalize(text, int64_t(strlen(text)), &nfc, &size) || !nfc) return;
    if (size > 0 && size_t(size) <= capacity) memcpy(text, nfc, size_t(size));
    sysmem_freeptr(nfc);
}

bool nativeAbsolute(const char *text, char *out) {
    if (path_nameconform(text, out, PATH_STYLE_NATIVE, PATH_TYPE_ABSOLUTE) != 0 || out[0] != '/') {
        out[0] = 0;
        return false;
    }
    size_t n = strlen(out);
    while (n > 1 && out[n - 1] == '/') out[--n] = 0;
    return true;
}

bool existingPath(char *path, platform::FileStatus *status) {
    platform::FileStatus given;
    bool exists = platform::fileStatus(path, &given) == 0;
    if (hasHighBytes(path)) {
        // Names are bytes on this system: the composed form is taken only
        // when it names the very item the text names (or the text names
        // nothing), so a folder really named in decomposed form stays
        // reachable.
        char nfc[MAX_PATH_CHARS];
        strcpy(nfc, path);
        normaliseInPlace(nfc, sizeof nfc);
        platform::FileStatus composed;
        if (strcmp(nfc, path) != 0 && platform::fileStatus(nfc, &composed) == 0 &&
            (!exists || (composed.device == given.device && composed.node == given.node))) {
            strcpy(path, nfc);
            given = composed;
            exists = true;
        }
    }
    if (exists && status) *status = given;
    return exists;
}

bool joinName(const t_pathentry &folder, const char *name, char *out) {
    if (!folder.folder || !name) return false;
    const char *f = folder.folder->s_name;
    size_t fn = strlen(f);
    if (!*name) {
        if (fn >= MAX_PATH_CHARS) return false;
        copyText(out, f, fn);
        return true;
    }
    if (!isSingleName(name)) return false;
    size_t nn = strlen(name);
    bool sep = fn == 0 || f[fn - 1] != '/';
    if (fn + (sep ? 1 : 0) + nn > MAX_PATH_CHARS - 1) return false;
    memcpy(out, f, fn);
    if (sep) out[fn++] = '/';
    copyText(out + fn, name, nn);
    return true;
}

bool pairPath(t_pathid path, const char *name, char *out, bool mustExist) {
    out[0] = 0;
    if (!name || path > 0) return false;
    if ((path == 0 || path == path_getdefault()) && hasSeparator(name)) {
        if (!nativeAbsolute(name, out)) return false;
    } else {
        t_pathentry *entry = path_indexlookup(path);
        if (!entry) return false;
        t_pathentry folder = *entry;
        if (!joinName(folder, name, out)) return false;
    }
    if (mustExist && !existingPath(out, nullptr)) {
        out[0] = 0;
        return false;
    }
    return true;
}

} // namespace tessel::files

using namespace tessel::files;

int16_t path_getstyle(const char *text) {
    for (const char *p = text; p && *p; ++p) {
        if (*p == ':') return p[1] == '/' ? 3 : p[1] == '\\' ? 4 : 2;
        if (*p == '\\') return 4;
        if (*p == '/') return 3;
    }
    return -1;
}

char path_getseparator(const char *text) {
    switch (path_getstyle(text)) {
    case 2: return ':';
    case 3: return '/';
    case 4: return '\\';
    default: return 0;
    }
}

int16_t path_nameisrelative(const char *text, int16_t *kind) {
    int16_t k = 0;
    if (text && text[0] == ':') k = 1;
    else if (text && text[0] == '.' && (text[1] == '/' || text[1] == '\\'))
        k = 2;
    if (kind) *kind = k;
    return k != 0;
}

void path_splitnames(const char *path, char *folder, char *name) {
    if (folder) folder[0] = 0;
    if (name) name[0] = 0;
    if (!path) return;
    size_t n = strnlen(path, MAX_PATH_CHARS - 1);
    long at = lastInnerSeparator(path, n);
    if (at < 0) {
        if (folder) copyText(folder, path, withoutTrailingSeparator(path, n));
        return;
    }
    // A separator that starts the text is the root: the folder keeps it.
    if (folder) copyText(folder, path, at == 0 ? 1 : size_t(at));
    if (name) copyText(name, path + at + 1, withoutTrailingSeparator(path + at + 1, n - size_t(at) - 1));
}

void path_lastcomponent(const char *path, char *name) {
    if (!name) return;
    name[0] = 0;
    if (!path) return;
    size_t n = strnlen(path, MAX_PATH_CHARS - 1);
    long at = lastInnerSeparator(path, n);
    const char *start = at < 0 ? path : path + at + 1;
    size_t len = n - size_t(start - path);
    copyText(name, start, withoutTrailingSeparator(start, len));
}

void path_nfcnormalize(char *text) {
    if (text) normaliseInPlace(text, strlen(text) + 1);
}

int16_t pathentry_topathname(const t_pathentry *entry, const char *name, char *out, int16_t check) {
    if (!out) return -1;
    out[0] = 0;
    if (!entry || !name) return -1;
    char full[MAX_PATH_CHARS];
    if (!joinName(*entry, name, full)) return -1;
    if (check && !existingPath(full, nullptr)) return -1;
    // Native paths are already in the slash form; the conformance only
    // guards records made by hand.
    return path_nameconform(full, out, PATH_STYLE_DEFAULT, PATH_TYPE_ABSOLUTE) == 0 ? 0 : -1;
}

int16_t path_topotentialname(t_pathid path, const char *name, char *out, int16_t check) {
    if (!out) return -1;
    char full[MAX_PATH_CHARS];
    if (!pairPath(path, name, full, check != 0)) {
        out[0] = 0;
        return -1;
    }
    return path_nameconform(full, out, PATH_STYLE_DEFAULT, PATH_TYPE_ABSOLUTE) == 0 ? 0 : -1;
}

int16_t path_topathname(t_pathid path, const char *name, char *out) { return path_topotentialname(path, name, out, 1); }

int16_t path_toabsolutesystempath(t_pathid path, const char *name, char *out) {
    if (!out) return -1;
    char full[MAX_PATH_CHARS];
    out[0] = 0;
    if (path_topotentialname(path, name, full, 0) != 0) return -1;
    // A cut path would name another file: one that does not fit is refused.
    size_t n = strlen(full);
    if (n > 511) return -1;
    copyText(out, full, n);
    return 0;
}

int16_t path_frompathname(const char *fullpath, t_pathid *path, char *name) {
    if (path) *path = 0;
    char last[MAX_PATH_CHARS];
    t_pathentry entry;
    if (!fullpath || pathentry_fromname(fullpath, &entry, last) != 0) {
        if (name) name[0] = 0;
        return -1;
    }
    t_pathid id = path_id_ensure(&entry);
    if (!id) return -1;
    if (path) *path = id;
    if (name) strcpy(name, last);
    return 0;
}

int16_t path_frompotentialpathname(const char *fullpath, t_pathid *path, char *name) {
    if (path_frompathname(fullpath, path, name) == 0) return 0;
    char full[MAX_PATH_CHARS], folder[MAX_PATH_CHARS], last[MAX_PATH_CHARS];
    if (!fullpath || !nativeAbsolute(fullpath, full)) return -1;
    path_splitnames(full, folder, last);
    if (!isSingleName(last)) return -1;
    t_pathentry entry;
    if (pathentry_fromfolder(&entry, folder) != 0) return -1;
    t_pathid id = path_id_ensure(&entry);
    if (!id) return -1;
    if (path) *path = id;
    if (name) strcpy(name, last);
    return 0;
}

int16_t path_topotentialunicodename(t_pathid path, const char *name, char16_t **wide, int32_t *length) {
    if (wide) *wide = nullptr;
    if (length) *length = 0;
    if (!wide) return -1;
    char full[MAX_PATH_CHARS];
    if (!pairPath(path, name, full, true)) return -1;
    int64_t n = 0;
    char16_t *w = charset_utf8toutf16(full, &n);
    if (!w) return -1;
    *wide = w;
    if (length) *length = int32_t(n);
    return 0;
}

int16_t path_fromunicodepathname(const char16_t *wide, t_pathid *path, char *name, int16_t must_exist) {
    if (!wide) return -1;
    int64_t n = 0;
    char *text = charset_utf16toutf8(wide, 0, &n);
    if (!text) return -1;
    int16_t r = -1;
    if (n < MAX_PATH_CHARS)
        r = must_exist ? path_frompathname(text, path, name) : path_frompotentialpathname(text, path, name);
    sysmem_freeptr(text);
    return r;
}
