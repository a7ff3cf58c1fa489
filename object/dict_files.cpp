// Reading and writing the dict objects' dictionary as files: JSON through
// the dictionary file functions, YAML through the runtime's YAML bridge,
// both reached through the dict file services. File work runs on the main
// thread; calls from elsewhere are deferred.
#include <cstring>
#include <string_view>
#include <string>

#include "kernel/fourcc.h"
#include "kernel/posting.h"
#include "object/dict_file_services.h"
#include "object/dict_object.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"

using tessel::kernel::fourcc;
using tessel::kernel::objectError;

namespace tessel::object {

namespace {

// The type code decides the format: YAML goes through the YAML services, and any other type is
// handled as JSON.
constexpr t_fourcc kJson = fourcc("JSON");
constexpr t_fourcc kYaml = fourcc("YAML");
// Offered in the save dialog. dictCompleteSuffix adds no suffix for it, and dictWrite writes it as
// JSON.
constexpr t_fourcc kDict = fourcc("DICT");
// The longest name that still leaves room for the ending zero in a buffer of kDictFileNameChars,
// 2048.
constexpr size_t kMaxName = 2047;

// The comparison is case-sensitive, so "a.JSON" does not count as ending in ".json".
bool endsWith(const char *name, const char *suffix) { return std::string_view(name).ends_with(suffix); }

void append(char *name, size_t size, const char *suffix) {
    size_t n = std::strlen(name);
    // The strict comparison keeps one byte for the ending zero. With 2048 bytes and ".json", a
    // name of 2042 characters is extended (2047 < 2048), while one of 2043 stays unchanged.
    if (n + std::strlen(suffix) < size) std::strcat(name, suffix);
}

constexpr t_max_err kFailed = KERNEL_ERR_GENERIC;
constexpr int16_t kNotFound = -1;

// YAML goes through the runtime's YAML bridge and its outside engine,
// which posts why when it cannot help.
t_max_err yamlRead(t_dict_object *, const char *name, t_pathid path, t_dictionary **d) {
    auto read = dictFileServices().readYaml;
    // A service that is not installed counts as a failed read, so callers need no check of their
    // own.
    return read ? read(name, path, d) : kFailed;
}

t_max_err yamlWrite(t_dict_object *, t_dictionary *d, const char *name, t_pathid path) {
    auto write = dictFileServices().writeYaml;
    return write ? write(d, name, path) : kFailed;
}

t_max_err jsonRead(const char *name, t_pathid path, t_dictionary **d) {
    auto read = dictFileServices().readJson;
    return read ? read(name, path, d) : kFailed;
}

t_max_err jsonWrite(t_dictionary *d, const char *name, t_pathid path) {
    auto write = dictFileServices().writeJson;
    return write ? write(d, name, path) : kFailed;
}

int16_t locate(char *name, t_pathid *path, t_fourcc *type) {
    auto find = dictFileServices().locate;
    // Without a lookup service the answer is non-zero, which dictRead reports as a file not found.
    return find ? find(name, path, type) : kNotFound;
}

void readDeferred(t_dict_object *x, t_symbol *message, t_atom_long argc, t_atom *argv) {
    // The empty symbol that deferWithName sends for a missing name passes through here, and
    // dictRead treats it like null.
    dictRead(x, message, argc > 0 && argv[0].a_type == ATOMTYPE_SYM ? argv[0].a_w.w_sym : nullptr);
}

void writeDeferred(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    dictWrite(x, argc > 0 && argv[0].a_type == ATOMTYPE_SYM ? argv[0].a_w.w_sym : nullptr);
}

// Carries a read or write over to the main thread. A null name becomes the empty symbol, since the
// atom must hold a symbol, and the message is kept so that a deferred "readany" still behaves as
// one.
void deferWithName(t_dict_object *x, method fn, t_symbol *message, t_symbol *name) {
    t_atom a;
    atom_setsym(&a, name ? name : gensym(""));
    defer_low(x, fn, message, 1, &a);
}

} // namespace

DictFileServices &dictFileServices() {
    // Built on first use, so services can be installed whatever the order in which static objects
    // are initialised.
    static DictFileServices services;
    return services;
}

// Makes name and type agree. With a known type it adds the suffix if missing; with type 0 it
// derives the type from the name. "a.yml" becomes YAML unchanged, "a" becomes "a.json", and
// "a.txt" becomes "a.txt.json". Other types leave both alone.
void dictCompleteSuffix(char *name, size_t size, t_fourcc *type) {
    if (*type == kJson) {
        if (!endsWith(name, ".json")) append(name, size, ".json");
    } else if (*type == kYaml) {
        if (!endsWith(name, ".yaml") && !endsWith(name, ".yml")) append(name, size, ".yaml");
    } else if (*type == 0) {
        if (endsWith(name, ".yaml") || endsWith(name, ".yml")) {
            *type = kYaml;
        } else {
            if (!endsWith(name, ".json")) append(name, size, ".json");
            *type = kJson;
        }
    }
}

t_max_err dictRead(t_dict_object *x, t_symbol *message, t_symbol *name) {
    // Off the main thread a return of KERNEL_ERR_NONE just means that the read was queued. Its
    // real outcome shows up later, as a posted error or a notification.
    if (!systhread_ismainthread()) {
        deferWithName(x, reinterpret_cast<method>(readDeferred), message, name);
        return KERNEL_ERR_NONE;
    }
    char buffer[kDictFileNameChars];
    t_pathid path = 0;
    t_fourcc type = 0;
    if (name && name->s_name[0]) {
        if (std::strlen(name->s_name) > kMaxName) {
            objectError(&x->ob, "file not found: %s", name->s_name);
            return KERNEL_ERR_GENERIC;
        }
        std::strcpy(buffer, name->s_name);
        // Except for "readany", this settles the type from the name, so the type reported by the
        // lookup no longer matters.
        if (message != gensym("readany")) dictCompleteSuffix(buffer, sizeof buffer, &type);
        if (auto normalise = dictFileServices().normaliseName) normalise(buffer);
        t_fourcc found = 0;
        if (locate(buffer, &path, &found) != 0) {
            objectError(&x->ob, "file not found: %s", name->s_name);
            return KERNEL_ERR_GENERIC;
        }
        if (!type) type = found;
        // Last resort for "readany", when the lookup found the file but reported no type.
        if (!type && (endsWith(buffer, ".yaml") || endsWith(buffer, ".yml"))) type = kYaml;
    } else {
        buffer[0] = 0;
        auto openDialog = dictFileServices().openDialog;
        // A cancelled dialog ends the read with an error code but posts nothing.
        if (!openDialog || openDialog(buffer, &path, &type) != 0) return KERNEL_ERR_GENERIC;
    }
    t_dictionary *d = nullptr;
    t_max_err err = type == kYaml ? yamlRead(x, buffer, path, &d) : jsonRead(buffer, path, &d);
    // A reader that reports success without delivering a dictionary is treated as a failure and
    // posted as -1.
    if (err || !d) {
        objectError(&x->ob, "cannot read dictionary: %ld", long(err ? err : -1));
        return err ? err : t_max_err(KERNEL_ERR_GENERIC);
    }
    // The contents are copied into the bound dictionary instead of replacing the pointer, because
    // other objects of the same name hold that dictionary. The one just read is then freed.
    dictionary_clone_to_existing(d, x->dictionary);
    freeobject(reinterpret_cast<t_object *>(d));
    dictNotify(x, x->dictionary);
    return KERNEL_ERR_NONE;
}

t_max_err dictWrite(t_dict_object *x, t_symbol *name) {
    if (!systhread_ismainthread()) {
        // writeDeferred ignores the message name, so null will do.
        deferWithName(x, reinterpret_cast<method>(writeDeferred), nullptr, name);
        return KERNEL_ERR_NONE;
    }
    char buffer[kDictFileNameChars];
    t_pathid path = 0;
    t_fourcc type = 0;
    if (name && name->s_name[0]) {
        if (std::strlen(name->s_name) > kMaxName) return KERNEL_ERR_GENERIC;
        std::strcpy(buffer, name->s_name);
    } else {
        std::strcpy(buffer, x->name ? x->name->s_name : "untitled");
        t_fourcc types[] = {kDict, kJson, kYaml};
        auto saveDialog = dictFileServices().saveDialog;
        if (!saveDialog || saveDialog("Export as file...", buffer, &path, &type, types, 3) != 0)
            return KERNEL_ERR_GENERIC;
    }
    // Must come before the format is chosen: for a name given without a dialog the type is still 0
    // and is derived from the suffix here.
    dictCompleteSuffix(buffer, sizeof buffer, &type);
    t_max_err err = type == kYaml ? yamlWrite(x, x->dictionary, buffer, path) : jsonWrite(x->dictionary, buffer, path);
    // Cleared before the error check, so after a failed write "writeagain" opens the save dialog
    // instead of going back to an older file.
    x->lastFile = nullptr;
    if (err) return err;
    char full[512];
    auto absolutePath = dictFileServices().absolutePath;
    if (absolutePath && absolutePath(path, buffer, full) == 0) x->lastFile = gensym(full);
    return KERNEL_ERR_NONE;
}

// With no remembered file the name is null, and dictWrite asks for one.
t_max_err dictWriteAgain(t_dict_object *x) { return dictWrite(x, x->lastFile); }

} // namespace tessel::object
