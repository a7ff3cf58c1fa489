// Name conformance: converting a path text between the runtime's forms
// (slash, backslash, colon) and between its kinds (absolute, relative to the
// application folder, relative to the special folders). Everything works in
// fixed buffers on the stack; the slash form is this system's native form,
// and "/" the system volume's root.
//
// The kinds relative to a folder are the application folder ("./"), the
// support folder ("H31:"), the desktop, the home folder ("~"), the temporary
// folder and the user's product folder. Volume texts such as "C:/x" conform
// as ever but name nothing on this system, where an absolute native path is a
// root text ("/home/me/x").
#include <cstring>

#include "files/path_text.h"
#include "files/special_folders_internal.h"
#include "tessel/files/path.h"

namespace tessel::files {

namespace {

constexpr size_t kMaxChars = MAX_PATH_CHARS - 1;

inline bool isSeparator(char c) { return c == '/' || c == ':' || c == '\\'; }

// A text being built: it fails (rather than silently naming another path)
// when it would pass the 2,047 characters a path may hold. `prefix` counts
// the leading characters that name its root or reference (C:/, /, ./, ~/).
struct Text {
    char s[MAX_PATH_CHARS];
    size_t n = 0;
    size_t prefix = 0;
    bool overflow = false;
    bool relativeRoot = false; // relative and home texts keep a leading ".."
    Text() { s[0] = 0; }
    void add(char c) {
        if (n >= kMaxChars) {
            overflow = true;
            return;
        }
        s[n++] = c;
        s[n] = 0;
    }
    void add(const char *t, size_t len) {
        for (size_t i = 0; i < len; ++i) add(t[i]);
    }
    void add(const char *t) { add(t, strlen(t)); }
    void markPrefix() { prefix = n; }
    // A relative or home anchor ("./", "~/"): the prefix, and a text that
    // may keep a leading "..".
    void addRelativeAnchor(const char *anchor) {
        add(anchor);
        markPrefix();
        relativeRoot = true;
    }
};

struct Style {
    int id;
    char sep;
    const char *relative;
    const char *home;
    const char *root;
};

constexpr Style kSlash{3, '/', "./", "~/", "/"};
constexpr Style kBackslash{4, '\\', ".\\", "~\\", "\\"};
constexpr Style kColon{2, ':', ":", "~:", "^:"};

// Style 1, the native form, is the slash form on this system.
const Style &styleFor(int32_t style) {
    if (style == PATH_STYLE_BACKSLASH) return kBackslash;
    if (style == PATH_STYLE_COLON) return kColon;
    return kSlash;
}

enum Kind {
    kVolume = 1,
    kRelative = 2,
    kRoot = 3,
    kSupport = 4,
    kDesktop = 6,
    kHome = 7,
    kTemp = 8,
    kUserProduct = 9
};

int volumeKind(const char *v, size_t n) {
    if (n == 3 && (v[0] == 'H' || v[0] == 'h') && v[1] == '3' && v[2] == '1') return kSupport;
    if (n == 7 && (v[0] == 'D' || v[0] == 'd') && memcmp(v + 1, "esktop", 6) == 0) return kDesktop;
    if (n == 10 && (v[0] == 'T' || v[0] == 't') && memcmp(v + 1, "empfolder", 9) == 0) return kTemp;
    if (n == 10 && (v[0] == 'U' || v[0] == 'u') && memcmp(v + 1, "sertessel", 9) == 0) return kUserProduct;
    return kVolume;
}

// What a source text is, read from its beginning.
struct Source {
    int kind = kVolume;
    const char *volume = nullptr; // the volume name, for the volume kinds
    size_t volumeLength = 0;
    const char *rest = "";        // the text after the kind's prefix
    bool empty = false;
};

Source readSource(const char *src) {
    Source p;
    if (!*src) {
        p.empty = true;
        return p;
    }
    if (src[0] == '.' && src[1] == '.' && isSeparator(src[2])) {
        p.kind = kRelative; // ../x reads as ./../x
        p.rest = src;
        return p;
    }
    if (src[0] == ':') {
        p.kind = kRelative;
        p.rest = src + 1;
        return p;
    }
    if (src[0] == '.' && (src[1] == '/' || src[1] == '\\')) {
        p.kind = kRelative;
        p.rest = src + 2;
        return p;
    }
    if (src[0] == '~' && (src[1] == 0 || isSeparator(src[1]))) {
        p.kind = kHome;
        p.rest = src + (src[1] ? 2 : 1);
        return p;
    }
    const char *volumeStart = src;
    if (src[0] == '\\' && src[1] == '\\') {
        // A network share: the server is the volume, and the separators
        // after it are dropped.
        volumeStart = src + 2;
    } else if (src[0] == '/' || src[0] == '\\' || src[0] == '^') {
        p.kind = kRoot;
        p.rest = src + (isSeparator(src[1]) ? 2 : 1);
        return p;
    }
    size_t n = 0;
    while (volumeStart[n] && !isSeparator(volumeStart[n]) && n < kMaxChars) ++n;
    p.volume = volumeStart;
    p.volumeLength = n;
    p.kind = volumeKind(volumeStart, n);
    const char *rest = volumeStart + n;
    if (volumeStart != src) {
        while (isSeparator(*rest)) ++rest;
    } else {
        if (isSeparator(*rest)) ++rest;
        if (isSeparator(*rest)) ++rest;
    }
    p.rest = rest;
    return p;
}

// The volume prefix of a style: "name:/" in slash form, "name:" in colon
// form; in backslash form "name:\" for a drive letter and the support and
// desktop volumes, the network form "\\name\" for any other name.
void addVolume(Text &t, const Style &st, const char *name, size_t len) {
    if (st.id == 4) {
        bool driveForm = len == 1 || volumeKind(name, len) == kSupport || volumeKind(name, len) == kDesktop;
        if (driveForm) {
            t.add(name, len);
            t.add(":\\");
        } else {
            t.add("\\\\");
            t.add(name, len);
            t.add('\\');
        }
    } else {
        t.add(name, len);
        t.add(st.id == 2 ? ":" : ":/");
    }
    t.markPrefix();
}

void addRest(Text &t, const Style &st, const char *rest) {
    for (const char *p = rest; *p; ++p) t.add(isSeparator(*p) ? st.sep : *p);
}

// The source in the output style, its kind unchanged.
void writeForm(const Source &p, const Style &st, Text &t) {
    if (p.empty) return;
    switch (p.kind) {
    case kRelative: t.addRelativeAnchor(st.relative); break;
    case kHome: t.addRelativeAnchor(st.home); break;
    case kRoot:
        t.add(st.root);
        t.markPrefix();
        break;
    default: addVolume(t, st, p.volume, p.volumeLength); break;
    }
    addRest(t, st, p.rest);
}

// A reference folder's absolute path in the output style; false when the
// folder is not available.
bool writeReference(int kind, const Style &st, Text &t) {
    t_symbol *folder = referenceFolder(kind);
    if (!folder || !folder->s_name[0]) return false;
    writeForm(readSource(folder->s_name), st, t);
    t.relativeRoot = false;
    return true;
}

// Kinds 2, 3, 4, 6, 7, 8, 9 made absolute: the reference folder (or the
// system volume's root) in place of the prefix.
bool writeAbsolute(const Source &p, const Style &st, Text &t) {
    if (p.kind == kRoot) {
        t.add(st.root);
        t.markPrefix();
        addRest(t, st, p.rest);
        return true;
    }
    if (!writeReference(p.kind, st, t)) return false;
    if (*p.rest) {
        if (t.n == 0 || t.s[t.n - 1] != st.sep) t.add(st.sep);
        addRest(t, st, p.rest);
    }
    return true;
}

// Whether an absolute text of the requested type's kind can be had from a
// source of this kind: 0 fails, 1 takes it unchanged, 2 makes it absolute
// first and then compares it with the reference folder, 3 compares at once.
int plan(int type, int kind) {
    if (kind == type) return 1;
    if (kind == kVolume) return 3;
    if (kind == kRoot) return 2;
    if (type == kSupport) return kind == kRelative ? 0 : 2;
    return 0;
}

// The absolute text rewritten relative to the reference folder of `type`.
// The folder must be a whole leading part of the text (the next character a
// separator or the end): /a/bc is not inside /a/b.
bool writeRelativeTo(int type, const Style &st, const Text &absolute, Text &t) {
    Text ref;
    if (!writeReference(type, st, ref)) return false;
    if (ref.overflow || absolute.n < ref.n || memcmp(absolute.s, ref.s, ref.n) != 0) return false;
    size_t at = ref.n;
    bool refEndsWithSep = ref.n > 0 && ref.s[ref.n - 1] == st.sep;
    if (!refEndsWithSep) {
        if (at < absolute.n && absolute.s[at] != st.sep) return false;
        if (at < absolute.n) ++at;
    }
    switch (type) {
    case kRelative: t.addRelativeAnchor(st.relative); break;
    case kHome: t.addRelativeAnchor(st.home); break;
    case kSupport: addVolume(t, st, "H31", 3); break;
    case kDesktop: addVolume(t, st, "Desktop", 7); break;
    case kTemp: addVolume(t, st, "Tempfolder", 10); break;
    default: addVolume(t, st, "Usertessel", 10); break;
    }
    t.add(absolute.s + at, absolute.n - at);
    return true;
}

bool isDot(const char *c, size_t n) { return n == 1 && c[0] == '.'; }
bool isDotDot(const char *c, size_t n) { return n == 2 && c[0] == '.' && c[1] == '.'; }

// Drops "." components and resolves ".." against the component before it,
// after the text's prefix. Nothing lies above a root, so a ".." there goes;
// relative and home texts keep a leading "..". Texts without dot components
// are left as they are.
void normaliseDots(Text &t, char sep) {
    const char *rest = t.s + t.prefix;
    size_t restLength = t.n - t.prefix;
    bool dots = false;
    for (size_t i = 0; i <= restLength && !dots;) {
        size_t j = i;
        while (j < restLength && rest[j] != sep) ++j;
        if (isDot(rest + i, j - i) || isDotDot(rest + i, j - i)) dots = true;
        i = j + 1;
    }
    if (!dots) return;
    struct Part {
        size_t at, length;
    };
    Part parts[MAX_PATH_CHARS / 2 + 1];
    size_t count = 0;
    for (size_t i = 0; i < restLength;) {
        size_t j = i;
        while (j < restLength && rest[j] != sep) ++j;
        size_t len = j - i;
        if (len == 0 || isDot(rest + i, len)) {
            // empty and "." components disappear
        } else if (isDotDot(rest + i, len)) {
            if (count > 0 && !isDotDot(rest + parts[count - 1].at, parts[count - 1].length))
                --count;
            else if (t.relativeRoot)
                parts[count++] = {i, len};
        } else {
            parts[count++] = {i, len};
        }
        i = j + 1;
    }
    char joined[MAX_PATH_CHARS];
    size_t n = 0;
    for (size_t k = 0; k < count; ++k) {
        if (k > 0) joined[n++] = sep;
        memcpy(joined + n, rest + parts[k].at, parts[k].length);
        n += parts[k].length;
    }
    memcpy(t.s + t.prefix, joined, n);
    t.n = t.prefix + n;
    t.s[t.n] = 0;
}

bool conform(const char *src, const Style &st, int type, Text &out) {
    Source p = readSource(src);
    if (type == PATH_TYPE_NONE || p.empty) {
        writeForm(p, st, out);
        return !out.overflow;
    }
    if (type == PATH_TYPE_ABSOLUTE) {
        if (p.kind == kVolume) writeForm(p, st, out);
        else if (!writeAbsolute(p, st, out))
            return false;
        return !out.overflow;
    }
    switch (plan(type, p.kind)) {
    case 1: writeForm(p, st, out); return !out.overflow;
    case 2: {
        Text absolute;
        if (!writeAbsolute(p, st, absolute) || absolute.overflow) return false;
        normaliseDots(absolute, st.sep);
        return writeRelativeTo(type, st, absolute, out) && !out.overflow;
    }
    case 3: {
        Text absolute;
        writeForm(p, st, absolute);
        if (absolute.overflow) return false;
        normaliseDots(absolute, st.sep);
        return writeRelativeTo(type, st, absolute, out) && !out.overflow;
    }
    default: return false;
    }
}

} // namespace

} // namespace tessel::files

using namespace tessel::files;

int16_t path_nameconform(const char *src, char *dst, int32_t style, int32_t type) {
    if (!dst) return -1;
    dst[0] = 0;
    if (!src) return -1;
    if (type == PATH_TYPE_ROOT || type == PATH_TYPE_VOLUME) type = PATH_TYPE_ABSOLUTE;
    if (type == PATH_TYPE_ANY) {
        path_nameconform_anystyle(src, dst);
        return 0;
    }
    if (type < PATH_TYPE_NONE || type > PATH_TYPE_USERPRODUCT) type = PATH_TYPE_NONE;
    const Style &st = styleFor(style);
    Text out;
    if (!conform(src, st, type, out)) return -1;
    normaliseDots(out, st.sep);
    memcpy(dst, out.s, out.n + 1);
    return 0;
}

int16_t path_nameconform_anystyle(const char *src, char *dst) {
    if (!dst) return -1;
    dst[0] = 0;
    if (!src) return -1;
    for (int type : {PATH_TYPE_SUPPORT, PATH_TYPE_HOME, PATH_TYPE_RELATIVE, PATH_TYPE_ABSOLUTE}) {
        if (path_nameconform(src, dst, PATH_STYLE_DEFAULT, type) == 0 && dst[0]) return 0;
    }
    size_t n = strnlen(src, MAX_PATH_CHARS - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
    return 0;
}
