// Reading and writing the dict objects' dictionary as files: JSON through
// the dictionary file functions, YAML through the runtime's YAML bridge.
// File work runs on the main thread; calls from elsewhere are deferred.
#include <cstring>
#include <string>

#include "files/fourcc.h"
#include "kernel/posting.h"
#include "object/dict_object.h"
#include "runtime/yaml_bridge.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

using tessel::files::fourcc;
using tessel::kernel::objectError;

namespace tessel::object {

namespace {

constexpr t_fourcc kJson = fourcc("JSON");
constexpr t_fourcc kYaml = fourcc("YAML");
constexpr t_fourcc kDict = fourcc("DICT");
constexpr size_t kMaxName = 2047;

bool endsWith(const char *name, const char *suffix) {
    size_t n = std::strlen(name), s = std::strlen(suffix);
    return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

void append(char *name, size_t size, const char *suffix) {
    size_t n = std::strlen(name);
    if (n + std::strlen(suffix) < size) std::strcat(name, suffix);
}

// YAML goes through the runtime's YAML bridge and its outside engine,
// which posts why when it cannot help.
t_max_err yamlRead(t_dict_object *, const char *name, t_pathid path, t_dictionary **d) {
    return tessel::runtime::yamlRead(name, path, d);
}

t_max_err yamlWrite(t_dict_object *, t_dictionary *d, const char *name, t_pathid path) {
    return tessel::runtime::yamlWrite(d, name, path);
}

void readDeferred(t_dict_object *x, t_symbol *message, t_atom_long argc, t_atom *argv) {
    dictRead(x, message, argc > 0 && argv[0].a_type == ATOMTYPE_SYM ? argv[0].a_w.w_sym : nullptr);
}

void writeDeferred(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    dictWrite(x, argc > 0 && argv[0].a_type == ATOMTYPE_SYM ? argv[0].a_w.w_sym : nullptr);
}

void deferWithName(t_dict_object *x, method fn, t_symbol *message, t_symbol *name) {
    t_atom a;
    atom_setsym(&a, name ? name : gensym(""));
    defer_low(x, fn, message, 1, &a);
}

} // namespace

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
    if (!systhread_ismainthread()) {
        deferWithName(x, reinterpret_cast<method>(readDeferred), message, name);
        return KERNEL_ERR_NONE;
    }
    char buffer[MAX_PATH_CHARS];
    t_pathid path = 0;
    t_fourcc type = 0;
    if (name && name->s_name[0]) {
        if (std::strlen(name->s_name) > kMaxName) {
            objectError(&x->ob, "file not found: %s", name->s_name);
            return KERNEL_ERR_GENERIC;
        }
        std::strcpy(buffer, name->s_name);
        if (message != gensym("readany")) dictCompleteSuffix(buffer, sizeof buffer, &type);
        path_nfcnormalize(buffer);
        t_fourcc found = 0;
        if (locatefile_extended(buffer, &path, &found, nullptr, 0) != 0) {
            objectError(&x->ob, "file not found: %s", name->s_name);
            return KERNEL_ERR_GENERIC;
        }
        if (!type) type = found;
        if (!type && (endsWith(buffer, ".yaml") || endsWith(buffer, ".yml"))) type = kYaml;
    } else {
        buffer[0] = 0;
        if (open_dialog(buffer, &path, &type, nullptr, -1) != 0) return KERNEL_ERR_GENERIC;
    }
    t_dictionary *d = nullptr;
    t_max_err err = type == kYaml ? yamlRead(x, buffer, path, &d) : dictionary_read(buffer, path, &d);
    if (err || !d) {
        objectError(&x->ob, "cannot read dictionary: %ld", long(err ? err : -1));
        return err ? err : t_max_err(KERNEL_ERR_GENERIC);
    }
    dictionary_clone_to_existing(d, x->dictionary);
    freeobject(reinterpret_cast<t_object *>(d));
    dictNotify(x, x->dictionary);
    return KERNEL_ERR_NONE;
}

t_max_err dictWrite(t_dict_object *x, t_symbol *name) {
    if (!systhread_ismainthread()) {
        deferWithName(x, reinterpret_cast<method>(writeDeferred), nullptr, name);
        return KERNEL_ERR_NONE;
    }
    char buffer[MAX_PATH_CHARS];
    t_pathid path = 0;
    t_fourcc type = 0;
    if (name && name->s_name[0]) {
        if (std::strlen(name->s_name) > kMaxName) return KERNEL_ERR_GENERIC;
        std::strcpy(buffer, name->s_name);
    } else {
        std::strcpy(buffer, x->name ? x->name->s_name : "untitled");
        t_fourcc types[] = {kDict, kJson, kYaml};
        saveas_promptset("Export as file...");
        if (saveasdialog_extended(buffer, &path, &type, types, 3) != 0) return KERNEL_ERR_GENERIC;
    }
    dictCompleteSuffix(buffer, sizeof buffer, &type);
    t_max_err err = type == kYaml ? yamlWrite(x, x->dictionary, buffer, path)
                                  : dictionary_write(x->dictionary, buffer, path);
    x->lastFile = nullptr;
    if (err) return err;
    char full[512];
    if (path_toabsolutesystempath(path, buffer, full) == 0) x->lastFile = gensym(full);
    return KERNEL_ERR_NONE;
}

t_max_err dictWriteAgain(t_dict_object *x) { return dictWrite(x, x->lastFile); }

} // namespace tessel::object
