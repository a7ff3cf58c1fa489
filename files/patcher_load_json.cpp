// The JSON road of patcher loading: a file read whole, parsed by the JSON
// reader, and its "patcher" dictionary given to a new "jpatcher". During the
// outermost file load a cache keeps every parsed dictionary by file name and
// folder, so that an abstraction used many times is read and parsed once.
#include <cstdio>
#include <cstring>
#include <string>

#include "files/application_services.h"
#include "files/patcher_load_state.h"
#include "kernel/memory.h"
#include "tessel/files/loading.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

using namespace tessel::files;

namespace {

t_symbol *cacheKey(const char *name, t_pathid path) {
    std::string key = std::string(name) + "+" + std::to_string(int(path));
    return gensym(key.c_str());
}

t_symbol *namespaceOrBox(t_symbol *ns) { return ns && *ns->s_name ? ns : gensym("box"); }

// The file whole, with a terminating zero byte; false (and the error
// posted) when it cannot be opened.
bool readWhole(const char *name, t_pathid path, t_handle *text, uint64_t *length) {
    t_sysfile *f = nullptr;
    int16_t err = path_opensysfile(name, path, &f, PATH_READ_PERM);
    if (err != 0 || !f) {
        error(translatedFormat("can't load patcher: error %d opening %s"), int(err ? err : -1), name);
        return false;
    }
    t_handle h = nullptr;
    t_max_err r = sysfile_readtohandle(f, &h);
    sysfile_close(f);
    if (r != 0 || !h) {
        error(translatedFormat("can't load patcher: error %d opening %s"), int(r ? r : -1), name);
        if (h) sysmem_freehandle(h);
        return false;
    }
    uint64_t size = uint64_t(sysmem_handlesize(h));
    // A text editor may have put a byte-order mark before the text, which
    // the JSON reader would take for a syntax error: it is no part of it.
    if (size >= 3 && std::memcmp(*h, "\xEF\xBB\xBF", 3) == 0) {
        std::memmove(*h, *h + 3, size - 3);
        size -= 3;
        sysmem_resizehandle(h, size);
    }
    if (size == 0 || (*h)[size - 1] != 0) {
        if (sysmem_resizehandle(h, size + 1) != 0) {
            sysmem_freehandle(h);
            error(translatedFormat("can't load patcher: error %d opening %s"), -1, name);
            return false;
        }
        (*h)[size] = 0;
    } else {
        --size;
    }
    *text = h;
    *length = size;
    return true;
}

} // namespace

t_object *jpatcher_load_namespace(const char *name, t_pathid path, int16_t argc, t_atom *argv, t_symbol *ns) {
    if (!name || !isPatcherFile(name, path)) return nullptr;
    PatcherLoadState &s = patcherLoadState();
    ++s.patcherFileDepth;
    if (s.dictionaryCache) {
        t_object *cached = nullptr;
        if (hashtab_lookup(s.dictionaryCache, cacheKey(name, path), &cached) == KERNEL_ERR_NONE && cached) {
            t_object *made = jpatcher_load_fromdictionary_namespace(name, path, reinterpret_cast<t_dictionary *>(cached),
                                                                    argc, argv, ns);
            --s.patcherFileDepth;
            return made;
        }
    }
    bool ownsCache = !s.dictionaryCache;
    if (ownsCache) s.dictionaryCache = hashtab_new(0);
    t_object *made = nullptr;
    t_handle text = nullptr;
    uint64_t length = 0;
    if (readWhole(name, path, &text, &length)) {
        if (length < 0x80000000ull)
            made = jpatcher_load_frombuffer_namespace(name, path, *text, t_atom_long(length), argc, argv, ns);
        else
            error("jpatcher_load_namespace: patcher [%s] is too big!", name);
        sysmem_freehandle(text);
    }
    if (ownsCache) {
        object_free(s.dictionaryCache); // frees the dictionaries it holds
        s.dictionaryCache = nullptr;
    }
    --s.patcherFileDepth;
    return made;
}

t_object *jpatcher_load(const char *name, t_pathid path, int16_t argc, t_atom *argv) {
    return jpatcher_load_namespace(name, path, argc, argv, gensym("box"));
}

t_object *jpatcher_load_frombuffer_namespace(const char *name, t_pathid path, const char *text, t_atom_long length,
                                             int16_t argc, t_atom *argv, t_symbol *ns) {
    if (!text || length <= 0) return nullptr;
    t_jsonreader *reader = jsonreader_new();
    if (!reader) {
        error("%s: can't load, out of memory", name && *name ? name : "patcher");
        return nullptr;
    }
    t_atom result;
    atom_setobj(&result, nullptr);
    t_object *made = nullptr;
    if (jsonreader_parse(reader, text, length, &result) != KERNEL_ERR_NONE) {
        char why[JSONREADER_ERRORSTRING_SIZE] = {};
        jsonreader_errorstring(reader, text, why);
        error(translatedFormat("error parsing patcher file %s"), name ? name : "");
        if (*why) error("%s", why);
        object_free(reader);
        return nullptr;
    }
    object_free(reader);
    if (!atomisdictionary(&result)) {
        // An array or a plain value is no patcher; it is not kept.
        if (atom_gettype(&result) == ATOMTYPE_OBJ && result.a_w.w_obj) object_free(result.a_w.w_obj);
        error("patcher file %s missing patcher!", name ? name : "");
        return nullptr;
    }
    auto *d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
    made = jpatcher_load_fromdictionary_namespace(name, path, d, argc, argv, ns);
    PatcherLoadState &s = patcherLoadState();
    // A dictionary the cache cannot take is freed here, or no one would.
    if (!s.dictionaryCache || !name || !*name ||
        hashtab_store(s.dictionaryCache, cacheKey(name, path), reinterpret_cast<t_object *>(d)) != KERNEL_ERR_NONE)
        object_free(d);
    return made;
}

t_object *jpatcher_load_frombuffer(const char *name, t_pathid path, const char *text, t_atom_long length, int16_t argc,
                                   t_atom *argv) {
    if (!text || length <= 0) return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    return jpatcher_load_frombuffer_namespace(name, path, text, length, argc, argv, gensym("box"));
}

namespace {

t_object *patcherFromDictionary(const char *name, t_pathid path, t_dictionary *d, int16_t argc, t_atom *argv,
                                t_symbol *ns) {
    t_object *inner = nullptr;
    if (dictionary_getdictionary(d, gensym("patcher"), &inner) != KERNEL_ERR_NONE || !inner) {
        error("patcher file %s missing patcher!", name ? name : "");
        return nullptr;
    }
    auto *p = reinterpret_cast<t_dictionary *>(inner);
    t_symbol *sArguments = gensym("arguments");
    dictionary_deleteentry(p, sArguments);
    if (argc > 0 && argv) dictionary_appendatoms(p, sArguments, argc, argv);
    if (name && *name && path != 0) {
        dictionary_deleteentry(p, gensym("filename"));
        dictionary_appendsym(p, gensym("filename"), gensym(name));
        dictionary_deleteentry(p, gensym("vol"));
        dictionary_appendlong(p, gensym("vol"), path);
    }
    dictionary_deleteentry(p, gensym("classnamespace"));
    dictionary_appendsym(p, gensym("classnamespace"), namespaceOrBox(ns));
    t_atom a;
    atom_setobj(&a, p);
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
}

} // namespace

// A patcher made while memory ran out may lack a box, a cord or a setting,
// which its maker cannot tell: it is refused whole. The flag stays set
// after, so the load that holds this one refuses too.
t_object *jpatcher_load_fromdictionary_namespace(const char *name, t_pathid path, t_dictionary *d, int16_t argc,
                                                 t_atom *argv, t_symbol *ns) {
    if (!d) return nullptr;
    tessel::kernel::OutOfMemoryScope memory;
    t_object *made = patcherFromDictionary(name, path, d, argc, argv, ns);
    if (memory.ranOut()) {
        error("%s: can't load, out of memory", name && *name ? name : "patcher");
        if (made) object_free(made);
        made = nullptr;
    }
    return made;
}

t_object *jpatcher_load_fromdictionary(const char *name, t_pathid path, t_dictionary *d, int16_t argc, t_atom *argv) {
    return jpatcher_load_fromdictionary_namespace(name, path, d, argc, argv, gensym("box"));
}
