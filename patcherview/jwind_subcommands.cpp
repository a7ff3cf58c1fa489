// The "window" sub-commands of patcher scripting: flag words and a
// rectangle collected until "window exec" applies them in their order, size
// limits, the queries answered through the requesting object's outlet, and
// the saved form that replays them.
#include <algorithm>
#include <cmath>

#include "patcherview/jwind.h"
#include "patcherview/top_level_window.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

constexpr int kLimitLeast = 50, kLimitMost = 32768;

void append(t_jwind *x, t_symbol *word) {
    // Words beyond the twentieth are dropped, which keeps pendingcount within the array until
    // "exec" resets it.
    if (x->pendingcount < kPendingFlagsMax) x->pendingflags[x->pendingcount++] = word;
}

void *flagsCommand(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    // Reading stops at the first atom that is not a symbol: "grow 3 close" queues only "grow".
    for (t_atom_long i = 0; i < ac && av && av[i].a_type == ATOMTYPE_SYM; ++i) append(x, av[i].a_w.w_sym);
    return nullptr;
}
// Like its siblings below, this only queues a word; the window changes when execCommand runs.
void *titleCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    append(x, gensym("title"));
    return nullptr;
}
void *notitleCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    append(x, gensym("notitle"));
    return nullptr;
}
void *menuCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    append(x, gensym("menu"));
    return nullptr;
}
void *nomenuCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    append(x, gensym("nomenu"));
    return nullptr;
}
void *zoomCommand(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    // A missing or non-numeric argument means restore. The queued words differ from the flag words
    // "zoom" and "nozoom", which set the "haszoom" attribute instead.
    const bool on = ac > 0 && av && (av[0].a_type == ATOMTYPE_LONG || av[0].a_type == ATOMTYPE_FLOAT) &&
                    atom_getfloat(av) != 0;
    append(x, gensym(on ? "maximize" : "restore"));
    return nullptr;
}

void pendingRect(t_jwind *x, t_atom_long ac, t_atom *av, PendingRectKind kind) {
    // The four arguments are left, top, right and bottom, and are stored as position and size: 100
    // 50 500 350 becomes 100, 50, 400, 300. Any other count leaves the pending rectangle
    // untouched. There is one slot, so a later "size" or "windowrect" replaces an earlier one.
    if (ac != 4 || !av) return;
    x->pendingrect[0] = av[0];
    x->pendingrect[1] = av[1];
    atom_setlong(&x->pendingrect[2], t_atom_long(atom_getlong(av + 2) - atom_getlong(av)));
    atom_setlong(&x->pendingrect[3], t_atom_long(atom_getlong(av + 3) - atom_getlong(av + 1)));
    x->pendingkind = kind;
}
void *sizeCommand(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    pendingRect(x, ac, av, kPendingSize);
    return nullptr;
}
void *windowrectCommand(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    pendingRect(x, ac, av, kPendingWindowRect);
    return nullptr;
}

// The limits given (minimum width, height, maximum width, height), with the
// defaults for those not given: minimums at least 50, maximums at most
// 32768 and at least their minimum.
void limitsOf(t_atom_long ac, t_atom *av, int out[4]) {
    int minimum[2] = {kLimitLeast, kLimitLeast}, maximum[2] = {kLimitMost, kLimitMost};
    // Arguments 10 200 give the minimums 50 and 200, and both maximums stay at 32768.
    for (int i = 0; i < 2; ++i)
        if (ac > i && av) minimum[i] = std::clamp(int(atom_getlong(av + i)), kLimitLeast, kLimitMost);
    // The minimums must be settled first, because each maximum is raised to its own minimum: a
    // maximum of 100 with a minimum of 200 becomes 200.
    for (int i = 0; i < 2; ++i)
        if (ac > 2 + i && av) maximum[i] = std::max(std::min(int(atom_getlong(av + 2 + i)), kLimitMost), minimum[i]);
    out[0] = minimum[0];
    out[1] = minimum[1];
    out[2] = maximum[0];
    out[3] = maximum[1];
}

void *constrainCommand(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    int l[4];
    limitsOf(ac, av, l);
    if (x->window) x->window->limits().setSizeLimits(l[0], l[1], l[2], l[3]);
    // Clearing the content limits makes jwindSaveWindow write "constrain" from the window's own
    // limits instead of an outdated "constraincontent".
    for (int32_t &v : x->contentlimits) v = 0;
    return nullptr;
}

void *constraincontentCommand(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    int l[4];
    limitsOf(ac, av, l);
    // The limits are stored without the frame and before the window test, so they are saved even
    // when there is no window.
    for (int i = 0; i < 4; ++i) x->contentlimits[i] = l[i];
    if (!x->window) return nullptr;
    // The frame stays zero when there is no peer or its frame size is not known yet; the content
    // limits then apply to the window unchanged.
    juce::BorderSize<int> frame;
    if (juce::ComponentPeer *peer = x->window->getPeer())
        if (auto f = peer->getFrameSizeIfPresent()) frame = *f;
    const int across = frame.getLeftAndRight(), down = frame.getTopAndBottom();
    // The toolkit limits the whole window, so the frame is added on. With 8 pixels on the left and
    // right, a minimum content width of 200 becomes 216.
    x->window->limits().setSizeLimits(l[0] + across, l[1] + down, l[2] + across, l[3] + down);
    return nullptr;
}

void setThree(t_jwind *x, t_atom_long v) {
    for (const char *name : {"hasgrow", "hashorizscroll", "hasvertscroll"}) object_attr_setlong(x, gensym(name), v);
}

// One flag word of the pending list applied.
void applyFlagWord(t_jwind *x, t_symbol *word) {
    struct Row {
        const char *word;
        const char *attribute;
        t_atom_long value;
    };
    static const Row rows[] = {
        {"float", "floating", 1},    {"nofloat", "floating", 0},       {"title", "hastitlebar", 1},
        {"notitle", "hastitlebar", 0}, {"zoom", "haszoom", 1},           {"nozoom", "haszoom", 0},
        {"close", "hasclose", 1},    {"noclose", "hasclose", 0},       {"minimize", "hasminimize", 1},
        {"nominimize", "hasminimize", 0}, {"hud", "ishud", 1},         {"nohud", "ishud", 0},
        {"menu", "hasmenu", 1},      {"nomenu", "hasmenu", 0},
    };
    // "grow" and "nogrow" stand outside the table because each sets three attributes, the resize
    // control and both scroll bars.
    if (word == gensym("grow")) return setThree(x, 1);
    if (word == gensym("nogrow")) return setThree(x, 0);
    if (word == gensym("maximize") || word == gensym("restore")) {
        if (x->window) x->window->setFullScreen(word == gensym("maximize"));
        return;
    }
    // A word found neither above nor in the table is ignored.
    for (const Row &r : rows)
        if (word == gensym(r.word)) {
            object_attr_setlong(x, gensym(r.attribute), r.value);
            return;
        }
}

void *execCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    // The rectangle goes to the assoc before any flag word is applied. Without an assoc it is
    // dropped, since the kind is reset below either way.
    if (x->pendingkind != kNoPendingRect && x->assoc)
        object_attr_setvalueof(x->assoc, gensym(x->pendingkind == kPendingSize ? "rect" : "windowrect"), 4,
                               x->pendingrect);
    x->pendingkind = kNoPendingRect;
    // Flag words can each call for a window rebuild, so rebuilds are held back until the whole
    // list is through. The two calls must stay paired.
    if (x->window) x->window->deferRebuilds();
    // The words run in the order they arrived, so the later of two opposites wins: "grow nogrow"
    // ends without grow.
    for (int32_t i = 0; i < x->pendingcount; ++i) applyFlagWord(x, x->pendingflags[i]);
    if (x->window) x->window->resumeRebuilds();
    x->pendingcount = 0;
    return nullptr;
}

// The outlet the requesting object publishes: the first member of the
// record bound to "g_thispatcher_out".
t_outlet *replyOutlet() {
    // The outlet is reached through a global symbol binding, so it has to be bound while a query
    // runs. With nothing bound, the reply is dropped silently.
    auto *record = reinterpret_cast<t_outlet **>(gensym("g_thispatcher_out")->s_thing);
    return record ? *record : nullptr;
}

void reply(t_atom_long ac, t_atom *av) {
    if (t_outlet *out = replyOutlet()) outlet_anything(out, gensym("window"), int16_t(ac), av);
}

void *getflagsCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    // The answer comes from the style flags of the real window, not from attributes or queued
    // words. Without a window the flags are 0 and each word is its "no" form.
    const int flags = x->window ? x->window->getDesktopWindowStyleFlags() : 0;
    auto word = [flags](int bit, const char *yes, const char *no) { return gensym((flags & bit) ? yes : no); };
    t_atom a[6];
    atom_setsym(a, gensym("flags"));
    atom_setsym(a + 1, word(juce::ComponentPeer::windowIsResizable, "grow", "nogrow"));
    atom_setsym(a + 2, word(juce::ComponentPeer::windowHasCloseButton, "close", "noclose"));
    atom_setsym(a + 3, word(juce::ComponentPeer::windowHasMaximiseButton, "zoom", "nozoom"));
    atom_setsym(a + 4, word(TesselTopLevelWindow::kFloatingStyle, "float", "nofloat"));
    atom_setsym(a + 5, word(juce::ComponentPeer::windowHasMinimiseButton, "minimize", "nominimize"));
    reply(6, a);
    return nullptr;
}

void *gettitleCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    t_atom a;
    // Without a window the answer is "title".
    atom_setsym(&a, gensym(x->window && x->window->notitle ? "notitle" : "title"));
    reply(1, &a);
    return nullptr;
}

// x, y truncated; x2, y2 as truncated x plus truncated width.
void replyCorners(const char *what, const double r[4]) {
    t_atom a[5];
    atom_setsym(a, gensym(what));
    // Position and size are truncated separately before they are added. For 10.7, 20.2, 100.9,
    // 50.5 the reply is 10 20 110 70.
    const auto x = t_atom_long(r[0]), y = t_atom_long(r[1]);
    atom_setlong(a + 1, x);
    atom_setlong(a + 2, y);
    atom_setlong(a + 3, x + t_atom_long(r[2]));
    atom_setlong(a + 4, y + t_atom_long(r[3]));
    reply(5, a);
}

bool readRect(t_object *o, const char *name, double out[4]) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // Fewer than four atoms count as failure, and out is then left as the caller set it. The atoms
    // belong to this function after the call, so both paths release them.
    if (!o || object_attr_getvalueof(o, gensym(name), &n, &av) != KERNEL_ERR_NONE || n < 4 || !av) {
        sysmem_freeptr(av);
        return false;
    }
    for (int i = 0; i < 4; ++i) out[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    return true;
}

// Without an assoc the caller chooses between a reply of zeros and none. An assoc that cannot give
// the attribute produces no reply at all.
void replyRectOf(t_jwind *x, const char *attribute, bool zerosWithoutAssoc) {
    double r[4] = {0, 0, 0, 0};
    if (!x->assoc) {
        if (zerosWithoutAssoc) replyCorners(attribute, r);
        return;
    }
    if (readRect(x->assoc, attribute, r)) replyCorners(attribute, r);
}

void *getsizeCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    double r[4] = {0, 0, 0, 0};
    // The assoc's "rect" is reported under the name "size", matching the command that sets it.
    // Unlike the two rectangle queries below, nothing is sent when there is no assoc.
    if (x->assoc && readRect(x->assoc, "rect", r)) replyCorners("size", r);
    return nullptr;
}
void *getwindowrectCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    replyRectOf(x, "windowrect", true);
    return nullptr;
}
void *getvisiblecanvasrectCommand(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    replyRectOf(x, "visiblecanvasrect", true);
    return nullptr;
}

} // namespace

void jwindAddSubCommands(t_class *c) {
    struct Row {
        method fn;
        const char *name;
    };
    const Row rows[] = {
        {M(flagsCommand), "jw_flags"},
        {M(titleCommand), "jw_title"},
        {M(notitleCommand), "jw_notitle"},
        {M(menuCommand), "jw_menu"},
        {M(nomenuCommand), "jw_nomenu"},
        {M(zoomCommand), "jw_zoom"},
        {M(sizeCommand), "jw_size"},
        {M(windowrectCommand), "jw_windowrect"},
        {M(constrainCommand), "jw_constrain"},
        {M(constraincontentCommand), "jw_constraincontent"},
        {M(execCommand), "jw_exec"},
        {M(getflagsCommand), "jw_getflags"},
        {M(gettitleCommand), "jw_gettitle"},
        {M(getsizeCommand), "jw_getsize"},
        {M(getwindowrectCommand), "jw_getwindowrect"},
        {M(getvisiblecanvasrectCommand), "jw_getvisiblecanvasrect"},
    };
    // The registered names carry a "jw_" prefix, while the saved form writes the bare words:
    // "jw_exec" here is "window exec" there. A new sub-command needs a row in this table.
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, ATOMTYPE_CANT, 0);
}

// The messages are written in the order they must be replayed. Flags, size and title are only
// queued on replay, so the closing "exec" is what applies them, while the limits take effect at
// once.
void jwindSaveWindow(t_jwind *x, t_object *binbuf, t_symbol *receiver) {
    auto *b = reinterpret_cast<t_binbuf *>(binbuf);
    if (!x || !b || !receiver) return;
    auto flag = [x](const char *attribute, const char *yes, const char *no) {
        return gensym(object_attr_getlong(x, gensym(attribute)) ? yes : no);
    };
    t_symbol *window = gensym("window");
    binbuf_vinsert(b, "sssssssss", receiver, window, gensym("flags"), flag("hasgrow", "grow", "nogrow"),
                   flag("hasclose", "close", "noclose"), flag("haszoom", "zoom", "nozoom"),
                   flag("floating", "float", "nofloat"), flag("hasmenu", "menu", "nomenu"),
                   flag("hasminimize", "minimize", "nominimize"));
    const int32_t *l = x->contentlimits;
    // Content limits take precedence over window limits. They are written without the frame,
    // because the replayed command adds the frame of the window it then finds.
    if (l[0] || l[1] || l[2] || l[3]) {
        binbuf_vinsert(b, "sssllll", receiver, window, gensym("constraincontent"), l[0], l[1], l[2], l[3]);
    } else if (x->window && x->window->limitsInstalled()) {
        auto &k = x->window->limits();
        binbuf_vinsert(b, "sssllll", receiver, window, gensym("constrain"), k.getMinimumWidth(),
                       k.getMinimumHeight(), k.getMaximumWidth(), k.getMaximumHeight());
    }
    double r[4] = {0, 0, 0, 0};
    // The assoc's rectangle is preferred and the window's bounds stand in when it cannot be read.
    // With neither, zeros are saved.
    if (!(x->assoc && readRect(x->assoc, "rect", r)) && x->window) {
        const auto bounds = x->window->getBounds();
        r[0] = bounds.getX();
        r[1] = bounds.getY();
        r[2] = bounds.getWidth();
        r[3] = bounds.getHeight();
    }
    const auto px = int32_t(r[0]), py = int32_t(r[1]);
    // "size" expects corners, so the far edges are computed here and pendingRect turns them back
    // into width and height. The sum is truncated as a whole: 10.7 plus 100.9 is saved as 111.
    binbuf_vinsert(b, "sssllll", receiver, window, gensym("size"), px, py, int32_t(r[0] + r[2]), int32_t(r[1] + r[3]));
    // The title word travels as its own message and is queued by titleCommand or notitleCommand on
    // replay.
    binbuf_vinsert(b, "sss", receiver, window, flag("hastitlebar", "title", "notitle"));
    binbuf_vinsert(b, "sss", receiver, window, gensym("exec"));
}

} // namespace tessel::patcherview
