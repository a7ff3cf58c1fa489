// A patcher's life: construction in its fixed order (registration, the
// current patcher, its scheduler, lists and defaults, inherited values, the
// dictionary or the numbers of the older text form, showing, the end of
// the build), the defaults, the redraw element, and destruction (close
// pass, views told, cords, then boxes one at a time, then the rest).
//
// A patcher frees its cords before its boxes and then reclaims the kernel's
// retired connection records that no sender still reads, so a freed patcher
// leaves none of them behind. Local styles are read into the patcher's
// style table (patcher/style_table.cpp) before the boxes and freed with
// it; the dependency list is the projects layer's
// (projects/dependency_list.cpp).
#include <cstdio>
#include <cstring>

#include "box/box_internal.h"
#include "files/load_services.h"
#include "kernel/connection.h"
#include "object/class_record.h"
#include "object/patcher_place.h"
#include "patcher/patcher_workspace.h"
#include "object/liveness.h"
#include "patcher/upper_services.h"
#include "patcher/patcher_internal.h"
#include "patcher/dependencies.h"
#include "patcher/patcher_reader.h"
#include "patcher/param_hooks.h"
#include "patcher/style.h"
#include "patcher/tabs.h"
#include "patcher/patcher_reload.h"
#include "patcher/ui_symbols.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/font.h"
#include "tessel/app/templates.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/queries.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/param_hooks.h"
#include "tessel/patcher/transactions.h"
#include "tessel/runtime/fontinfo.h"
#include "tessel/runtime/post.h"

using tessel::object::isLiveObject;

namespace tessel::patcher {

t_jpatcher *asPatcher(void *x) {
    t_class *c = patcherClass();
    // Asked 200,000 times a load: the class is read once the object is known live.
    if (!c || !x || !isLiveObject(x) || tessel::object::classOf(static_cast<t_object *>(x)) != c) return nullptr;
    return static_cast<t_jpatcher *>(x);
}

std::vector<t_object *> listElements(t_linklist *list) {
    std::vector<t_object *> out;
    if (!list) return out;
    t_atom_long n = linklist_getsize(list);
    if (n <= 0) return out;
    out.resize(size_t(n));
    n = linklist_makearray(list, reinterpret_cast<void **>(out.data()), n);
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

t_jpatcher *patcherOfBox(t_object *box) {
    if (!box || !isLiveObject(box)) return nullptr;
    if (t_jbox *b = tessel::box::asBox(box))
        if (t_jpatcher *p = asPatcher(b->b_patcher)) return p;
    return asPatcher(tessel::object::obexPatcher(box));
}

t_jpatcher *parentOf(t_jpatcher *p) {
    if (!p) return nullptr;
    if (p->box) return patcherOfBox(p->box);
    if (p->assoc && isLiveObject(p->assoc)) {
        if (method m = object_getmethod(p->assoc, gensym("parentpatcher"))) {
            t_object *out = nullptr;
            reinterpret_cast<void *(*)(t_object *, t_object **)>(m)(p->assoc, &out);
            return asPatcher(out);
        }
        return nullptr;
    }
    return asPatcher(p->parentpatcher);
}

// Font numbers are the font layer's (an unknown number names the default
// box font). The ratio is the plain font's own, measured by the drawing
// layer; 1 when no font of that name and size can be made.
t_symbol *legacyFontName(int16_t number) { return fontinfo_getname(number); }
double legacyFontHeightRatio(t_symbol *fontname, double size) {
    t_jfont *font = jfont_create(fontname ? fontname->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, size);
    if (!font) return 1.0;
    double ratio = jfont_get_heighttocharheightratio(font);
    jfont_destroy(font);
    return ratio > 0 ? ratio : 1.0;
}

namespace {

// The redraw pass: each box marked for redraw is told once.
void redrawCallback(t_jpatcher *p, void *) {
    for (t_object *o : boxesOf(p)) {
        auto *b = reinterpret_cast<t_jbox *>(o);
        if (!b->b_redraw) continue;
        uint8_t what = b->b_redraw;
        b->b_redraw = 0;
        jpatcher_boxnotify(&p->ob, o, (what & 1) ? ui.redrawcontents : ui.redraw);
    }
}

bool loadingContextOnStack() {
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == EVENTCONTEXT_CLASS_LOADING) return true;
    return false;
}

// The inherited-value table of steps 6: the pending load options bound to
// "##nextobexprototype##" (this patcher takes its own copy), else the
// parent's.
void inheritValues(t_jpatcher *x, bool topOfLoad) {
    t_symbol *sNext = gensym("##nextobexprototype##");
    t_symbol *sProto = gensym("##obexprototype##");
    auto *table = static_cast<t_hashtab *>(sNext->s_thing);
    bool own = table != nullptr;
    if (own) sNext->s_thing = nullptr;
    else if (x->parentpatcher) {
        void *parentTable = nullptr;
        object_obex_lookup(x->parentpatcher, sProto, &parentTable);
        table = static_cast<t_hashtab *>(parentTable);
    }
    if (!table || !isLiveObject(table)) return;
    t_object *value = nullptr;
    t_symbol *sVol = gensym("###pluginvol###"), *sFile = gensym("###pluginfilename###");
    if (hashtab_lookup(table, sVol, &value) == KERNEL_ERR_NONE) {
        object_obex_storeflags(x, sVol, value, COLLFLAG_DATA);
        if (hashtab_lookup(table, sFile, &value) == KERNEL_ERR_NONE)
            object_obex_storeflags(x, sFile, value, COLLFLAG_DATA);
    }
    (void)topOfLoad;
    t_symbol *sColl = gensym("collective");
    if (hashtab_lookup(table, sColl, &value) == KERNEL_ERR_NONE) {
        patcherSetCollective(x, value);
        hashtab_chuckkey(table, sColl);
    }
    t_hashtab *copy = own ? hashtab_new(0) : nullptr;
    int32_t count = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(table, &count, &keys) == KERNEL_ERR_NONE) {
        for (int32_t i = 0; i < count; ++i) {
            int32_t flags = 0;
            if (hashtab_lookupflags(table, keys[i], &value, &flags) != KERNEL_ERR_NONE) continue;
            // The values stay the table's: the patcher holds references.
            object_obex_storeflags(x, keys[i], value, (flags & COLLFLAG_DATA) ? COLLFLAG_DATA : COLLFLAG_REF);
            if (copy && (flags & 0x200)) hashtab_storeflags(copy, keys[i], value, flags & ~0x200);
        }
        sysmem_freeptr(keys);
    }
    if (copy) {
        hashtab_storeflags(copy, gensym("#RP"), &x->ob, COLLFLAG_REF);
        if (object_obex_storeflags(x, sProto, copy, 0) != KERNEL_ERR_NONE) {
            // The copy shares its values with the load's table, which keeps
            // them: only the copy itself goes.
            hashtab_flags(copy, COLLFLAG_REF);
            object_free(copy);
        }
    } else {
        object_obex_storeflags(x, sProto, table, COLLFLAG_REF);
    }
}

void makeScheduler(t_jpatcher *x, t_object **previous) {
    if (!x->parentpatcher) {
        t_object *s = scheduler_new();
        if (!s) return;
        object_attr_setobj(s, gensym("owner"), &x->ob);
        if (object_obex_storeflags(x, gensym("#S"), s, 0) != KERNEL_ERR_NONE) {
            object_free(s); // nothing would own it
            return;
        }
        // No outside audio host runs this patcher's clocks, so they are
        // chained to the global scheduler; left on their own, they would
        // never run.
        object_attr_setlong(s, gensym("chaintoglobal"), 1);
        *previous = scheduler_set(s);
        return;
    }
    t_object *s = scheduler_fromobject(x->parentpatcher);
    if (!s) return;
    object_obex_storeflags(x, gensym("#S"), s, COLLFLAG_REF);
    *previous = scheduler_set(s);
}

t_dictionary *dictionaryArgument(t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || argv->a_type != ATOMTYPE_OBJ || !argv->a_w.w_obj) return nullptr;
    if (object_classname(argv->a_w.w_obj) != gensym("dictionary")) return nullptr;
    return reinterpret_cast<t_dictionary *>(argv->a_w.w_obj);
}

t_atom_long dictionaryLong(t_dictionary *d, const char *key, t_atom_long def) {
    t_atom_long v = def;
    if (dictionary_getlong(d, gensym(key), &v) != KERNEL_ERR_NONE) return def;
    return v;
}

} // namespace

} // namespace tessel::patcher

using namespace tessel::patcher;

void *jpatcher_new(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_class *c = patcherClass();
    if (!c) return nullptr;
    auto *x = static_cast<t_jpatcher *>(object_alloc(c));
    if (!x) return nullptr;
    if (!object_register(gensym("nobox"), symbol_unique(), x)) {
        object_free(x);
        return nullptr;
    }
    // Told of every changed default, so that what still holds the old one
    // follows, with or without a window.
    if (auto defaults = upperServices().globalDefaults)
        if (t_object *g = defaults()) object_attach_byptr(x, g);
    t_symbol *sP = gensym("#P"), *sB = gensym("#B");
    t_jpatcher *parent = asPatcher(sP->s_thing);
    x->parentpatcher = parent ? &parent->ob : nullptr;
    x->parentbox = static_cast<t_object *>(sB->s_thing);
    if ((x->legacyfont = sysmem_newptrclear(32))) {
        auto *f = static_cast<LegacyFont *>(x->legacyfont);
        f->name = gensym("");
        f->number = -1;
    } else {
        cpost("sysmem_newptr: unable to allocate block of size %d!\n", 32);
    }
    void *previousP = sP->s_thing;
    sP->s_thing = x;
    t_dictionary *d = dictionaryArgument(argc, argv);
    x->constructing |= 1;

    bool pushedContext = false, topOfLoad = false;
    if (!x->parentpatcher && !loadingContextOnStack()) {
        pushedContext = eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, &x->ob);
        topOfLoad = true;
    }
    t_object *previousScheduler = nullptr;
    makeScheduler(x, &previousScheduler);

    x->boxes = linklist_new();
    x->lines = linklist_new();
    x->views = linklist_new();
    x->pvars = linklist_new();
    x->varnames = hashtab_new(0);
    x->idcache = tessel::patcher::BoxIdIndex{nullptr, 0, 0};
    if (!x->boxes || !x->lines || !x->views || !x->pvars || !x->varnames) {
        // Without its lists the patcher could not hold what it reads: the
        // boxes made for it would be lost. It is not made.
        if (x->parentpatcher || previousScheduler) scheduler_set(previousScheduler);
        if (pushedContext) eventcontext_end();
        sP->s_thing = previousP;
        countPatcher(1); // its free counts it out
        object_free(x);
        return nullptr;
    }
    linklist_flags(x->views, COLLFLAG_REF);
    linklist_flags(x->pvars, COLLFLAG_REF);
    hashtab_flags(x->varnames, COLLFLAG_DATA);
    x->redrawqelem = static_cast<t_object *>(
        object_new(gensym("nobox"), gensym("sysqelem"), x, reinterpret_cast<method>(redrawCallback)));
    x->controller = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jpatchercontroller"), x));
    x->classnamespace = gensym("box");
    // Every object-format attribute starts inherited from the style chain.
    tessel::patcher::object_style_setup(&x->ob);
    jpatcher_setdefaults(&x->ob);
    inheritValues(x, topOfLoad);

    bool visible = false;
    bool locked = true;
    bool presentation = false;
    bool fromNumbers = !d;
    if (d) {
        jpatcher_readattributes(&x->ob, d);
        t_dictionary *inner = innerPatcherDictionary(d);
        // A subpatcher just typed into an object box starts from the
        // template its parent names for new subpatchers, and keeps naming it.
        t_symbol *newTemplate = nullptr;
        if (dictionary_getsym(inner, gensym("newobj_subpatcher_template"), &newTemplate) == KERNEL_ERR_NONE &&
            newTemplate && *newTemplate->s_name) {
            templates_applytopatcher(&x->ob, newTemplate);
            if (!x->subpatcher_template || !*x->subpatcher_template->s_name) x->subpatcher_template = newTemplate;
        }
        visible = dictionaryLong(inner, "visible", 0) != 0;
        locked = dictionaryLong(inner, "locked", 1) != 0;
        presentation = x->openinpresentation != 0;
        x->legacyformat = 0;
    } else {
        const double defaults[4] = {0, 0, 640, 480};
        double values[6] = {defaults[0], defaults[1], defaults[2], defaults[3], 1, 0};
        int n = 0;
        for (t_atom_long i = 0; i < argc && i < 6 && argv; ++i)
            if (argv[i].a_type == ATOMTYPE_LONG || argv[i].a_type == ATOMTYPE_FLOAT) values[n++] = atom_getfloat(argv + i);
            else break;
        // A bare patcher (no numbers) is not one of the older text form.
        fromNumbers = n > 0;
        for (int i = 0; i < 4; ++i) x->defrect[i] = values[i];
        locked = values[4] != 0;
        visible = values[5] != 0;
        if (fromNumbers) {
            x->importing = 1;
            x->legacyformat = 1;
        }
    }

    // A font the patcher took from its parent or its older form without its
    // setter is its own when the style chain gives another.
    for (t_symbol *font : {gensym("fontname"), gensym("fontsize"), gensym("fontface")})
        tessel::patcher::style_adoptsavedvalue(&x->ob, font);

    if (topOfLoad) jpatcher_addsnapshothooks(&x->ob, d ? innerPatcherDictionary(d) : nullptr);

    // A host object stored as the attribute definer defines the extra
    // attributes; without one the patcher gives itself the fixed ones.
    void *definer = nullptr;
    object_obex_lookup(x, gensym("##attributedefiner##"), &definer);
    object_method(definer ? definer : x, gensym("defineattributes"), x, d);

    // The attribute keeps the value the patcher is made with (its setter
    // refuses later changes: only views lock).
    x->locked = locked ? 1 : 0;
    object_attr_setlong(x, gensym("presentation"), presentation ? 1 : 0);

    if (visible && !subpatcherShowingInhibited()) {
        uint8_t keep = x->workspacedisabled;
        if (!topOfLoad) x->workspacedisabled = 1;
        patcherShow(x);
        if (!topOfLoad) x->workspacedisabled = keep;
    }
    if (!fromNumbers) patcherPop(x, 0);

    object_attach_byptr_register(x, x, gensym("nobox"));

    if (x->parentpatcher || previousScheduler) scheduler_set(previousScheduler);
    if (pushedContext) eventcontext_end();
    countPatcher(1);
    x->constructing &= uint8_t(~1);
    restoreFromWorkspaceKey(x);
    return x;
}

void jpatcher_setdefaults(t_object *po) {
    t_jpatcher *x = asPatcher(po);
    if (!x) return;
    x->loadbangpass = 0;
    const double defrect[4] = {0, 0, 640, 480};
    std::memcpy(x->defrect, defrect, sizeof defrect);
    t_symbol *empty = gensym("");
    x->title = x->name = x->filename = empty;
    x->vol = 0;
    x->idcounter = 1;
    x->locked = 1;
    x->noedit = 0;
    x->abstraction = 0;
    x->cansave = 1;
    x->bglocked = 0;
    x->gridsize[0] = x->gridsize[1] = 15;
    x->boxscale = 1.0;
    x->fontscale = 1.0;
    x->inlettargetwidth = 7.0;
    x->inletscaleratio = 0.85;
    x->drawvalue = 3.0;
    const double views[15] = {8.0, 0, 8.0, 0, 0, 1.0, 0, 146 / 255.0, 146 / 255.0, 146 / 255.0, 1, 1, 1, 1, 0};
    std::memcpy(x->viewdefaults, views, sizeof views);
    x->boxanimatetime = 200;
    x->presentation = 0;
    x->enablehscroll = x->enablevscroll = 1;
    x->openinpresentation = 0;
    x->toolbarvisible = 1;
    x->toolbarid = empty;
    static t_symbol *const arial = gensym("Arial");
    x->fontname = arial;
    x->fontsize = 12.0;
    x->fontface = 0;
    x->globalpatchername = empty;
    x->defaultfocusbox = empty;
    x->editedabstraction = 0;
    x->gridonopen = x->gridsnaponopen = 0;
    x->save_frozen_text = 1;
    x->inletinset = 6.0;
    x->sourcefilename = empty;
    const double zero4[4] = {0, 0, 0, 0};
    std::memcpy(x->openrect, zero4, sizeof zero4);
    x->fileversion = 1;
    x->zoomfactor = 1.0;
    x->devicewidth = x->deviceheight = 0;
    x->showrootpatcherontab = 1;
    x->statusbarvisible = 2;
    x->cordinnerstroke = 1;
    const double cord[9] = {0.3, 1.0, 0.9, 0.4, 0.6, 1.0, 0.9, 0.3, 0.3};
    std::memcpy(x->corddrawing, cord, sizeof cord);
    x->cordwidth = 3.0;
    x->cordinnerwidth = 0.5;
    x->description = x->digest = x->tags = empty;
    x->subpatcher_template = empty;
    x->objectsnaponopen = 1;
    struct Default {
        t_jrgba *field;
        const char *attr;
    };
    const Default colors[] = {{&x->locked_bgcolor, "locked_bgcolor"},       {&x->editing_bgcolor, "editing_bgcolor"},
                              {&x->locked_iocolor, "locked_iocolor"},       {&x->unlocked_iocolor, "unlocked_iocolor"},
                              {&x->default_plcolor, "default_plcolor"},     {&x->default_sigplcolor, "default_sigplcolor"},
                              {&x->default_matrixplcolor, "default_matrixplcolor"}};
    // The user's object defaults come before the class's.
    for (const Default &c : colors) {
        if (!classDefaultColor(gensym(c.attr), c.field)) *c.field = t_jrgba{0, 0, 0, 0};
        jpatcher_getdefaultcolor(&x->ob, gensym(c.attr), c.field);
    }
    assignPatcherId(x);
}

void jpatcher_free(t_object *po) {
    t_jpatcher *x = asPatcher(po);
    if (!x) return;
    if (x->boxes) jpatcher_closepass(&x->ob);
    if (auto remove = tessel::files::loadbangQueue().remove) remove(&x->ob);
    watchRelease(x);
    freeDependencies(x);
    // Never made anew while patchers go at the end of the run.
    if (auto *g = static_cast<t_object *>(gensym("defs")->s_thing); g && isLiveObject(g)) object_detach_byptr(x, g);
    x->freeing = 1;
    if (x->assoc && isLiveObject(x->assoc)) object_method(x->assoc, gensym("pclose"), x);
    if (x->views) jpatcher_patchernotify(&x->ob, ui.free ? ui.free : gensym("free"));

    if (x->views) linklist_chuck(x->views);
    x->views = nullptr;
    x->freeingcontents = 1;
    if (x->lines) object_free(x->lines);
    x->lines = nullptr;
    if (x->boxes) {
        // One box at a time, each taken out before it is freed: a box's
        // free may reach back into the patcher.
        for (;;) {
            void *first = linklist_getindex(x->boxes, 0);
            if (!first) break;
            linklist_chuckindex(x->boxes, 0);
            if (isLiveObject(first)) object_free(first);
        }
        object_free(x->boxes);
        x->boxes = nullptr;
    }
    // The connection records its cords and boxes let go of wait for senders
    // that may still read them; whatever no walk holds any more goes now,
    // not only when enough records have gathered.
    tessel::kernel::reclaimRetired();
    if (x->varnames) hashtab_chuck(x->varnames);
    tessel::patcher::boxIdIndexFree(x->idcache);
    if (x->pvars) linklist_chuck(x->pvars);
    x->varnames = nullptr;
    x->pvars = nullptr;
    if (x->controller && isLiveObject(x->controller)) object_free(x->controller);
    x->controller = nullptr;
    x->freeingcontents = 0;

    patcherSetCollective(x, nullptr);
    if (x->boxlisteners) linklist_chuck(x->boxlisteners);
    x->boxlisteners = nullptr;
    if (x->dspchain && isLiveObject(x->dspchain)) object_method(x->dspchain, gensym("derefpatcher"), x);
    x->dspchain = nullptr;
    if (x->redrawqelem && isLiveObject(x->redrawqelem)) object_free(x->redrawqelem);
    x->redrawqelem = nullptr;
    if (x->mixerqelem && isLiveObject(x->mixerqelem)) object_free(x->mixerqelem);
    x->mixerqelem = nullptr;
    t_symbol *sP = gensym("#P");
    if (sP->s_thing == x) sP->s_thing = nullptr;
    sysmem_freeptr(x->legacyfont);
    x->legacyfont = nullptr;

    tessel::patcher::style_freelocaltable(&x->ob);
    setGlobalPatcherName(x, nullptr);
    forgetPatcherId(x);
    if (x->pendingselection) object_free(x->pendingselection);
    jpatcher_error_dismissall(&x->ob);
    if (x->newboxes) linklist_chuck(x->newboxes);
    // This patcher's own record leaves the bar it is on (its parent's, or
    // its own), then the bar goes; the other records belong to their
    // patchers, which are freed with their boxes by now.
    if (t_object *tab = x->tab) {
        x->tab = nullptr;
        if (isLiveObject(tab)) object_free(tab);
    }
    // Records still on the bar belong to patchers that outlive this one
    // (linked by their parent patcher, not held by a box): they leave it.
    for (t_object *record : listElements(x->tabs))
        if (PatcherTab *t = asTab(record); t && t->owner == &x->ob) t->owner = nullptr;
    if (x->tabs) linklist_chuck(x->tabs);
    x->pendingselection = x->errorlist = x->newboxes = x->tabs = nullptr;
    if (x->ownsproject && x->project && isLiveObject(x->project)) object_free(x->project);
    if (x->snippetdata) object_free(x->snippetdata);
    x->snippetdata = nullptr;
    freeSnapshotList(x);
    countPatcher(-1);
    if (x->toolbarexclusions) object_free(x->toolbarexclusions);
    if (x->toolbaradditions) object_free(x->toolbaradditions);
    x->toolbarexclusions = x->toolbaradditions = nullptr;
}

t_object *jpatcher_new_untitled(void) {
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    if (!asPatcher(p)) return nullptr;
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", "Untitled", takeUntitledNumber());
    asPatcher(p)->name = gensym(name);
    object_attr_setlong(p, gensym("locked"), 0);
    patcherShow(asPatcher(p));
    jpatcher_loadbang(p);
    return p;
}

int16_t jpatcher_getboxfont(t_object *po, int16_t fontnum, int16_t *size, t_symbol **name) {
    t_jpatcher *x = asPatcher(po);
    auto *f = x ? static_cast<LegacyFont *>(x->legacyfont) : nullptr;
    if (!f) {
        if (name) *name = gensym("Arial");
        return fontnum;
    }
    if (f->number == -1) {
        if (name) *name = legacyFontName(fontnum);
        return fontnum;
    }
    if (size) *size = int16_t(int64_t(f->size));
    if (name) *name = f->name;
    return 0;
}
