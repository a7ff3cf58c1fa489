// Loading the patcher of a device file: its patcher chunk is either JSON
// text or a whole container, which is opened in memory so that the
// patcher's boxes find its plug-ins and media there. While a device file
// loads, its load dictionary records the device type, the container and
// the first patcher made.
//
// The frozen device's container is held by the patcher as its collective; the
// load record ("atsdtype", "collective", "frozen", "patcher") is filled by
// the loaders.
#include <cstdio>
#include <cstring>
#include <string>

#include "files/container_record.h"
#include "files/device_file_internal.h"
#include "files/fourcc.h"
#include "files/patcher_model.h"
#include "tessel/files/container.h"
#include "tessel/files/container_load.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/nametable.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

t_dictionary *deviceLoadInfo() {
    t_dictionary *d = eventcontext_getpatcherload();
    // The patcher made next is the one the load records.
    if (d) dictionary_chuckentry(d, gensym("patcher"));
    return d;
}

namespace {

// A whole entry read into a text; empty when it cannot be read.
bool readMainEntry(t_xpcoll *coll, std::string &text) {
    t_xpcentry *main = xpcoll_findentry(coll, nullptr);
    t_sysfile *f = nullptr;
    if (!main || xpcoll_openentry(coll, main, &f) != 0 || !f) return false;
    uint64_t size = 0;
    bool ok = sysfile_geteof(f, &size) == 0;
    if (ok) {
        text.assign(size_t(size), '\0');
        uint64_t got = size;
        ok = sysfile_read(f, &got, text.data()) == 0 && got == size;
    }
    sysfile_close(f);
    return ok;
}

// Whether the global object refuses a patcher made by that version.
bool versionRefused(const char *text, size_t length) {
    t_jsonreader *reader = jsonreader_new();
    if (!reader) return false;
    t_atom result{};
    bool refused = false;
    if (jsonreader_parse(reader, text, t_atom_long(length), &result) == 0 && result.a_type == ATOMTYPE_OBJ &&
        result.a_w.w_obj) {
        auto *top = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
        t_object *patcher = nullptr, *version = nullptr;
        auto *tessel = static_cast<t_object *>(gensym("tessel")->s_thing);
        if (atomisdictionary(&result) && dictionary_getdictionary(top, gensym("patcher"), &patcher) == 0 &&
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), gensym("appversion"), &version) == 0 &&
            tessel) {
            auto *v = reinterpret_cast<t_dictionary *>(version);
            t_atom_long major = 0, minor = 0, revision = 0;
            dictionary_getlong(v, gensym("major"), &major);
            dictionary_getlong(v, gensym("minor"), &minor);
            dictionary_getlong(v, gensym("revision"), &revision);
            refused = object_method(tessel, gensym("checkpatcherversion"), reinterpret_cast<void *>(major),
                                    reinterpret_cast<void *>(minor), reinterpret_cast<void *>(revision)) != nullptr;
        }
        object_free(result.a_w.w_obj);
    }
    object_free(reader);
    return refused;
}

} // namespace

} // namespace tessel::files

using namespace tessel::files;

t_object *lowload_jpatcher_fromatsd_data(t_symbol *name, const char *data, t_atom_long length, t_hashtab *options) {
    if (length < 0 || (length > 0 && !data)) return nullptr;
    const char *shown = name ? name->s_name : "";
    t_xpcoll *coll = nullptr;
    std::string mainText;
    bool haveMain = false;
    t_fourcc sniffed = 0;
    const t_fourcc containerType = fourcc("ts@c");
    if (data && fileformat_sniffdata(data, uint64_t(length < 256 ? length : 256), &sniffed, &containerType, 1) &&
        sniffed == containerType) {
        t_handle h = sysmem_newhandle(length);
        t_sysfile *memory = nullptr;
        if (!h || sysfile_openhandle(h, SYSFILE_FREEHANDLE, &memory) != 0) {
            sysmem_freehandle(h);
            error("%s: error opening file", shown);
            return nullptr;
        }
        std::memcpy(*h, data, size_t(length));
        coll = xpcoll_opensysfile(shown, containerType, memory, 0, 0, nullptr);
        if (!coll) {
            sysfile_close(memory);
            return nullptr;
        }
        // This load holds the container until the patcher that takes it as
        // its collective holds it too; without a patcher it goes at the end.
        xpcoll_reference(coll);
        haveMain = readMainEntry(coll, mainText);
    }
    const char *text = haveMain ? mainText.data() : data;
    size_t textLength = haveMain ? mainText.size() : size_t(length);
    if (text && versionRefused(text, textLength)) {
        if (coll) xpcoll_dereference(coll);
        return nullptr;
    }
    bool ownOptions = !options;
    if (ownOptions) options = hashtab_new(0);
    if (coll && options) {
        hashtab_storeflags(options, gensym("vol"), reinterpret_cast<t_object *>(intptr_t(xpcoll_getvol(coll))),
                           COLLFLAG_DATA);
        hashtab_storeflags(options, gensym("collective"), reinterpret_cast<t_object *>(coll), COLLFLAG_REF);
        if (t_dictionary *info = deviceLoadInfo()) {
            dictionary_appendobject_flags(info, gensym("collective"), reinterpret_cast<t_object *>(coll), COLLFLAG_REF);
            dictionary_appendlong(info, gensym("frozen"), 1);
        }
    }
    t_object *patcher = lowload_jpatcher_frombuffer_withobexprototype(text, t_atom_long(textLength), options);
    // Made from bytes, the patcher has no file name: its window shows the
    // name it was loaded under.
    if (auto setTitle = patcherModel().setTitle; patcher && name && *name->s_name && setTitle) setTitle(patcher, name);
    if (ownOptions && options) object_free(options);
    if (coll) xpcoll_dereference(coll);
    return patcher;
}

namespace tessel::files {

t_object *loadDeviceFile(const char *name, t_pathid path) {
    t_dictionary *info = dictionary_new();
    if (!info) return nullptr;
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_ATSD, 0, reinterpret_cast<t_object *>(info));
    t_handle h = nullptr;
    t_object *patcher = nullptr;
    if (loader_loadatsd_tohandle(name, int16_t(path), &h) == 0 && h) {
        dictionary_appendsym(info, gensym("name"), gensym(name));
        t_hashtab *options = hashtab_new(0);
        if (options) {
            hashtab_storeflags(options, gensym("###pluginvol###"), reinterpret_cast<t_object *>(intptr_t(path)),
                               COLLFLAG_DATA);
            hashtab_storeflags(options, gensym("###pluginfilename###"), reinterpret_cast<t_object *>(gensym(name)),
                               COLLFLAG_DATA);
            hashtab_storeflags(options, gensym("##attributedefiner##"), nullptr, COLLFLAG_DATA);
        }
        patcher = lowload_jpatcher_fromatsd_data(gensym(name), *h, sysmem_handlesize(h), options);
        if (options) object_free(options);
        sysmem_freehandle(h);
    }
    eventcontext_end();
    object_free(info);
    return patcher;
}

void *openatsdMessage(void *, t_symbol *, t_atom_long argc, t_atom *argv) {
    char name[MAX_PATH_CHARS] = "";
    t_pathid path = 0;
    const t_fourcc deviceType = fourcc("atsd");
    if (argc > 0 && argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym->s_name[0]) {
        std::snprintf(name, sizeof name, "%s", argv[0].a_w.w_sym->s_name);
        t_fourcc found = 0;
        if (locatefile_extended(name, &path, &found, &deviceType, 1) != 0) return nullptr;
    } else {
        t_fourcc chosen = 0;
        if (open_dialog(name, &path, &chosen, &deviceType, 1) != 0) return nullptr;
    }
    t_handle h = nullptr;
    if (loader_loadatsd_tohandle(name, int16_t(path), &h) != 0 || !h) return nullptr;
    t_object *patcher = lowload_jpatcher_fromatsd_data(gensym("testdevice"), *h, sysmem_handlesize(h), nullptr);
    if (patcher) object_method(patcher, gensym("vis"));
    sysmem_freehandle(h);
    return nullptr;
}

} // namespace tessel::files

