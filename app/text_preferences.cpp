// Text preference files: message buffers whose lines are messages to
// `tessel`, written as text into the preferences folder and replayed by
// reading them back. Writing replaces a file in one step (the text goes to
// a staged copy that is renamed over the old file), so a shorter new text
// never leaves the old tail behind and a failed write keeps the old file.
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "app/text_preference_files.h"
#include "runtime/sysfile.h"
#include "tessel/app/preferences.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace {

constexpr t_fourcc kTextType = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';

// One atom per format letter, taken from the arguments; other letters are
// passed over and take no argument.
void appendFormatted(std::vector<t_atom> &atoms, const char *fmt, va_list ap) {
    for (const char *p = fmt ? fmt : ""; *p; ++p) {
        t_atom a;
        switch (*p) {
        case 'l': atom_setlong(&a, va_arg(ap, int32_t)); break;
        case 'f': atom_setfloat(&a, float(va_arg(ap, double))); break;
        case 's': atom_setsym(&a, va_arg(ap, t_symbol *)); break;
        case 'o': atom_setobj(&a, va_arg(ap, t_object *)); break;
        default: continue;
        }
        atoms.push_back(a);
    }
}

void insertMessage(t_binbuf *b, std::vector<t_atom> &atoms) {
    if (b) binbuf_insert(b, nullptr, t_atom_long(atoms.size()), atoms.data());
}

std::vector<t_atom> startingWith(std::initializer_list<const char *> receiverAndSelector) {
    std::vector<t_atom> atoms;
    for (const char *s : receiverAndSelector) {
        t_atom a;
        atom_setsym(&a, gensym(s));
        atoms.push_back(a);
    }
    return atoms;
}

// The message-file test of the file loader: its first atom is `tessel`.
bool isMessageFile(t_binbuf *b) {
    t_atom_long type = 0, value = 0;
    t_atom first;
    return binbuf_getatom(b, &type, &value, &first) == 0 && atom_gettype(&first) == ATOMTYPE_SYM &&
           atom_getsym(&first) == gensym("tessel");
}

void reportUnreadable(int16_t verbose) {
    if (verbose) post_bug("textprefernces_default: not longer supported");
}

} // namespace

t_binbuf *textpreferences_open(void) { return binbuf_new(); }

void textpreferences_add(t_binbuf *b, const char *fmt, ...) {
    std::vector<t_atom> atoms = startingWith({"tessel"});
    va_list ap;
    va_start(ap, fmt);
    appendFormatted(atoms, fmt, ap);
    va_end(ap);
    insertMessage(b, atoms);
}

void textpreferences_addoption(t_binbuf *b, const char *fmt, ...) {
    std::vector<t_atom> atoms = startingWith({"tessel", "setoption"});
    va_list ap;
    va_start(ap, fmt);
    appendFormatted(atoms, fmt, ap);
    va_end(ap);
    insertMessage(b, atoms);
}

void textpreferences_addraw(t_binbuf *b, const char *fmt, ...) {
    std::vector<t_atom> atoms;
    va_list ap;
    va_start(ap, fmt);
    appendFormatted(atoms, fmt, ap);
    va_end(ap);
    insertMessage(b, atoms);
}

void textpreferences_addrect(t_binbuf *b, const char *name, int32_t left, int32_t top, int32_t right,
                             int32_t bottom) {
    std::vector<t_atom> atoms = startingWith({"tessel", name ? name : ""});
    for (int32_t v : {left, top, right, bottom}) {
        t_atom a;
        atom_setlong(&a, int16_t(v));
        atoms.push_back(a);
    }
    insertMessage(b, atoms);
}

namespace {

// Writes the lines' text into the file, unless it already holds that
// text; the lines stay the caller's.
t_max_err writeLines(t_binbuf *b, const char *filename, t_pathid folder) {
    t_handle text = sysmem_newhandle(0);
    t_atom_long length = 0;
    bool converted = text && binbuf_totext(b, text, &length) == 0;
    if (!converted) {
        if (text) sysmem_freehandle(text);
        return -1;
    }
    sysmem_resizehandle(text, uint64_t(length));
    t_sysfile *f = nullptr;
    t_max_err err = filename ? path_createsysfile(filename, folder, kTextType, &f) : -1;
    if (err == 0) {
        err = tessel::runtime::sysfileWriteTextUnlessHeld(f, text, 0);
        t_max_err closed = sysfile_close(f);
        if (err == 0) err = closed;
    }
    sysmem_freehandle(text);
    return err;
}

} // namespace

namespace tessel::app {

bool writeTextPreferenceFile(t_binbuf *lines, const char *filename) {
    t_pathid prefs = 0;
    if (!lines || preferences_path(nullptr, 1, &prefs) != 0) return false;
    // Each message goes to `tessel` when the file is read back: the lines
    // are written as the file's messages to it.
    t_binbuf *file = textpreferences_open();
    if (!file) return false;
    std::vector<t_atom> message = startingWith({"tessel"});
    t_atom_long type = 0, value = 0;
    t_atom a{};
    while (binbuf_getatom(lines, &type, &value, &a) == 0) {
        if (atom_gettype(&a) == ATOMTYPE_SEMI) {
            if (message.size() > 1) insertMessage(file, message);
            message = startingWith({"tessel"});
        } else {
            message.push_back(a);
        }
    }
    if (message.size() > 1) insertMessage(file, message);
    return textpreferences_close(file, filename, prefs) == 0;
}

t_max_err readTextPreferenceFile(const char *filename) { return textpreferences_read(filename, 0, 0); }

} // namespace tessel::app

t_max_err textpreferences_close(t_binbuf *b, const char *filename, t_pathid folder) {
    if (!b) return -1;
    t_max_err err = writeLines(b, filename, folder);
    freeobject(reinterpret_cast<t_object *>(b));
    return err;
}

t_max_err textpreferences_read(const char *filename, t_pathid folder, int16_t verbose) {
    // Only the preferences folder holds text preference files: another
    // folder is refused rather than reported as read.
    if (folder != 0 || !filename) return -1;
    t_pathid prefs = 0;
    if (t_max_err err = preferences_path(nullptr, 1, &prefs)) {
        reportUnreadable(verbose);
        return err;
    }
    std::string name(filename, strnlen(filename, 255));
    t_sysfile *probe = nullptr;
    if (path_opensysfile(name.c_str(), prefs, &probe, PATH_READ_PERM) != 0) {
        reportUnreadable(verbose);
        return -1;
    }
    sysfile_close(probe);
    // The file loads with its own folder as the default folder; the
    // default folder of the run comes back afterwards, whatever the
    // messages did to it.
    t_pathid remembered = path_getdefault();
    t_fourcc type = 0;
    if (path_getfiletype(name.c_str(), prefs, &type) == 0) {
        path_setdefaultlist(prefs);
        if (t_binbuf *b = binbuf_new()) {
            if (binbuf_read(b, name.c_str(), prefs, 0) == 0 && isMessageFile(b)) binbuf_eval(b, 0, nullptr, nullptr);
            freeobject(reinterpret_cast<t_object *>(b));
        }
    }
    if (remembered < 0) path_setdefaultlist(remembered);
    else path_freedefaultlist();
    return 0;
}

t_max_err textpreferences_default(void) {
    post_bug("textprefernces_default: not longer supported");
    return -1;
}
