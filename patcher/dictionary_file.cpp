// Reading and writing dictionaries as JSON files, the file road of every
// patcher: the whole file's text through one JSON reader, and one JSON
// writer's text into a new file.
#include "tessel/patcher/dictionary_file.h"

#include <cstring>

#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace {
constexpr t_fourcc kJsonType = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';
}

t_max_err dictionary_read(const char *filename, t_pathid path, t_dictionary **d) {
    if (!filename || !d) return KERNEL_ERR_GENERIC;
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
        // A whole JSON text, but an array: no dictionary to give.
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

t_max_err dictionary_write(t_dictionary *d, const char *filename, t_pathid path) {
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
        // Replaced in one step: a failed write leaves the old file whole.
        err = sysfile_writetextfile(f, text, 0);
        t_max_err closed = sysfile_close(f);
        if (err == KERNEL_ERR_NONE) err = closed;
    }
    object_free(w);
    if (err != KERNEL_ERR_NONE) post("error %d writing %s", int(err), filename);
    return err;
}
