// Reading a patcher from its dictionary: first its attributes, in their
// fixed order, then its contents (version record, boxes, cords). Reading
// never stops at a bad entry: what cannot be used is skipped, quietly, and
// every reader returns 0.
#include <cstring>
#include <optional>
#include <vector>

#include "box/box_internal.h"
#include "files/patcher_load_state.h"
#include "files/path_table.h"
#include "object/dictionary_items.h"
#include "object/event_context.h"
#include "object/liveness.h"
#include "object/prototype.h"
#include "patcher/box_id_index.h"
#include "patcher/creation_context.h"
#include "kernel/fourcc.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "patcher/patcher_reader.h"

#include "patcher/style.h"
#include "tessel/patcher/lookups.h"
#include "patcher/ui_symbols.h"
#include "patcher/upper_services.h"
#include "tessel/app/preferences.h"
#include "tessel/files/loading.h"
#include "tessel/files/nametable.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/dependencies.h"
#include "tessel/patcher/jpatcher.h"

using tessel::object::isLiveObject;

namespace tessel::patcher {

t_dictionary *innerPatcherDictionary(t_dictionary *d) {
    if (!d) return nullptr;
    t_object *inner = nullptr;
    if (dictionary_getdictionary(d, gensym("patcher"), &inner) == KERNEL_ERR_NONE && inner)
        return reinterpret_cast<t_dictionary *>(inner);
    return d;
}

t_dictionary *olderAppVersion() { return jpatcher_currentappversion(); }

namespace {

// A key read as the attribute of that name (or of the given name): the
// entry's atoms when present, else the class prototype's value.
void readAttr(t_jpatcher *x, t_dictionary *d, const char *key, const char *attr = nullptr) {
    dictionary_getattribute(d, gensym(key), gensym(attr ? attr : key), &x->ob);
}

void readAttrIfPresent(t_jpatcher *x, t_dictionary *d, const char *key, const char *attr) {
    if (dictionary_hasentry(d, gensym(key))) readAttr(x, d, key, attr);
}

void readSymbolList(t_dictionary *d, const char *key, t_linklist **list) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms_ext(d, gensym(key), 1, &ac, &av) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (av[i].a_type != ATOMTYPE_SYM) continue;
        if (!*list) {
            *list = linklist_new();
            linklist_flags(*list, COLLFLAG_DATA);
        }
        linklist_append(*list, av[i].a_w.w_sym);
    }
}

// The stored parameter state goes back to the patcher's hub, which holds
// the parameters of the patcher and of the subpatchers under it. The
// patcher's "arguments" fill the "#N" placeholders of a copy: the stored
// dictionary keeps them for the next write.
void readParameters(t_jpatcher *x, t_dictionary *d) {
    t_object *stored = nullptr;
    if (dictionary_getdictionary(d, gensym("parameters"), &stored) != KERNEL_ERR_NONE || !stored) return;
    if (jpatcher_get_hubholder(&x->ob) != &x->ob) return;
    auto *copy = reinterpret_cast<t_dictionary *>(object_clone(stored));
    if (!copy) return;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (object_attr_getvalueof(x, gensym("arguments"), &argc, &argv) == KERNEL_ERR_NONE && argc > 0 && argv) {
        t_atom_long n = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys(copy, &n, &keys) == KERNEL_ERR_NONE) {
            for (t_atom_long i = 0; i < n; ++i) dictionary_getatoms_substargs(copy, keys[i], argc, argv, nullptr, nullptr);
            dictionary_freekeys(copy, n, keys);
        }
    }
    sysmem_freeptr(argv);
    auto hubGet = upperServices().parameterHub;
    if (t_object *hub = hubGet ? hubGet(&x->ob, 1) : nullptr)
        object_method(hub, gensym("restorefromdictionary"), copy);
    object_free(copy);
}

// A cord's ends as the reader finds them: their boxes, by position in the
// cord's four atoms, where the patcher's box id index held their ids' texts.
struct CordEndsFound {
    t_jpatcher *patcher;
    t_object *boxes[4];
};

// The symbol of a cord end's string, found with its box in the box id index
// from the text, where gensym would walk the symbol table to the symbol every
// box id already has. A text gensym would rewrite (three dashes first) and
// one no box holds take gensym's way, as before.
t_symbol *cordEndSymbol(void *context, const char *text, int32_t position) {
    auto *found = static_cast<CordEndsFound *>(context);
    if (!(text[0] == '-' && text[1] == '-' && text[2] == '-')) {
        t_symbol *id = nullptr;
        if (t_object *box = boxIdIndexFindText(found->patcher->idcache, text, &id)) {
            found->boxes[position] = box;
            return id;
        }
    }
    return gensym(text);
}

t_atom_long longOf(t_dictionary *d, const char *key, t_atom_long def) {
    t_atom_long v = def;
    if (dictionary_getlong(d, gensym(key), &v) != KERNEL_ERR_NONE) return def;
    return v;
}

// A patcher saved with every value it holds ("imprint") is read back to the
// defaults when the user asks to import patches so: every box, as one step
// of its editing controller.
void applyDefaultsIfAsked(t_jpatcher *x, t_dictionary *d) {
    auto setDefaults = upperServices().setDefaults;
    if (!setDefaults || !x->controller || !longOf(d, "imprint", 0) || !preferences_getlong("imprint_setdefaults"))
        return;
    std::vector<t_atom> boxes;
    for (t_object *b = jpatcher_get_firstobject(&x->ob); b; b = jbox_get_nextobject(b)) {
        t_atom a;
        atom_setobj(&a, b);
        boxes.push_back(a);
    }
    if (!boxes.empty()) setDefaults(x->controller, t_atom_long(boxes.size()), boxes.data());
}

} // namespace

} // namespace tessel::patcher

using namespace tessel::patcher;

t_dictionary *jpatcher_currentappversion(void) {
    t_dictionary *v = dictionary_new();
    if (!v) return nullptr;
    dictionary_appendlong(v, gensym("major"), 5);
    dictionary_appendlong(v, gensym("minor"), 0);
    dictionary_appendlong(v, gensym("revision"), 0);
    dictionary_appendsym(v, gensym("architecture"), gensym("x86"));
    return v;
}

t_max_err jpatcher_readattributes(t_object *po, t_dictionary *dict) {
    t_jpatcher *x = asPatcher(po);
    t_dictionary *d = innerPatcherDictionary(dict);
    if (!x || !d) return KERNEL_ERR_NONE;
    jpatcher_setdefaults(po);
    t_symbol *sBoxKey = gensym("###box###");
    t_object *creatingBox = nullptr;
    bool storedBox = dictionary_getobject(d, sBoxKey, &creatingBox) == KERNEL_ERR_NONE && creatingBox;
    if (storedBox) object_obex_storeflags(x, sBoxKey, creatingBox, COLLFLAG_REF);
    // The top patcher of a device being loaded shows the device's toolbar.
    if (eventcontext_setloadingpatcher(po)) object_attr_setsym(po, gensym("toolbarid"), gensym("projectpatcher"));

    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("arguments"), &ac, &av) == KERNEL_ERR_NONE) {
        object_addattr_atoms(x, "arguments", gensym("atom"), 0, ac, av);
        t_atom one;
        atom_setlong(&one, 1);
        object_attr_addattr_atoms(x, "arguments", "invisible", gensym("long"), 0, 1, &one);
    }
    x->fileversion = int32_t(longOf(d, "fileversion", 0));
    t_symbol *ns = nullptr;
    dictionary_getsym(d, gensym("classnamespace"), &ns);
    x->classnamespace = ns && *ns->s_name ? ns : gensym("box");
    for (const char *k : {"rect", "defrect", "openrect"}) readAttr(x, d, k);
    readAttrIfPresent(x, d, "bgcolor", "locked_bgcolor");
    readAttrIfPresent(x, d, "editing_bgcolor", "editing_bgcolor");
    readAttr(x, d, "default_fontname", "fontname");
    readAttr(x, d, "default_fontface", "fontface");
    double size = 0;
    if (x->fileversion > 0) readAttr(x, d, "default_fontsize", "fontsize");
    else if (dictionary_getfloat(d, gensym("default_fontsize"), &size) == KERNEL_ERR_NONE)
        x->fontsize = size * 1.333333333333 / legacyFontHeightRatio(x->fontname, size);
    for (const char *k : {"subpatcher_template", "bglocked", "boxanimatetime", "openinpresentation",
                          "globalpatchername", "toolbarid", "tallnewobj"})
        readAttr(x, d, k);
    x->gridonopen = longOf(d, "gridonopen", 0) == 2 ? 1 : 0;
    x->gridsnaponopen = longOf(d, "gridsnaponopen", 0) == 2 ? 1 : 0;
    for (const char *k : {"objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                          "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned", "toolbars_unpinned_last_save",
                          "enablehscroll", "enablevscroll", "defaultfocusbox"})
        readAttr(x, d, k);
    for (const char *k : {"devicewidth", "showrootpatcherontab", "showontab", "workspacedisabled", "description",
                          "digest", "tags", "saveundostack", "isolateaudio", "style"})
        readAttr(x, d, k);
    // A patcher's own: boxes and cords added later (a paste) bring none.
    jpatcher_readdependencies(&x->ob, d);
    if (dictionary_getatoms(d, gensym("gridsize"), &ac, &av) == KERNEL_ERR_NONE && ac == 2 && av) {
        x->gridsize[0] = atom_getfloat(av);
        x->gridsize[1] = atom_getfloat(av + 1);
    }
    t_symbol *name = nullptr;
    if (dictionary_getsym(d, gensym("name"), &name) == KERNEL_ERR_NONE && name) x->name = name;
    readAttr(x, d, "title");
    readAttr(x, d, "noedit");

    // The non-zero parts of the fixed window location take effect.
    if (x->openrect[0] != 0 && x->openrect[1] != 0) {
        x->defrect[0] = x->openrect[0];
        x->defrect[1] = x->openrect[1];
    }
    if (x->openrect[2] != 0 && x->openrect[3] != 0) {
        x->defrect[2] = x->openrect[2];
        x->defrect[3] = x->openrect[3];
    }
    if (t_object *view = jpatcher_get_firstview(po)) {
        t_rect r{x->defrect[0], x->defrect[1], x->defrect[2], x->defrect[3]};
        patcherview_set_rect(view, &r);
    }

    t_symbol *file = nullptr;
    t_atom_long vol = 0;
    bool haveFile = dictionary_getsym(d, gensym("filename"), &file) == KERNEL_ERR_NONE && file;
    if (!haveFile) haveFile = object_obex_lookupsym(x, gensym("filename"), &file) == KERNEL_ERR_NONE && file;
    bool haveVol = dictionary_getlong(d, gensym("vol"), &vol) == KERNEL_ERR_NONE;
    if (!haveVol) haveVol = object_obex_lookuplong(x, gensym("vol"), &vol) == KERNEL_ERR_NONE;
    if (haveFile && haveVol) patcherSetFilename(x, file, t_pathid(vol), 0);
    else x->vol = int32_t(vol);

    t_object *snippet = nullptr;
    if (dictionary_getdictionary(d, gensym("snippetinfo"), &snippet) == KERNEL_ERR_NONE && snippet) {
        if (x->snippetdata) object_free(x->snippetdata);
        x->snippetdata = reinterpret_cast<t_dictionary *>(object_clone(snippet));
    } else if (file && *file->s_name && x->vol != 0 && !x->snippetdata) {
        // A snippet file that says nothing of itself is still a snippet,
        // named after the patcher.
        t_fourcc type = 0;
        if (fileformat_gettype(file->s_name, t_pathid(x->vol), &type, nullptr, 0, 1) &&
            type == tessel::kernel::fourcc("tSnp"))
            if ((x->snippetdata = dictionary_new()))
                if (t_symbol *name = snippetNameOf(x); name && *name->s_name)
                    dictionary_appendsym(x->snippetdata, gensym("name"), name);
    }
    if (auto read = tessel::patcher::upperServices().readFormatAttributes) read(po, d);
    readSymbolList(d, "toolbaradditions", &x->toolbaradditions);
    readSymbolList(d, "toolbarexclusions", &x->toolbarexclusions);

    t_max_err result = jpatcher_fromdictionary(po, d);
    if (storedBox) object_obex_chuck(x, sBoxKey);
    x->fileversion = 1;
    return result;
}

t_max_err jpatcher_fromdictionary(t_object *po, t_dictionary *dict) {
    t_jpatcher *x = asPatcher(po);
    if (!x || !dict) return KERNEL_ERR_NONE;
    t_symbol *sPD = gensym("#PD");
    void *previousPD = sPD->s_thing;
    bool loadingContext = x->vol > 0 && eventcontext_begin(tessel::object::kContainerPatcherReadContext, EVENTCONTEXT_VARIANT_NONE, 0, po);
    bool madeIdmap = !x->idmap;
    if (madeIdmap) x->idmap = dictionary_new();
    t_dictionary *d = innerPatcherDictionary(dict);
    sPD->s_thing = d;
    // Set once for all the boxes, so each box's own context finds it set.
    DefaultFolderScope folder(creationFolder(x));

    // A dictionary without a version record reads as the older form while
    // its boxes are made; the record is the read's own and goes with it,
    // so the caller's dictionary comes back as it was given.
    t_object *version = nullptr;
    bool addedVersion = false;
    if (dictionary_getobject(d, gensym("appversion"), &version) != KERNEL_ERR_NONE || !version)
        if (t_dictionary *older = jpatcher_currentappversion()) {
            addedVersion = dictionary_appenddictionary(d, gensym("appversion"), reinterpret_cast<t_object *>(older)) ==
                           KERNEL_ERR_NONE;
            // A record the dictionary could not take is no one's.
            if (!addedVersion) object_free(older);
        }

    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Local styles come before the boxes that name them; a style that had
    // to take another name takes its boxes along.
    long renamed = 0;
    if (dictionary_entryisatomarray(d, gensym("styles")) && dictionary_getatoms(d, gensym("styles"), &ac, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < ac; ++i)
            if (atomisdictionary(av + i))
                tessel::patcher::style_addtotable(po, reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj), &renamed);
    readParameters(x, d);
    // The boxes and cords are read item by item: an item the read left a
    // record is made a dictionary only inside, its "box" or "patchline" as
    // the reader reaches it, and the wrapper stays a record; an item without
    // that dictionary is taken whole, as the box creation or the cord rule
    // takes it.
    if (tessel::object::dictionaryArrayItems(d, gensym("boxes"), &ac, &av)) {
        t_symbol *sNewobject = gensym("newobject"), *sBox = gensym("box");
        tessel::patcher::idIndexReserve(x, ac);
        // While a file is read its box dictionaries are the file's own: an
        // object box's class defaults, when it would only hear them again,
        // are put off.
        const bool fromFile = tessel::files::patcherLoadState().patcherFileDepth > 0;
        const bool quietDefaults = fromFile && tessel::box::objectBoxDefaultsAreStartingValues();
        // The older form's class defaults and legacy values, read once per
        // class for the file's boxes.
        std::optional<tessel::object::ClassDefaultsDecidedOnce> decidedOnce;
        if (fromFile) decidedOnce.emplace();
        for (t_atom_long i = 0; i < ac; ++i) {
            // A load that ran out of memory is refused whole: the boxes and
            // cords still to come would be made only to be freed.
            if (tessel::files::loadRanOutOfMemory()) break;
            // The items' records were written by the reader long before the
            // box before them was made: each is asked for two boxes ahead,
            // and its box record one box ahead, once the item's has come in.
            if (i + 2 < ac) tessel::object::recordItemPrefetch(d, av + i + 2, sBox, 0);
            if (i + 1 < ac) tessel::object::recordItemPrefetch(d, av + i + 1, sBox, 1);
            t_atom rv{};
            if (t_dictionary *b = tessel::object::recordItemDictionary(d, av + i, sBox)) {
                tessel::patcher::newObjectFromBoxDictionary(x, b, &rv, quietDefaults);
            } else {
                t_dictionary *item = tessel::object::itemAsDictionary(d, av + i);
                if (!item) continue;
                t_atom element;
                atom_setobj(&element, item);
                jpatcher_newobject_fromdictionary(po, sNewobject, 1, &element, &rv);
            }
            if (renamed && rv.a_type == ATOMTYPE_OBJ && rv.a_w.w_obj)
                tessel::patcher::jpatcher_style_repointbox(po, rv.a_w.w_obj);
        }
    }
    if (renamed) tessel::patcher::style_forgetrenames(po);
    if (tessel::object::dictionaryArrayItems(d, gensym("lines"), &ac, &av)) {
        t_symbol *sPatchline = gensym("patchline"), *sNobox = gensym("nobox"), *sJpatchline = gensym("jpatchline");
        // A cord that is only its two ends, each an id and a number (nearly
        // every cord), is made of its four atoms, the form the cord takes
        // for the same ends: its dictionary would be made only to be read
        // for them and freed with the document.
        t_symbol *const endKeys[2] = {gensym("source"), gensym("destination")};
        const int32_t endCounts[2] = {2, 2};
        for (t_atom_long i = 0; i < ac; ++i) {
            if (tessel::files::loadRanOutOfMemory()) break;
            t_atom ends[5];
            atom_setobj(ends, po);
            // While boxes read under other ids map the old ones, the cord
            // looks its ends up through the map itself.
            const bool plainIds = !x->idmap || dictionary_getentrycount(x->idmap) == 0;
            CordEndsFound found{x, {}};
            if (tessel::object::recordItemArrays(d, av + i, sPatchline, endKeys, endCounts, 2, ends + 1,
                                                 plainIds ? cordEndSymbol : nullptr, &found)) {
                // An end whose box was found is handed over as that box,
                // which the cord would look its id up for.
                for (int end : {0, 2})
                    if (found.boxes[end] && ends[1 + end].a_type == ATOMTYPE_SYM) atom_setobj(ends + 1 + end, found.boxes[end]);
                object_new_typed(sNobox, sJpatchline, 5, ends);
                continue;
            }
            t_object *line = reinterpret_cast<t_object *>(tessel::object::recordItemDictionary(d, av + i, sPatchline));
            if (!line) {
                t_dictionary *item = tessel::object::itemAsDictionary(d, av + i);
                if (!item || dictionary_getdictionary(item, sPatchline, &line) != KERNEL_ERR_NONE || !line) continue;
            }
            t_atom a[2];
            atom_setobj(a, po);
            atom_setobj(a + 1, line);
            object_new_typed(sNobox, sJpatchline, 2, a);
        }
    }
    if (madeIdmap && x->idmap) {
        object_free(x->idmap);
        x->idmap = nullptr;
    }
    applyDefaultsIfAsked(x, d);
    if (addedVersion) dictionary_deleteentry(d, gensym("appversion"));
    sPD->s_thing = previousPD;
    if (loadingContext) eventcontext_end();
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_frombinbuf(t_object *po, t_binbuf *b, t_atom_long bindowner) {
    t_jpatcher *x = asPatcher(po);
    if (!x || !b) return KERNEL_ERR_NONE;
    DefaultFolderScope folder(x->vol < 0 ? t_pathid(x->vol) : t_pathid(0));
    t_atom args[10];
    crosshatch(args);
    gensym("patcher")->s_thing = x;
    auto *font = static_cast<LegacyFont *>(x->legacyfont);
    if (font) font->number = -1;
    x->linecount = 0;
    t_symbol *sP = gensym("#P"), *sPO = gensym("#PO");
    sP->s_thing = x;
    if (bindowner) sPO->s_thing = x;
    binbuf_eval(b, 10, args, nullptr);
    if (bindowner) sPO->s_thing = nullptr;
    sP->s_thing = nullptr;
    if (font) font->number = -1;
    x->linecount = 0;
    return KERNEL_ERR_NONE;
}
