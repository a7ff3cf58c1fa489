// Reading and writing dictionaries as JSON files, the file road of every
// patcher: the whole file's text through one JSON reader, and one JSON
// writer's text into the file, which is replaced whole. Also the console
// form of a dictionary and the version record of the patcher being read.
#include "patcher/dictionary_file.h"

#include "tessel/patcher/dictionary_file.h"

#include <cstring>

#include "kernel/symbol.h"
#include "runtime/sysfile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

using tessel::kernel::interned;

namespace {

constexpr t_fourcc kJsonType = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';

// The "appversion" record of a patcher dictionary, or the dictionary itself.
t_dictionary *versionRecord(t_dictionary *d) {
    t_object *v = nullptr;
    if (dictionary_getdictionary(d, interned<"appversion">(), &v) == KERNEL_ERR_NONE && v)
        return reinterpret_cast<t_dictionary *>(v);
    return d;
}

} // namespace

t_max_err dictionary_read(const char *filename, t_pathid path, t_dictionary **d) {
    if (!d) return KERNEL_ERR_GENERIC;
    *d = nullptr;
    if (!filename) return KERNEL_ERR_GENERIC;
    t_sysfile *f = nullptr;
    if (int16_t err = path_opensysfile(filename, path, &f, PATH_READ_PERM)) return err;
    t_handle text = sysmem_newhandle(0);
    if (!text) {
        sysfile_close(f);
        return KERNEL_ERR_OUT_OF_MEM;
    }
    t_max_err err = sysfile_readtextfile(f, text, 0, SYSFILE_TEXT_NULLTERMINATE);
    sysfile_close(f);
    if (err != KERNEL_ERR_NONE) {
        sysmem_freehandle(text);
        return err;
    }
    t_jsonreader *r = jsonreader_new();
    if (!r) {
        sysmem_freehandle(text);
        return KERNEL_ERR_GENERIC;
    }
    t_atom result{};
    result.a_type = ATOMTYPE_NOTHING;
    err = jsonreader_parse(r, *text, t_atom_long(std::strlen(*text)), &result);
    if (err == KERNEL_ERR_NONE && (result.a_type != ATOMTYPE_OBJ || !atomisdictionary(&result))) {
        // A whole JSON text, but no object at its top: there is no
        // dictionary to give, and the caller is told so.
        if (result.a_type == ATOMTYPE_OBJ && result.a_w.w_obj) object_free(result.a_w.w_obj);
        err = KERNEL_ERR_GENERIC;
        cpost("dictionary_read error in %s:\nthe file holds no JSON object\n", filename);
    } else if (err != KERNEL_ERR_NONE) {
        char message[JSONREADER_ERRORSTRING_SIZE];
        jsonreader_errorstring(r, *text, message);
        cpost("dictionary_read error in %s:\n%s\n", filename, message);
    } else {
        *d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
    }
    object_free(r);
    sysmem_freehandle(text);
    return err;
}

namespace {

t_max_err writeDictionary(t_dictionary *d, const char *filename, t_pathid path, bool unlessHeld) {
    if (!d || !filename) return KERNEL_ERR_GENERIC;
    t_jsonwriter *w = jsonwriter_new();
    if (!w) return KERNEL_ERR_GENERIC;
    t_max_err err = jsonwriter_writedictionary(w, d);
    t_handle text = nullptr;
    if (err == KERNEL_ERR_NONE) err = jsonwriter_getoutput(w, &text);
    if (err != KERNEL_ERR_NONE || !text) {
        object_free(w);
        post("error %d writing %s", int(KERNEL_ERR_GENERIC), filename);
        return KERNEL_ERR_GENERIC;
    }
    t_sysfile *f = nullptr;
    err = path_createsysfile(filename, path, kJsonType, &f);
    if (err == KERNEL_ERR_NONE) {
        // The writer stages the new text and replaces the file with it only
        // once it is whole: a failed write leaves the old file.
        err = unlessHeld ? tessel::runtime::sysfileWriteTextUnlessHeld(f, text, SYSFILE_TEXT_CRLF)
                         : sysfile_writetextfile(f, text, SYSFILE_TEXT_CRLF);
        t_max_err closed = sysfile_close(f);
        if (err == KERNEL_ERR_NONE) err = closed;
    }
    object_free(w);
    if (err != KERNEL_ERR_NONE) post("error %d writing %s", int(err), filename);
    return err;
}

} // namespace

t_max_err dictionary_write(t_dictionary *d, const char *filename, t_pathid path) {
    return writeDictionary(d, filename, path, false);
}

namespace tessel::patcher {

t_max_err writeDictionaryUnlessHeld(t_dictionary *d, const char *filename, t_pathid path) {
    return writeDictionary(d, filename, path, true);
}

} // namespace tessel::patcher

void postdictionary(t_dictionary *d) {
    if (!d) return;
    t_jsonwriter *w = jsonwriter_new();
    if (!w) return;
    t_handle text = nullptr;
    if (jsonwriter_writedictionary(w, d) == KERNEL_ERR_NONE && jsonwriter_getoutput(w, &text) == KERNEL_ERR_NONE &&
        text && *text && **text)
        post("%s", *text);
    object_free(w);
}

t_atom_long jpatcher_dictionary_version(void) {
    auto *d = static_cast<t_dictionary *>(gensym("#PD")->s_thing);
    if (!d) return 7;
    t_atom_long major = 7;
    if (dictionary_getlong(versionRecord(d), gensym("major"), &major) != KERNEL_ERR_NONE) return 7;
    return major;
}

t_atom_long jpatcher_dictionary_modernui(t_dictionary *d) {
    if (!d) d = static_cast<t_dictionary *>(interned<"#PD">()->s_thing);
    if (!d) return 1;
    t_atom_long modern = 0;
    if (dictionary_getlong(versionRecord(d), interned<"modernui">(), &modern) != KERNEL_ERR_NONE) return 0;
    return modern;
}

void jpatcher_registerjsonformat(void) {
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!app) return;
    t_atom av[2];
    atom_setsym(av, gensym(".json"));
    atom_setsym(av + 1, gensym("JSON"));
    object_method_typed(app, gensym("fileformat"), 2, av, nullptr);
}
