// The subpatcher inlet and outlet boxes ("inlet", "outlet"): each gives the
// patcher it sits in one more inlet or outlet, which the enclosing box
// shows. An inlet box's outlet forwards what reaches the patcher's inlet;
// an outlet box's inlet forwards to the patcher's outlet (the kernel joins
// the cords on either side directly). The enclosing box's inlets and
// outlets follow the left-to-right order of these boxes, and its cords
// keep their inlet or outlet objects when the order changes.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "box/box_internal.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "object/class_record.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "tessel/app/translation.h"
#include "box/box_view_services.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using tessel::patcher::asPatcher;

namespace tessel::box {

namespace {

// No border, drawn last, grows in height only.
constexpr int32_t kIoBoxFlags = JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWY;
constexpr size_t kAssistLength = 512;
// A box narrower than this shows its triangle alone.
constexpr double kLabelledWidth = 14;
// The label's font size, and its rectangle, as fractions of the width.
constexpr double kLabelSize = 0.4;
constexpr double kLabelX = 0.2, kLabelWidth = 0.6, kLabelHeight = 0.5;
constexpr double kInletLabelY = 0.05, kOutletLabelY = 0.45;
// atom_gettext's flag for symbols written without quotes.
constexpr int32_t kBareSymbols = 2;
// The label's colour while the patcher gives its text colour no value.
constexpr t_jrgba kUnsetTextColour{0, 0, 0, 1};

// One layout serves both classes, with isOutlet telling them apart. The t_jbox must stay first,
// because boxOfLink and the message methods reach this type by casting plain object pointers.
struct SubpatcherIoBox {
    t_jbox b;
    // Held as void because its type follows isOutlet, which must be checked before any cast. It is
    // null once ioBoxFree has let it go.
    void *link;          // the patcher's inlet (inlet box) or outlet (outlet box)
    t_symbol *comment;   // the user's description
    t_object *patcher;   // the patcher the box sits in
    int32_t index;       // 1-based among the enclosing box's inlets or outlets; 0 without one
    t_jrgba tricolor;
    uint8_t isOutlet;
};

t_class *inletBoxClass = nullptr;
t_class *outletBoxClass = nullptr;

// Compares the class itself and answers false for null. It must be asked before an owner is cast
// to SubpatcherIoBox, since a link's other end need not be one of these boxes.
bool isIoBox(t_object *o, bool outlet) {
    return o && object_class(o) == (outlet ? outletBoxClass : inletBoxClass);
}

// The box that shows the patcher inside another, or null.
t_object *enclosingBox(SubpatcherIoBox *x) {
    t_jpatcher *p = asPatcher(x->patcher);
    return p ? p->box : nullptr;
}

// The object that owns the patcher's inlets and outlets.
t_object *linkOwner(SubpatcherIoBox *x) { return x->patcher; }

// The box whose inlet or outlet this link is: the inlet box whose outlet
// the inlet forwards to, the outlet box whose inlet forwards to the outlet.
SubpatcherIoBox *boxOfLink(void *link, bool outlet) {
    if (!link) return nullptr;
    if (outlet) {
        // The way back from an outlet is the forwardSource that ioBoxNew records. The owner is
        // read only after isInlet has accepted that pointer.
        t_inlet *source = static_cast<t_outlet *>(link)->forwardSource;
        t_object *owner = tessel::kernel::isInlet(source) ? source->owner : nullptr;
        return isIoBox(owner, true) ? reinterpret_cast<SubpatcherIoBox *>(owner) : nullptr;
    }
    auto *in = static_cast<t_inlet *>(link);
    // The way back from an inlet is its receiver, the inlet box's own outlet. Other receivers are
    // possible, so isOutlet is asked before the cast.
    t_object *dest = in->receiver;
    t_object *owner = dest && tessel::kernel::isOutlet(dest) ? reinterpret_cast<t_outlet *>(dest)->owner : nullptr;
    return isIoBox(owner, false) ? reinterpret_cast<SubpatcherIoBox *>(owner) : nullptr;
}

// A link with no box behind it counts as standing at 0, so it sorts before the boxes at positive
// x.
double sortValue(void *link, bool outlet) {
    SubpatcherIoBox *box = boxOfLink(link, outlet);
    return box ? box->b.b_patching_rect.x : 0;
}

// Counts along the owner's chain until it meets this box's link, so the third outlet gives 3. The
// answer is 0 when the patcher is not shown by a box, when that box holds no object, or when the
// link is not in the chain.
int32_t computeIndex(SubpatcherIoBox *x) {
    t_object *box = enclosingBox(x);
    if (!box || !jbox_get_object(box)) return 0;
    t_object *owner = linkOwner(x);
    int32_t position = 1;
    if (x->isOutlet) {
        for (t_outlet *o = static_cast<t_outlet *>(owner->o_outlet); o; o = o->next, ++position)
            if (o == x->link) return position;
    } else {
        // The inlet slot may hold an obex container in place of a chain of inlets; walking that as
        // t_inlet would read the wrong type.
        if (tessel::kernel::isObexContainer(owner->o_inlet)) return 0;
        for (auto *in = static_cast<t_inlet *>(owner->o_inlet); in; in = in->next, ++position)
            if (in == x->link) return position;
    }
    return 0;
}

// Moves the link to its place by the x of the box that made it: before the
// first other link standing at or right of it (so among equal positions
// the one moved goes first).
void sortLink(SubpatcherIoBox *x, t_object *box) {
    // Only this one link moves and the others keep their order, so the chain stays sorted if it
    // was sorted before. With others at 10, 50 and 90, a link moved to 50 lands between 10 and 50.
    t_object *owner = linkOwner(x);
    const bool outlet = x->isOutlet;
    const double mine = x->b.b_patching_rect.x;
    // The link is briefly out of the chain while it moves, so unlinking and relinking share one
    // critical region; others that take the region see the chain only before or after.
    critical_enter(nullptr);
    if (outlet) {
        auto **head = reinterpret_cast<t_outlet **>(&owner->o_outlet);
        auto *me = static_cast<t_outlet *>(x->link);
        for (t_outlet **p = head; *p; p = &(*p)->next)
            if (*p == me) {
                *p = me->next;
                break;
            }
        // The link is already out of the chain here, so it is not compared with itself. An empty
        // chain, or one where everything stands further left, leaves "at" on the final null and
        // the link goes last.
        t_outlet **at = head;
        while (*at && sortValue(*at, true) < mine) at = &(*at)->next;
        me->next = *at;
        *at = me;
    } else if (!tessel::kernel::isObexContainer(owner->o_inlet)) {
        // The same two steps on the inlet chain. With an obex container in the slot the order is
        // left alone, yet the cords are still renumbered below.
        auto **head = reinterpret_cast<t_inlet **>(&owner->o_inlet);
        auto *me = static_cast<t_inlet *>(x->link);
        for (t_inlet **p = head; *p; p = &(*p)->next)
            if (*p == me) {
                *p = me->next;
                break;
            }
        t_inlet **at = head;
        while (*at && sortValue(*at, false) < mine) at = &(*at)->next;
        me->next = *at;
        *at = me;
    }
    critical_exit(nullptr);
    if (!box) return;
    // One flag of the two is true: the first asks for the inlet side, the second for the outlet
    // side. The cords come before the message, so whoever hears it finds them in the new order.
    renumberBoxCords(box, !outlet, outlet);
    tellPatcher(asBox(box), gensym("inletoutlet"));
    if (t_jbox *b = asBox(box)) jbox_redraw(b);
}

// --- messages ---

void *ioBoxImbed(SubpatcherIoBox *x, t_object *box) {
    if (!box) return nullptr;
    void *skip = nullptr;
    // A box carrying this obex entry opts out, and the link stays where ioBoxNew appended it; the
    // value found is not looked at. ioBoxMoved does not ask, so a later move sorts all the same.
    if (object_obex_lookup(box, gensym("##noimbedinoutlets##"), &skip) == KERNEL_ERR_NONE) return nullptr;
    sortLink(x, box);
    return nullptr;
}

// Moving the box renumbers the enclosing box's inlets or outlets, and its
// siblings' numbers with them.
void *ioBoxMoved(SubpatcherIoBox *x) {
    t_object *box = enclosingBox(x);
    if (box) sortLink(x, box);
    jbox_redraw(&x->b);
    t_jpatcher *p = asPatcher(x->patcher);
    if (p && !p->freeing) jbox_redrawinletoutletboxes(&x->b);
    return nullptr;
}

t_atom_long ioBoxGetindex(SubpatcherIoBox *x) {
    x->index = computeIndex(x);
    return x->index;
}

void *ioBoxJsave(SubpatcherIoBox *x, t_dictionary *d) {
    if (!d) return nullptr;
    // The number is worked out again here, so the saved index follows the present order even if
    // the box was not painted since a change.
    ioBoxGetindex(x);
    dictionary_appendstring(d, gensym("comment"), x->comment ? x->comment->s_name : "");
    dictionary_appendlong(d, gensym("index"), x->index);
    return nullptr;
}

void *ioBoxAssist(SubpatcherIoBox *x, void *, t_atom_long, t_atom_long, char *text) {
    if (!text) return nullptr;
    if (x->comment && *x->comment->s_name) {
        std::snprintf(text, kAssistLength, "\"%s\"", x->comment->s_name);
        return nullptr;
    }
    const char *fallback = x->isOutlet ? "Sends Messages Out Patcher's Outlet" : "Outputs Incoming Messages to Patcher";
    t_symbol *shown = symbol_tr(gensym(fallback));
    // Passed through "%s" so that a percent sign in a translation is printed and not read as a
    // format.
    std::snprintf(text, kAssistLength, "%s", shown ? shown->s_name : fallback);
    return nullptr;
}

// The triangle in a unit square, pointing down: the inlet box's at the
// bottom, the outlet box's at the top.
constexpr double kInletTriangle[3][2] = {{0.25, 0.6}, {0.5, 0.9}, {0.75, 0.6}};
constexpr double kOutletTriangle[3][2] = {{0.25, 0.1}, {0.5, 0.4}, {0.75, 0.1}};

void fillRgba(t_jgraphics *g, const t_jrgba &c) {
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_fill(g);
}

void *ioBoxPaint(SubpatcherIoBox *x, t_object *view) {
    // The number is checked before anything is drawn, even when there is no context. Storing it
    // before asking for the siblings' redraw means the next paint finds no difference and does not
    // ask again.
    const int32_t index = computeIndex(x);
    if (index != x->index) {
        x->index = index;
        t_jpatcher *p = asPatcher(x->patcher);
        if (p && !p->freeing) jbox_redrawinletoutletboxes(&x->b);
    }
    t_jgraphics *g = viewDrawingContext(view);
    if (!g) return nullptr;
    t_rect r{};
    jbox_get_rect_for_view(&x->b.b_ob, view, &r);
    t_object *patcher = x->b.b_patcher;
    t_jrgba background{}, text{};
    object_attr_getjrgba(patcher, gensym("bgcolor"), &background);
    object_attr_getjrgba(patcher, gensym("textcolor_inverse"), &text);
    // A text colour that was not read keeps its alpha of 0, and a fully transparent one looks the
    // same here; both become opaque black.
    if (text.alpha <= 0) text = kUnsetTextColour;
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    fillRgba(g, background);
    if (r.width > 0 && r.height > 0) {
        jgraphics_save(g);
        // The unit-square corners are stretched to the box: at 30 by 30 the inlet's tip (0.5, 0.9)
        // lands at (15, 27). The save and restore keep this scale off the label.
        jgraphics_scale(g, r.width, r.height);
        const auto &corners = x->isOutlet ? kOutletTriangle : kInletTriangle;
        jgraphics_move_to(g, corners[0][0], corners[0][1]);
        jgraphics_line_to(g, corners[1][0], corners[1][1]);
        jgraphics_line_to(g, corners[2][0], corners[2][1]);
        jgraphics_close_path(g);
        fillRgba(g, x->tricolor);
        jgraphics_restore(g);
    }
    if (r.width < kLabelledWidth) return nullptr;
    char label[32];
    // An index of 0 leaves no number to show, as in a patcher opened on its own, so a letter
    // stands in.
    if (index) std::snprintf(label, sizeof label, "%ld", long(index));
    else std::snprintf(label, sizeof label, "%s", x->isOutlet ? "o" : "i");
    t_symbol *family = object_attr_getsym(patcher, gensym("fontname"));
    // jfont_create takes the global font scale into the size itself.
    t_jfont *font = jfont_create(family ? family->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL,
                                 r.width * kLabelSize);
    t_jtextlayout *layout = font ? jtextlayout_create() : nullptr;
    if (layout) {
        const double y = r.width * (x->isOutlet ? kOutletLabelY : kInletLabelY);
        jtextlayout_set(layout, label, font, r.width * kLabelX, y, r.width * kLabelWidth, r.width * kLabelHeight,
                        JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, 0);
        jtextlayout_settextcolor(layout, &text);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    if (font) jfont_destroy(font);
    return nullptr;
}

// The older text form's line: "patching_rect" a square of the third
// number's side at the first two, and "comment" the text the line before
// left in the shared list.
void *ioBoxStdargs(t_dictionary *d, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!d) return nullptr;
    if (argc >= 3 && argv) {
        t_atom r[4];
        // The numbers are read as whole ones: 10 20 30 becomes the rectangle 10 20 30 30. Fewer
        // than three add no rectangle.
        for (int i = 0; i < 3; ++i) atom_setfloat(r + i, double(atom_getlong(argv + i)));
        r[3] = r[2];
        dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    }
    t_symbol *shared = gensym("g_inout_binlet");
    // The symbol's s_thing is the hand-over slot between two lines of the file; when it is empty
    // there is no comment to take.
    auto *list = static_cast<t_binbuf *>(static_cast<void *>(shared->s_thing));
    if (!list) return nullptr;
    std::vector<t_atom> atoms;
    t_atom_long type = 0, value = 0;
    t_atom a;
    while (binbuf_getatom(list, &type, &value, &a) == 0) atoms.push_back(a);
    char *text = nullptr;
    t_atom_long size = 0;
    if (!atoms.empty() && atom_gettext(t_atom_long(atoms.size()), atoms.data(), &size, &text, kBareSymbols) ==
                              KERNEL_ERR_NONE &&
        text) {
        dictionary_appendstring(d, gensym("comment"), text);
        sysmem_freeptr(text);
    }
    // The slot is emptied before the list is freed, so the next box's line cannot pick up this
    // text or a dead pointer.
    shared->s_thing = nullptr;
    object_free(list);
    return nullptr;
}

void *ioBoxDrawparams(SubpatcherIoBox *, t_object *, t_jboxdrawparams *params) {
    if (!params) return nullptr;
    params->d_cornersize = 16;
    params->d_borderthickness = 0;
    return nullptr;
}

// Answers a double click by bringing up the patcher one level out, where the enclosing box sits.
// In a top-level patcher nothing happens.
void *ioBoxOpenParent(SubpatcherIoBox *x) {
    t_object *box = enclosingBox(x);
    t_jpatcher *parent = box ? tessel::patcher::patcherOfBox(box) : nullptr;
    if (parent) object_method(&parent->ob, gensym("vis"));
    return nullptr;
}

t_max_err getComment(SubpatcherIoBox *x, t_object *, t_atom_long *ac, t_atom **av) {
    // An empty description is reported as success with no atoms, so callers must look at the count
    // before the atoms.
    if (!x->comment || !*x->comment->s_name) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    t_atom *out = tessel::patcher::getterOut(ac, av, 1);
    if (!out) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(out, x->comment);
    return KERNEL_ERR_NONE;
}

t_max_err setComment(SubpatcherIoBox *x, t_object *, t_atom_long ac, t_atom *av) {
    // Cleared first, so a call with no atoms or with a number removes the description and still
    // reports success.
    x->comment = gensym("");
    if (ac > 0 && av && (av->a_type == ATOMTYPE_SYM || atomisstring(av))) x->comment = atom_getsym(av);
    return KERNEL_ERR_NONE;
}

// --- life ---

void *ioBoxNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    // One constructor serves both classes, so the name it was called by decides which is
    // allocated.
    const bool outlet = s == gensym("outlet");
    auto *x = static_cast<SubpatcherIoBox *>(object_alloc(outlet ? outletBoxClass : inletBoxClass));
    if (!x) return nullptr;
    if (jbox_new(&x->b, kIoBoxFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->isOutlet = outlet ? 1 : 0;
    x->b.b_object = &x->b.b_ob;
    x->patcher = x->b.b_patcher;
    x->comment = gensym("");
    x->tricolor = t_jrgba{0.2, 0.2, 0.2, 1};
    t_object *owner = linkOwner(x);
    if (outlet) {
        // The patcher's outlet is made first because the box's inlet takes it as its receiver. The
        // flags and forwardSource mark the pair as one forwarding path, and boxOfLink relies on
        // forwardSource.
        t_outlet *out = outlet_append(owner, nullptr, nullptr);
        t_inlet *in = out ? inlet_append(x, out, nullptr, nullptr) : nullptr;
        if (in) {
            in->flags |= tessel::kernel::kInletForwarding;
            out->flags |= tessel::kernel::kOutletForwarding;
            out->forwardSource = in;
        }
        x->link = out;
    } else {
        t_outlet *out = outlet_append(x, nullptr, nullptr);
        t_inlet *in = out ? inlet_append(owner, out, nullptr, nullptr) : nullptr;
        if (in) {
            in->flags |= tessel::kernel::kInletForwarding;
            out->flags |= tessel::kernel::kOutletForwarding;
            out->forwardSource = in;
        }
        x->link = in;
    }
    // The link was appended at the end, so it is sorted into place now if the patcher already has
    // an enclosing box; otherwise that waits for a later "imbed" or "ioboxmoved".
    if (t_object *box = enclosingBox(x)) ioBoxImbed(x, box);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("comment"), &ac, &av) == KERNEL_ERR_NONE && ac > 0) setComment(x, nullptr, ac, av);
    if (dictionary_getatoms(d, gensym("tricolor"), &ac, &av) == KERNEL_ERR_NONE && ac >= 4)
        object_attr_setvalueof(x, gensym("tricolor"), ac, av);
    object_attr_clearsetflags(x);
    jbox_ready(&x->b);
    return x;
}

void ioBoxFree(SubpatcherIoBox *x) {
    t_object *box = enclosingBox(x);
    t_jpatcher *parent = box ? tessel::patcher::patcherOfBox(box) : nullptr;
    // With a parent the link may still have cords on it, so the parent takes both down; without
    // one there are none and the link is deleted here by its own type.
    if (x->link) {
        if (parent) {
            // The parent drops the cords on the link and frees it.
            object_method(&parent->ob, gensym("freelinesconnectedto"), box, reinterpret_cast<void *>(1), x->link);
        } else if (x->isOutlet) {
            outlet_delete(static_cast<t_outlet *>(x->link));
        } else {
            inlet_delete(static_cast<t_inlet *>(x->link));
        }
        x->link = nullptr;
    }
    t_jpatcher *p = asPatcher(x->patcher);
    // The redraw request works on the box itself, so it has to come before jbox_free takes the box
    // apart.
    if (p && !p->freeing) jbox_redrawinletoutletboxes(&x->b);
    jbox_free(&x->b);
}

t_class *declareIoBoxClass(const char *name, bool outlet) {
    t_class *c = class_new(name, reinterpret_cast<method>(ioBoxNew), reinterpret_cast<method>(ioBoxFree),
                           int32_t(sizeof(SubpatcherIoBox)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return nullptr;
    // A default inlet would give an inlet box an inlet of its own; what each box has is made in
    // ioBoxNew.
    class_noinlet(&c);
    jbox_initclass(c, JBOX_FIXWIDTH);
    t_object *comment = attr_offset_new("comment", gensym("symbol"), 0, reinterpret_cast<method>(getComment),
                                        reinterpret_cast<method>(setComment), 0);
    class_addattr(c, comment);
    class_attr_addattr_parse(c, "comment", "style", gensym("symbol"), 0, "text_onesymbol");
    class_attr_addattr_parse(c, "comment", "label", gensym("symbol"), 0, "Comment");
    class_attr_addattr_parse(c, "comment", "category", gensym("symbol"), 0, "Behavior");
    // Tells the saving code that ioBoxJsave writes the description, so it is not written a second
    // time.
    class_attr_addattr_parse(c, "comment", "selfsave", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "comment", "basic", gensym("long"), 0, "1");
    class_addattr(c, attr_offset_new(outlet ? "outlet" : "inlet", gensym("object"),
                                     ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET | ATTR_FLAG_USER_NO_GET, nullptr, nullptr,
                                     int32_t(offsetof(SubpatcherIoBox, link))));
    class_addattr(c, attr_offset_array_new("tricolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(SubpatcherIoBox, tricolor))));
    class_attr_addattr_parse(c, "tricolor", "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "tricolor", "style", gensym("symbol"), 0, "rgba");
    class_attr_addattr_parse(c, "tricolor", "label", gensym("symbol"), 0, "Triangle Color");
    class_attr_addattr_parse(c, "tricolor", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 30. 30.");
    // ATOMTYPE_CANT keeps these untyped C methods from being reached by ordinary patch messages,
    // whose arguments would not match.
    class_addmethod(c, reinterpret_cast<method>(ioBoxJsave), "jsave", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxImbed), "imbed", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxMoved), "ioboxmoved", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxDrawparams), "getdrawparams", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxOpenParent), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxOpenParent), "mousedoubleclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxGetindex), "getindex", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ioBoxStdargs), "stdargs", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    return c;
}

} // namespace

void subpatcherIoInitClasses() {
    if (!inletBoxClass) inletBoxClass = declareIoBoxClass("inlet", false);
    if (!outletBoxClass) outletBoxClass = declareIoBoxClass("outlet", true);
}

} // namespace tessel::box
