// The build of a help patcher's header: the documented class from the
// patcher's name, its icon and kind, the header boxes found by scripting
// name or made, their texts, colours and places, and the patcher's own
// content moved below them. A second build finds every box it made before,
// so nothing is made twice.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "tipster.h"
#include "tipster_symbols.h"

namespace {

namespace names = tipster_names;

// Fills in the instance record in one pass over the help patcher and then works from it. The make
// steps store box pointers in the record, and the layout steps later move the boxes those pointers
// hold, passing over null ones. The patcher's width, the icon and the tipster box's own rectangle
// decide the places, so they are read before any header box is made. The reference button, the
// see-also menu and the transport are also attached to, so that their notifications reach the
// tipster.
constexpr const char *kHelpSuffix = ".tesselhelp";

// The tails of the creation texts.
constexpr const char *kSideTitleTail = "\t\t@fontname \"Arial Bold\" @fontsize 10";
// A tail that is not empty starts with white space, because findOrMake joins it straight to the
// scripting name; without the space the first attribute would run into the name.
constexpr const char *kSidePanelTail = "\t\t@bordercolor 0.5 0.5 0.5 0.75 @bgcolor 0.85 0.85 0.85 0.75 @border 2";

// The box of that scripting name, or a new one of the class made with its
// rectangle, its name and the tail's attributes.
t_object *findOrMake(t_object *patcher, const char *cls, const char *varname, const t_rect &r, const char *tail,
                     bool *made = nullptr) {
    if (made) *made = false;
    // A found box comes back as it is: class, rectangle and tail count only for a new one, so the
    // layout steps have to place it.
    if (t_object *box = tipster_named_box(patcher, varname)) return box;
    t_object *box = newobject_sprintf(patcher, "@tesselclass %s @patching_rect %.6f %.6f %.6f %.6f @varname %s%s", cls,
                                      r.x, r.y, r.width, r.height, varname, tail);
    if (made && box) *made = true;
    return box;
}

// Attaches to a watched box once: a second build finds the same box.
void watch(t_tipster *x, t_object *&field, t_object *box) {
    // A null box leaves the former attachment standing, and the box already held is not attached a
    // second time. For a different box the old one is detached first, while the field still points
    // at it.
    if (!box || box == field) return;
    if (field) object_detach_byptr(x, field);
    field = box;
    tipster_attach(x, box);
}

void findIcon(t_tipster *x) {
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "H31:/object-icons/%s.svg", x->classname->s_name);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return;
    char full[MAX_PATH_CHARS];
    // The flag becomes 1 only with a full path in hand; the title's place and the picture boxes
    // depend on it.
    if (path_topathname(path, name, full) == 0) {
        x->iconfound = 1;
        x->iconpath = gensym(full);
    } else {
        x->iconfound = 0;
    }
}

void makeTopPanel(t_tipster *x, t_object *patcher, double pw) {
    const double x0 = x->iconfound ? 40 : 10;
    x->title = findOrMake(patcher, "comment", names::kTitle, {x0, 8, 100, 20}, " @text ObjectName");
    x->digest = findOrMake(patcher, "comment", names::kDigest, {10, 36, 100, 20}, "");
    bool made = false;
    x->description = findOrMake(patcher, "comment", names::kDescription, {10, 57, pw - 10, 20}, "", &made);
    // layOutTopPanel reads this flag: only a description made by this build gets its size set, so
    // one that was already there keeps its own.
    x->descriptionmade = made ? 1 : 0;
    // This place is provisional: the final one depends on the button's width, which layOutTopPanel
    // reads back from the box.
    t_object *ref = findOrMake(patcher, "textbutton", names::kRefButton, {0, 0, 20, 20}, " @fontlink 1");
    watch(x, x->refbutton, ref);
    if (x->iconfound) {
        x->picturepanel = findOrMake(patcher, "panel", names::kPicturePanel, {10, 7, 31, 31}, " ");
        x->picture = findOrMake(patcher, "fpic", names::kPicture, {14, 11, 23, 23}, " @autofit 1");
    } else {
        // Without an icon, picture boxes already in the patcher are hidden, not deleted, and the
        // record forgets them.
        for (const char *name : {names::kPicturePanel, names::kPicture})
            if (t_object *box = tipster_named_box(patcher, name)) jbox_set_hidden(box, 1);
        x->picturepanel = x->picture = nullptr;
    }
    x->toppanel = findOrMake(patcher, "panel", names::kTopPanel, {5, 5, pw, 52}, "");
}

void makeTimingPanel(t_tipster *x, t_object *patcher, const t_rect &r) {
    // The timing boxes are not watched: what an earlier build found may be
    // gone, so only this build's are kept.
    x->timingtitle = x->timingpanel = nullptr;
    t_object *transport = tipster_named_box(patcher, names::kTransport);
    if (!transport) {
        // Without a transport box there is no timing panel; the null pointer also makes
        // layOutTimingPanel return at once.
        if (x->transport) object_detach_byptr(x, x->transport);
        x->transport = nullptr;
        return;
    }
    watch(x, x->transport, transport);
    // r is the patcher's own rectangle, so these places are temporary; layOutTimingPanel sets the
    // final ones from the transport box.
    x->timingtitle = findOrMake(patcher, "comment", names::kTimingTitle, {r.x + 5, r.y + 4, 100, 20}, kSideTitleTail);
    tipster_send_symbol(x->timingtitle, "set", gensym("Timing:"));
    x->timingpanel = findOrMake(patcher, "panel", names::kTimingPanel, {r.x, r.y, 140, 50}, kSidePanelTail);
}

void makeSeeAlsoPanel(t_tipster *x, t_object *patcher, const t_rect &b) {
    x->seetitle = findOrMake(patcher, "comment", names::kSeeTitle, {b.x + 5, b.y + 4, 100, 20}, kSideTitleTail);
    tipster_send_symbol(x->seetitle, "set", gensym("See Also:"));
    t_object *menu = findOrMake(patcher, "umenu", names::kSeeMenu, {b.x + 5, b.y + 24, 130, 20}, "");
    watch(x, x->seemenu, menu);
    x->seepanel = findOrMake(patcher, "panel", names::kSeePanel, {b.x, b.y, 140, 50}, kSidePanelTail);
}

void layOutTimingPanel(t_tipster *x) {
    if (!x->transport) return;
    t_rect t{};
    jbox_get_patching_rect(x->transport, &t);
    // The transport box is the anchor and stays put. With it at 100, 200 the title goes to 97, 183
    // and the panel to 91, 179, reaching down to 224.
    tipster_set_rect(x->timingtitle, t.x - 3, t.y - 17, 100, 20);
    tipster_set_rect(x->timingpanel, t.x - 9, t.y - 21, 158, 45);
    if (x->timingpanel) jbox_set_background(x->timingpanel, 1);
}

void layOutTopPanel(t_tipster *x, double width, double pw) {
    const t_tipster_symbols &s = tipster_symbols();
    const double x0 = x->iconfound ? 40 : 10;
    tipster_set_rect(x->title, x0, 8, pw - x0, 20);
    tipster_set_rect(x->digest, 10, 36, pw - 10, 20);
    if (x->description) {
        t_atom a[2];
        atom_setfloat(a, 10);
        atom_setfloat(a + 1, 57);
        object_attr_setvalueof(x->description, s.patching_position, 2, a);
        if (x->descriptionmade) {
            atom_setfloat(a, pw - 10);
            atom_setfloat(a + 1, 20);
            object_attr_setvalueof(x->description, s.patching_size, 2, a);
        }
    }
    if (x->refbutton) {
        // The panel's right edge, in the precision the attribute keeps.
        const float panelEdge = x->helppanelwidth + 5.0f;
        // With the panel width at 495 the edge is 500: a patcher 600 wide gives 500, one 450 wide
        // gives 445. A button 20 wide then starts at 480 or 425.
        const double right = width > panelEdge ? double(panelEdge) : width - 5;
        t_rect r{};
        jbox_get_patching_rect(x->refbutton, &r);
        tipster_set_rect(x->refbutton, right - r.width, 22, r.width, r.height);
    }
    if (x->iconfound) {
        tipster_set_rect(x->picturepanel, 10, 7, 31, 31);
        tipster_set_rect(x->picture, 14, 11, 23, 23);
    }
    tipster_set_rect(x->toppanel, 5, 5, pw, 52);
    if (x->toppanel) jbox_set_background(x->toppanel, 1);
}

void layOutSeeAlsoPanel(t_tipster *x, const t_rect &b) {
    tipster_set_rect(x->seetitle, b.x + 5, b.y + 4, 100, 20);
    tipster_set_rect(x->seemenu, b.x + 5, b.y + 24, 130, 20);
    tipster_set_rect(x->seepanel, b.x, b.y, 140, 50);
    if (x->seepanel) jbox_set_background(x->seepanel, 1);
}

} // namespace

// Cuts the 11-character suffix off: "gain~.tesselhelp" gives "gain~". A longer name without the
// suffix is returned whole. A name of 11 characters or fewer gives null, so the suffix alone never
// yields an empty class name.
t_symbol *tipster_classname_from_patchername(const char *name) {
    const size_t length = std::strlen(name), suffix = std::strlen(kHelpSuffix);
    if (length <= suffix) return nullptr;
    if (std::strcmp(name + length - suffix, kHelpSuffix) != 0) return gensym(name);
    return gensym(std::string(name, length - suffix).c_str());
}

// Later tests override earlier ones, so "loom.gain~" is live although it ends in a tilde. A lone
// "~" stays plain. Each sscanf succeeds only when something other than white space follows the
// prefix, so "wft." by itself is not video. The buffer has the length of the whole name plus one,
// which is enough for any remainder and its terminator.
int32_t tipster_classify(const char *classname) {
    const size_t length = std::strlen(classname);
    std::string rest(length + 1, '\0');
    int32_t kind = kTipsterPlain;
    if (length >= 2 && classname[length - 1] == '~') kind = kTipsterSignal;
    if (std::strcmp(classname, "wft.cellblock") != 0 && std::sscanf(classname, "wft.%s", rest.data()) == 1)
        kind = kTipsterVideo;
    if (std::sscanf(classname, "loom.%s", rest.data()) == 1) kind = kTipsterLive;
    return kind;
}

void tipster_build(t_tipster *x) {
    const t_tipster_symbols &s = tipster_symbols();
    t_object *patcher = tipster_patcher(x);
    if (!patcher) return;
    t_symbol *patchername = object_attr_getsym(patcher, s.name);
    t_symbol *classname = tipster_classname_from_patchername(patchername ? patchername->s_name : "");
    if (!classname) {
        object_error(&x->ob, "Don't know how you got there!\nOh yeah... now I remember... \ntipster only works in a "
                             "tesselhelp... ");
        return;
    }
    // Stored only once it is known to be valid: a failed lookup leaves the name of the previous
    // build in place.
    x->classname = classname;

    t_rect r{};
    jpatcher_get_rect(patcher, &r);
    t_object *own = nullptr;
    object_obex_lookup(x, gensym("#B"), &own);
    if (!own) return;
    t_rect b{};
    // The tipster box's own rectangle, which becomes the place of the see-also panel once the box
    // is hidden.
    jbox_get_patching_rect(own, &b);
    jbox_set_hidden(own, 1);

    findIcon(x);
    x->kind = tipster_classify(classname->s_name);
    // The top panel starts at x 5. A patcher 450 wide gives 440, which leaves 5 on each side; one
    // 600 wide is held to the default 495.
    const double pw = r.width > x->helppanelwidth ? double(x->helppanelwidth) : r.width - 10;
    makeTopPanel(x, patcher, pw);
    makeTimingPanel(x, patcher, r);
    makeSeeAlsoPanel(x, patcher, b);

    // The query hands over a dictionary of its own making, when it has one.
    t_dictionary *info = object_refpage_get_class_info_fromclassname(classname);
    tipster_fill_texts(x, info);
    tipster_fill_seealso(x, info);
    // Freed only after both fill steps have read it; they also run with null.
    if (info) object_free(info);

    tipster_set_colors(x);
    layOutTimingPanel(x);
    layOutTopPanel(x, r.width, pw);
    tipster_shift_patcher(x);
    // b was read before the shift, so the see-also boxes go where the tipster box stood at the
    // start of the build, whatever the shift moved.
    layOutSeeAlsoPanel(x, b);
    tipster_start_animation(x);
    // Deferred to the back of the main thread's queue, so the recolouring runs after this build
    // has returned.
    defer_low(x, reinterpret_cast<method>(tipster_loom_recolor), nullptr, 0, nullptr);
}
