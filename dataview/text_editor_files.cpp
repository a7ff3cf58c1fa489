// The text editor object and its files: saving, opening a file, a message
// list shown as text, and the open dialog. A save writes a new file beside
// the old one and renames it over it, so a failed save leaves the old file
// whole, and the window takes the new name only once the file is there.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "dataview/text_editor_internal.h"
#include "patcher/patcher_internal.h"
#include "tessel/app/alert.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::dataview {

namespace {

constexpr t_fourcc fourcc(const char (&s)[5]) {
    return (t_fourcc(uint8_t(s[0])) << 24) | (t_fourcc(uint8_t(s[1])) << 16) | (t_fourcc(uint8_t(s[2])) << 8) |
           t_fourcc(uint8_t(s[3]));
}
constexpr t_fourcc kText = fourcc("TEXT"), kBinaryPatcher = fourcc("tsxb"), kExprText = fourcc("KytX");
constexpr t_fourcc kOpenTextKey = fourcc("otxt");

// The staging file of a save: hidden, beside the target, unique to this
// save.
std::string stagingName(const char *name) {
    static unsigned counter = 0;
    char buf[MAX_PATH_CHARS];
    std::snprintf(buf, sizeof buf, ".%s.saving-%u", name, ++counter);
    return buf;
}

// Moves the staged file over the target, keeping the target's permissions;
// 0 or an error number (the staged file is gone then).
int replaceWithStaged(t_pathid path, const char *name, const std::string &staged) {
    char from[512], to[512];
    if (path_toabsolutesystempath(path, staged.c_str(), from) != 0) return ENOENT;
    if (path_toabsolutesystempath(path, name, to) != 0) {
        std::error_code ignored;
        std::filesystem::remove(from, ignored);
        return ENAMETOOLONG;
    }
    std::error_code ec;
    // A link stays a link: the file it leads to is the one replaced.
    std::filesystem::path target = to;
    if (std::filesystem::is_symlink(target, ec)) {
        const std::filesystem::path real = std::filesystem::canonical(target, ec);
        if (!ec) target = real;
    }
    ec.clear();
    const auto status = std::filesystem::status(target, ec);
    if (!ec && std::filesystem::is_regular_file(status))
        std::filesystem::permissions(from, status.permissions(), std::filesystem::perm_options::replace, ec);
    ec.clear();
    std::filesystem::rename(from, target, ec);
    if (!ec) return 0;
    std::error_code ignored;
    std::filesystem::remove(from, ignored);
    return ec.value() ? ec.value() : EIO;
}

// Writes the text as a text file with CR LF line ends: 0, or posts why not.
bool writeTextFile(const char *name, t_pathid path, t_handle text) {
    const std::string staged = stagingName(name);
    t_sysfile *f = nullptr;
    if (const int16_t err = path_createsysfile(staged.c_str(), path, kText, &f); err != 0 || !f) {
        error("%s: error %d creating file", name, int(err ? err : -1));
        return false;
    }
    t_max_err err = sysfile_writetextfile(f, text, SYSFILE_TEXT_CRLF);
    const t_max_err closed = sysfile_close(f);
    if (!err) err = closed;
    if (err) {
        path_deletefile(staged.c_str(), path);
        error("%s: error %d writing file", name, int(err));
        return false;
    }
    if (const int moved = replaceWithStaged(path, name, staged); moved != 0) {
        error("%s: error %d writing file", name, moved);
        return false;
    }
    return true;
}

// The editor's text as a new handle of length + 1 bytes, NUL-terminated.
t_handle textHandle(TextEditorObject *x, t_atom_long *length) {
    const std::string text = x->editor ? x->editor->getText().toStdString() : std::string();
    t_handle h = sysmem_newhandle(uint64_t(text.size() + 1));
    if (!h) return nullptr;
    std::memcpy(*h, text.c_str(), text.size() + 1);
    if (length) *length = t_atom_long(text.size());
    return h;
}

// The windows' shared counter, as a new patcher's title takes it.
t_symbol *nextUntitledName() {
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", "Untitled", patcher::takeUntitledNumber());
    return gensym(name);
}

} // namespace

t_atom_long jed_saveto(TextEditorObject *x, t_symbol *name, t_pathid path) {
    if (!x || !name) return -1;
    t_atom_long length = 0;
    t_handle h = textHandle(x, &length);
    if (!h) {
        error("%s: error allocating memory to write file", name->s_name);
        return -1;
    }
    bool saved = false;
    using EdSave = t_atom_long (*)(t_object *, t_handle, t_atom_long, t_symbol *, t_pathid);
    method edsave = x->owner ? object_getmethod(x->owner, gensym("edsave")) : nullptr;
    if (edsave && reinterpret_cast<EdSave>(edsave)(x->owner, h, length, name, path) != 0)
        saved = true;
    else
        saved = writeTextFile(name->s_name, path, h);
    sysmem_freehandle(h);
    if (!saved) return -1;
    jed_filename(x, name->s_name, path);
    object_attr_setlong(&x->ob, gensym("dirty"), 0);
    if (x->editor) x->editor->document().setSavePoint();
    jed_checksyntax(x);
    return 0;
}

t_atom_long jed_settext(TextEditorObject *x, const char *text, t_symbol *charset) {
    if (!x || !x->editor || !text) return -1;
    if (!charset) charset = charset_isvalidutf8(text, -1, nullptr) ? gensym("utf-8") : gensym("macroman");
    juce::String contents;
    if (charset == gensym("utf-8")) {
        contents = juce::String::fromUTF8(text);
    } else {
        char *converted = nullptr;
        int32_t outlen = 0;
        const t_max_err err =
            charset_convert(charset, text, int32_t(std::strlen(text)), gensym("utf-8"), &converted, &outlen);
        if (err != KERNEL_ERR_NONE || !converted) return err ? err : -1;
        contents = juce::String::fromUTF8(converted);
        sysmem_freeptr(converted);
    }
    x->editor->setText(contents, true);
    return 0;
}

t_atom_long jed_openfile(const char *name, t_pathid path) {
    if (!name || !*name) return -1;
    const t_fourcc types[] = {kBinaryPatcher, kText, kExprText};
    t_fourcc type = 0;
    fileformat_gettype(name, path, &type, types, 3, 1);
    t_handle text = sysmem_newhandle(0);
    if (!text) return -1;
    if (type == kBinaryPatcher) {
        t_binbuf *b = binbuf_new();
        t_atom_long length = 0;
        if (!b || binbuf_read(b, name, path, 1) != 0) {
            error("%s: read failed error %d", name, errno);
            if (b) object_free(b);
            sysmem_freehandle(text);
            return -1;
        }
        const bool converted = binbuf_totext(b, text, &length) == 0;
        object_free(b);
        if (!converted) {
            sysmem_freehandle(text);
            ouchstring("Out of memory");
            return -1;
        }
        sysmem_resizehandle(text, uint64_t(length));
    } else {
        // The whole file comes as a new handle in place of the empty one.
        sysmem_freehandle(text);
        text = nullptr;
        t_sysfile *f = nullptr;
        t_max_err err = path_opensysfile(name, path, &f, PATH_READ_PERM) == 0 && f ? KERNEL_ERR_NONE : -1;
        if (!err) err = sysfile_readtohandle(f, &text);
        if (f) sysfile_close(f);
        if (err || !text) {
            error("%s: can't open, error %d", name, errno);
            if (text) sysmem_freehandle(text);
            return -1;
        }
    }
    TextEditorObject *x = jed_new(nullptr, 0);
    if (!x) {
        sysmem_freehandle(text);
        return -1;
    }
    char suffix[MAX_PATH_CHARS] = "";
    const t_fourcc textOnly[] = {kText};
    if (type == kBinaryPatcher) fileformat_findsuffix(name, suffix, textOnly, 1);
    if (type == kBinaryPatcher && !*suffix) object_attr_setsym(&x->ob, gensym("title"), nextUntitledName());
    else jed_filename(x, name, path);
    jed_checksyntax(x);
    const uint64_t size = sysmem_handlesize(text);
    std::string bytes(*text, *text + size);
    sysmem_freehandle(text);
    bytes = bytes.c_str(); // NUL-terminated at the first NUL
    const bool utf8 = charset_isvalidutf8(bytes.c_str(), -1, nullptr) != 0;
    return jed_settext(x, bytes.c_str(), gensym(utf8 ? "utf-8" : "macroman"));
}

void jed_openbinbuf(t_object *binbuf) {
    if (!binbuf) return;
    t_handle text = sysmem_newhandle(0);
    t_atom_long length = 0;
    if (!text || binbuf_totext(reinterpret_cast<t_binbuf *>(binbuf), text, &length) != 0) {
        if (text) sysmem_freehandle(text);
        ouchstring("Out of memory");
        return;
    }
    std::string bytes(*text, *text + std::min<t_atom_long>(length, t_atom_long(sysmem_handlesize(text))));
    sysmem_freehandle(text);
    if (TextEditorObject *x = jed_new(nullptr, 0)) jed_settext(x, bytes.c_str(), gensym("utf-8"));
}

void jed_opendialog() {
    const t_fourcc types[] = {fourcc("JSON"), kBinaryPatcher, kText, kExprText,
                              fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"), fourcc("tPak")};
    char name[MAX_PATH_CHARS] = "";
    t_pathid path = 0;
    t_fourcc type = 0;
    dialog_setkey(kOpenTextKey);
    if (open_dialog(name, &path, &type, types, 8) == 0) jed_openfile(name, path);
}

} // namespace tessel::dataview
