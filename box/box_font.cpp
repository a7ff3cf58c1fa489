// A text box's font and how its text fits: the font attributes and their
// setters (a font change keeps the text's line layout when the class can
// measure it), text justification and colour, which live in the text
// field, and the two fitting messages: "bfixwidth" makes a box as wide as
// its text, "reline" finds the width that gives the text a wanted number
// of lines.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/settings_messages.h"
#include "box/box_internal.h"
#include "box/class_attr_meta.h"
#include "kernel/symbol.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "patcher/style.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using tessel::patcher::asPatcher;
using tessel::patcher::getterOut;

namespace tessel::box {

namespace {

// Font sizes below this are raised to it.
constexpr double kSmallestFontSize = 4.0;
// The oldest file format gave sizes in pixels of a 96-dpi screen.
constexpr double kOldestFormatSizeFactor = 1.333333333333;
// "bfixwidth" never makes a box wider than this without a view.
constexpr double kFixWidthLimit = 600.0;
// A view's visible edge keeps this margin from the box.
constexpr double kFixWidthViewMargin = 5.0;
// "reline" widens or narrows by this step up to this width.
constexpr double kRelineStep = 2.0;
constexpr double kRelineLimit = 1200.0;

// Text field justification flags.
enum : t_atom_long { kJustifyLeft = 1, kJustifyRight = 2, kJustifyCentred = 4 };

using MeasureText = void (*)(t_object *, t_symbol *, t_atom_long *, double *);
using FontFixWidth = void (*)(t_object *, t_symbol *, t_atom_long, double);
using FontChanged = void (*)(t_object *, t_symbol *);
// getlayoutinfo(field, mode, width in/out, height in/out, lines out,
// smallest width out, further height out).
using LayoutInfo = void (*)(t_object *, t_atom_long, double *, double *, t_atom_long *, double *, double *);

// Width and height go in as the space offered and come back as the field's answer, so a caller
// that needs the width it tried has to keep it in a variable of its own, as boxReline does.
struct Layout {
    double width = 0, height = 0, smallest = 0, height2 = 0;
    t_atom_long lines = 0;
};

// Asks the box's text field how its text would lay out in the given space, without changing the
// box. Returns false and leaves out untouched when there is no field or it does not answer
// "getlayoutinfo".
bool layoutAt(t_jbox *b, double width, double height, Layout *out) {
    t_object *field = boxTextField(b);
    method m = field ? zgetfn(field, gensym("getlayoutinfo")) : nullptr;
    if (!m) return false;
    out->width = width;
    out->height = height;
    // Cleared on each call because boxReline reuses one Layout for many trials. A figure the field
    // does not write must not survive from the trial before.
    out->lines = 0;
    out->smallest = 0;
    out->height2 = 0;
    reinterpret_cast<LayoutInfo>(m)(field, 1, &out->width, &out->height, &out->lines, &out->smallest,
                                    &out->height2);
    return true;
}

t_symbol *patchingRect() {
    static t_symbol *const s = gensym("patching_rect");
    return s;
}
t_symbol *presentationRect() {
    static t_symbol *const s = gensym("presentation_rect");
    return s;
}

// Symbols are unique per name, so comparing pointers is enough. Any other symbol, null included,
// reads the patching rectangle.
t_rect rectNamed(t_jbox *b, t_symbol *which) {
    return which == presentationRect() ? b->b_presentation_rect : b->b_patching_rect;
}

// Null means no field, no "gettextptr" method or no text pointer, while an empty text gives the
// empty symbol. Callers have to test for both.
t_symbol *textOf(t_jbox *b) {
    t_object *field = boxTextField(b);
    if (!field) return nullptr;
    method m = zgetfn(field, gensym("gettextptr"));
    if (!m) return nullptr;
    char *text = nullptr;
    t_atom_long size = 0;
    reinterpret_cast<void (*)(t_object *, char **, t_atom_long *)>(m)(field, &text, &size);
    return text ? gensym(text) : nullptr;
}

// The toolkit typeface's height-to-points factor for a font (1 without
// one).
double heightToPointsFactor(t_symbol *fontname, double size) {
    t_jfont *font = jfont_create(fontname ? fontname->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, size);
    if (!font) return 1.0;
    double factor = jfont_get_heighttocharheightratio(font);
    jfont_destroy(font);
    // A ratio of zero or less is replaced by 1, so the result can be divided by.
    return factor > 0 ? factor : 1.0;
}

// --- attribute handlers ---

t_max_err setFontname(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    // Without arguments, or with an atom that is neither a symbol nor a string, the name becomes
    // empty; the call is not refused.
    t_symbol *name = gensym("");
    if (ac > 0 && av && (av->a_type == ATOMTYPE_SYM || atomisstring(av))) name = atom_getsym(av);
    // The setters leave the fields to jbox_setfont. Storing the name here first would make its
    // measurement of the old layout use the new font.
    jbox_setfont(&b->b_ob, gensym("fontname"), name, b->b_fontsize, b->b_fontface, b->b_textjustification);
    return KERNEL_ERR_NONE;
}

t_max_err setFontface(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    t_atom_long face = 0;
    if (ac < 1 || !av || !boxFontFaceFromAtom(av, &face)) return KERNEL_ERR_NONE;
    // A number outside 0 to 3 gets this far unchanged and is turned into 0 when jbox_setfont
    // stores it.
    jbox_setfont(&b->b_ob, gensym("fontface"), b->b_fontname, b->b_fontsize, face, b->b_textjustification);
    return KERNEL_ERR_NONE;
}

t_max_err setFontsize(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    // The size rule reads the box's current font name. In a patcher of file version 0 the result
    // therefore depends on whether the name was set before the size.
    jbox_setfont(&b->b_ob, gensym("fontsize"), b->b_fontname, boxFontSizeByRule(b, atom_getfloat(av)), b->b_fontface,
                 b->b_textjustification);
    return KERNEL_ERR_NONE;
}

} // namespace

// Turns a size as given into the size to store. With file version 0 and a font whose factor is
// 1.2, a size of 12 becomes 12 * 1.3333 / 1.2, about 13.33. In other patchers, or without one,
// only the lower bound applies.
double boxFontSizeByRule(t_jbox *b, double size) {
    t_jpatcher *p = asPatcher(b->b_patcher);
    if (p && p->fileversion == 0) {
        // The factor is taken for the size as given, before conversion, and for the regular face
        // whatever the box's own face is.
        double factor = heightToPointsFactor(b->b_fontname, size);
        size = size * kOldestFormatSizeFactor / (factor > 0 ? factor : 1.0);
    }
    // The bound comes after the conversion: with a factor of 1, an old 3.5 becomes about 4.67 and
    // stays, while an old 2 becomes about 2.67 and is raised to 4.
    return size < kSmallestFontSize ? kSmallestFontSize : size;
}

// Reads a face from a number or from one of three names. A number is passed on without a range
// check, so whoever stores it has to limit it. False means another atom type, and face is then
// left unwritten.
bool boxFontFaceFromAtom(const t_atom *a, t_atom_long *face) {
    if (a->a_type == ATOMTYPE_LONG) {
        *face = a->a_w.w_long;
        return true;
    }
    if (a->a_type != ATOMTYPE_SYM) return false;
    static t_symbol *const sBold = gensym("bold"), *const sItalic = gensym("italic"),
                           *const sBoth = gensym("bold_italic");
    // An unknown name counts as regular and still succeeds, so setting the face to a misspelt word
    // removes bold and italic.
    t_symbol *s = a->a_w.w_sym;
    *face = s == sBold ? 1 : s == sItalic ? 2 : s == sBoth ? 3 : 0;
    return true;
}

namespace {

// A field still owed is not made for its colour: the colour it would take
// is answered.
t_max_err getTextcolor(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    // The debt is looked at before boxTextField is called, because that call may make the field. A
    // box that owes its field but has no colour slot still goes on to boxTextField.
    const OwedTextColour *owed = textFieldOwed(b) ? owedTextColourSlotOf(&b->b_ob) : nullptr;
    t_object *field = owed ? nullptr : boxTextField(b);
    // With neither a field nor an owed colour the answer is zero atoms and no error, so callers
    // have to look at the count.
    if (!field && !owed) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    // Opaque black stands in should the field's colour not be written.
    float rgba[4] = {0, 0, 0, 1};
    if (owed) {
        const double held[4] = {owed->rgba.red, owed->rgba.green, owed->rgba.blue, owed->rgba.alpha};
        for (int i = 0; i < 4; ++i) rgba[i] = float(held[i]);
    } else {
        textFieldColour(field, rgba);
    }
    t_atom *out = getterOut(ac, av, 4);
    if (!out) return KERNEL_ERR_OUT_OF_MEM;
    for (t_atom_long i = 0; i < *ac; ++i) atom_setfloat(out + i, rgba[i]);
    return KERNEL_ERR_NONE;
}

// The colour in the field's float precision, as a float array sets it.
t_jrgba inFieldPrecision(const t_atom *av) {
    // Reads four atoms, so the caller checks the count first. The rounding makes an owed colour
    // read back just as one that went through a field's floats: 0.1 comes back as about
    // 0.100000001.
    return t_jrgba{float(atom_getfloat(av)), float(atom_getfloat(av + 1)), float(atom_getfloat(av + 2)),
                   float(atom_getfloat(av + 3))};
}

// A field still owed is not made for it: it takes the colour when made.
t_max_err setTextcolor(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    // Fewer than four components change nothing and report no error; a colour is never set in
    // part.
    if (ac < 4 || !av) return KERNEL_ERR_NONE;
    if (OwedTextColour *owed = textFieldOwed(b) ? owedTextColourSlotOf(&b->b_ob) : nullptr) {
        *owed = OwedTextColour{inFieldPrecision(av), true};
        return KERNEL_ERR_NONE;
    }
    if (t_object *field = boxTextField(b)) setTextFieldColour(field, inFieldPrecision(av));
    return KERNEL_ERR_NONE;
}

using FontGetter = t_max_err (*)(t_jbox *, t_object *, t_atom_long *, t_atom **);
using FontSetter = t_max_err (*)(t_jbox *, t_object *, t_atom_long, t_atom *);

// Declares one attribute and marks it as a box attribute. A null getter leaves reading to the
// default one, which takes the value at the offset, so the offset must then be that of a real
// field of the given type. A size above 1 makes an array attribute.
void declareOne(t_class *c, const char *name, const char *type, size_t offset, int32_t flags, FontGetter get,
                FontSetter set, int32_t size = 1) {
    method g = reinterpret_cast<method>(get), s = reinterpret_cast<method>(set);
    flags |= ATTR_FLAG_BOX;
    t_object *a = size > 1 ? attr_offset_array_new(name, gensym(type), size, flags, g, s, 0, int32_t(offset))
                           : attr_offset_new(name, gensym(type), flags, g, s, int32_t(offset));
    // The attribute has to be in the class before the next call, which finds it there by name.
    class_addattr(c, a);
    t_atom one;
    atom_setlong(&one, 1);
    class_attr_addattr_atoms(c, name, "jboxattr", gensym("long"), 0, 1, &one);
}

// With parse the text is split into atoms, and a quoted part such as "bold italic" stays one
// entry. Without it the text is kept as one symbol, so a label may contain spaces.
void meta(t_class *c, const char *name, const char *key, const char *text, bool parse = false) {
    if (parse) {
        class_attr_addattr_parse(c, name, key, gensym("atom"), 0, text);
        return;
    }
    classAttrSymbol(c, name, key, text);
}

// "bfixwidth": as wide as the text (a rectangle name or a view may say
// which rectangle and how wide the view lets it grow).
void *boxFixwidth(t_jbox *b, t_symbol *, t_atom_long ac, t_atom *av) {
    if (!boxTextField(b)) return nullptr;
    t_symbol *which = patchingRect();
    t_object *view = nullptr;
    if (ac > 0 && av) {
        // An empty symbol is passed over and the patching rectangle stays chosen.
        if (av->a_type == ATOMTYPE_SYM && av->a_w.w_sym && *av->a_w.w_sym->s_name) which = av->a_w.w_sym;
        else if (av->a_type == ATOMTYPE_OBJ) {
            view = static_cast<t_object *>(av->a_w.w_obj);
            if (view && object_attr_getlong(view, gensym("presentation"))) which = presentationRect();
        }
    }
    t_rect r = rectNamed(b, which);
    // A box that is not in the presentation and has no presentation size yet has nothing to fit
    // there.
    if (which == presentationRect() && !b->b_presentation && (r.width <= 0 || r.height <= 0)) return nullptr;
    t_symbol *text = textOf(b);
    if (!text || !*text->s_name) return nullptr;
    double limit = kFixWidthLimit;
    if (view) {
        t_rect visible{};
        if (method m = zgetfn(view, gensym("getvisiblecanvasrect"))) {
            reinterpret_cast<void (*)(t_object *, t_rect *)>(m)(view, &visible);
            // The limit is the distance from the box's left edge to the view's right edge, less
            // the margin. A view showing 0 to 800 leaves a box at 700 a limit of 95. This replaces
            // the fixed 600, so a wide view can allow more than that.
            limit = visible.x + visible.width - r.x - kFixWidthViewMargin;
        }
    }
    Layout l;
    // The text is laid out in the widest space allowed, so that it wraps only where the limit
    // forces it to.
    if (!layoutAt(b, limit, r.height, &l)) return nullptr;
    double height = std::max(l.height, l.height2);
    // Two units are added to the text's width, and the result is not less than
    // jbox_minimumiowidth. The ratio multiplies afterwards and so scales that minimum too: a text
    // width of 98 gives 100, and 110 with a ratio of 1.1.
    double width = std::max(l.width + 2, double(jbox_minimumiowidth(&b->b_ob)));
    width *= tessel::app::interfaceSettings().fixedWidthRatio;
    jbox_rectchanged(&b->b_ob, which, float(r.x), float(r.y), float(width), float(height));
    tellPatcher(b, gensym("textchanged"));
    return nullptr;
}

// "reline": the width that gives the text n lines (0: one).
void boxReline(t_jbox *b, t_symbol *which, t_atom_long n) {
    t_object *field = boxTextField(b);
    // A field that uses an ellipsis is left as it is.
    if (!field || object_attr_getlong(field, gensym("useellipsis"))) return;
    if (which != presentationRect()) which = patchingRect();
    // A count above zero starts a search for exactly that many lines. Zero or less only tries to
    // bring a text of two lines back to one, and gives up sooner.
    const bool explicitCount = n > 0;
    if (!explicitCount) n = 1;
    t_rect r = rectNamed(b, which);
    const double c = r.width;
    double d = r.height;
    Layout l;
    if (!layoutAt(b, c, d, &l)) return;
    // The height is only ever raised here, so the paths that pass d on never make the box lower
    // than it was.
    d = std::max(d, l.height);
    // The count is already right, or there is no line to count. The box is widened only if it is
    // narrower than the smallest width the field reports.
    if (l.lines == n || l.lines == 0) {
        if (l.smallest > c) jbox_rectchanged(&b->b_ob, which, r.x, r.y, l.smallest, d);
        return;
    }
    if (explicitCount) {
        // Fewer lines need a wider box and more lines a narrower one, so the direction is fixed
        // once from the first layout.
        const double step = n < l.lines ? kRelineStep : -kRelineStep;
        const double smallest = l.smallest;
        // The search starts one step away from the present width or the smallest one, whichever is
        // larger. At width 100 with three lines, asking for two tries 102, 104 and so on; asking
        // for four tries 98, 96 and downwards.
        double w = std::max(c, smallest) + step;
        // The result need not be tested, as the field has already answered the first query.
        layoutAt(b, w, d, &l);
        while (l.lines != n) {
            // The bounds are checked only after a trial has missed, so a width just past the limit
            // is still taken when it gives n lines. A failed search goes back to the starting
            // width, or to the smallest if that is larger. These two exits are what end the loop.
            if (w < l.smallest || w > kRelineLimit) {
                w = std::max(c, l.smallest);
                break;
            }
            w += step;
            layoutAt(b, w, d, &l);
        }
        jbox_rectchanged(&b->b_ob, which, r.x, r.y, w, l.height);
        tellPatcher(b, gensym("textchanged"));
        return;
    }
    // Only a text of exactly two lines is tried, at a width one fifth larger: a box 100 wide is
    // tested at 120. If the second line goes, the box takes the smallest width of that trial.
    // Longer texts keep their width.
    if (l.lines == 2) {
        Layout wider;
        layoutAt(b, c * 1.2, d, &wider);
        if (wider.lines != 2) jbox_rectchanged(&b->b_ob, which, r.x, r.y, wider.smallest, d);
    }
}

// A styled font attribute set to a value other than the one its chain
// gives becomes the box's own before the box is fitted to it, so the fit
// measures the new font, not the style's. The style setter makes it the
// box's own as well, after the setter; a value equal to the chain's stays
// inherited.
void adoptSetFont(t_jbox *b, t_symbol *attrname) {
    // Must run after the new values are stored, since it compares the box's fields with the chain.
    // Boxes not yet ready are left alone.
    if (!(b->b_state & JBOX_STATE_READY) || !attrname) return;
    t_object *attr = object_attr_get(&b->b_ob, attrname);
    if (!attr || !tessel::patcher::style_attrisstyleable(attr)) return;
    // Without the inherited bit the value is the box's own already.
    if (!(tessel::patcher::object_attr_getinheritflags(&b->b_ob, attrname) & 1)) return;
    t_atom own;
    if (attrname == gensym("fontname")) atom_setsym(&own, b->b_fontname);
    else if (attrname == gensym("fontsize")) atom_setfloat(&own, b->b_fontsize);
    else if (attrname == gensym("fontface")) atom_setlong(&own, b->b_fontface);
    else return;
    // The inherited mark is cleared without a notice, so nothing reacts to the font before the box
    // has been fitted.
    if (tessel::patcher::object_attr_valuediffers(&b->b_ob, attrname, 1, &own))
        tessel::patcher::object_attr_setinherited_nonotify(&b->b_ob, attrname, 0, 0);
}

} // namespace

// Name, face and size live in fields of the box and use the default getter. The text colour lives
// in the text field, so it needs a getter as well as a setter. Each attribute is declared before
// its metadata, which is attached by name.
void declareFontAttributes(t_class *c) {
    declareOne(c, "fontname", "symbol", offsetof(t_jbox, b_fontname), 0, nullptr, setFontname);
    classAttrLong(c, "fontname", "save", 1);
    classAttrLong(c, "fontname", "paint", 1);
    meta(c, "fontname", "style", "font");
    meta(c, "fontname", "label", "Font Name");
    meta(c, "fontname", "category", "Font");
    declareOne(c, "fontface", "char", offsetof(t_jbox, b_fontface), 0, nullptr, setFontface);
    classAttrLong(c, "fontface", "save", 1);
    classAttrLong(c, "fontface", "paint", 1);
    meta(c, "fontface", "style", "enumindex");
    // The order matters: an entry's position, counted from 0, is the face number stored, so "bold
    // italic" is 3.
    meta(c, "fontface", "enumvals", "regular bold italic \"bold italic\"", true);
    meta(c, "fontface", "label", "Font Style");
    meta(c, "fontface", "category", "Font");
    declareOne(c, "fontsize", "float64", offsetof(t_jbox, b_fontsize), 0, nullptr, setFontsize);
    classAttrLong(c, "fontsize", "save", 1);
    classAttrLong(c, "fontsize", "paint", 1);
    meta(c, "fontsize", "style", "enum");
    // These are choices to offer, not a limit: setFontsize takes other sizes too, down to its
    // lower bound.
    meta(c, "fontsize", "enumvals", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72", true);
    meta(c, "fontsize", "label", "Font Size");
    meta(c, "fontsize", "category", "Font");
    // The offset of 0 does not name a field, as both handlers go to the text field or to the
    // colour owed to it.
    declareOne(c, "textcolor", "float64", 0, 0, getTextcolor, setTextcolor, 4);
    meta(c, "textcolor", "style", "rgba");
    meta(c, "textcolor", "label", "Text Color");
    meta(c, "textcolor", "category", "Color");
    classAttrLong(c, "textcolor", "paint", 1);
    classAttrLong(c, "textcolor", "save", 1);
    // Read only: the flags bar setting it, and the setter answers with an error should it be
    // reached.
    declareOne(c, "boxatoms", "atom", 0, ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET, getBoxAtomsAttr,
               [](t_jbox *, t_object *, t_atom_long, t_atom *) -> t_max_err { return KERNEL_ERR_GENERIC; }, 1024);
    classAttrLong(c, "boxatoms", "invisible", 1);
}

void declareFontMessages(t_class *c, int32_t flags) {
    if (flags & JBOX_TEXTFIELD) {
        // "bfixwidth" takes atoms and can be sent as a message. "reline" below takes a plain
        // symbol and number, so it is declared for calls from C only.
        if (flags & JBOX_FIXWIDTH) class_addmethod(c, reinterpret_cast<method>(boxFixwidth), "bfixwidth", ATOMTYPE_GIMME, 0);
        class_addmethod(c, reinterpret_cast<method>(boxReline), "reline", ATOMTYPE_CANT, 0);
    }
}

} // namespace tessel::box

using namespace tessel::box;

void tessel::box::setTextFieldColour(t_object *field, const t_jrgba &rgba) {
    static t_symbol *const sTextcolor = gensym("textcolor");
    t_atom colour[4];
    atom_setfloat(colour, rgba.red);
    atom_setfloat(colour + 1, rgba.green);
    atom_setfloat(colour + 2, rgba.blue);
    atom_setfloat(colour + 3, rgba.alpha);
    setTextFieldAttribute(field, sTextcolor, 4, colour);
}

void jbox_settextjustification(t_object *box, t_atom_long value) {
    t_jbox *b = asBox(box);
    if (!b) return;
    // Stored before the field is looked at, so that a field made later finds it. Values outside 0
    // to 2 become 0, left.
    b->b_textjustification = uint8_t(value >= 0 && value <= 2 ? value : 0);
    // A field still owed takes the box's justification when it is made.
    if (!b->b_textfield) return;
    // The box's numbers are not the field's flags: 0, 1 and 2 for left, centred and right become
    // 1, 4 and 2.
    t_atom_long flag = b->b_textjustification == 1 ? kJustifyCentred : b->b_textjustification == 2 ? kJustifyRight
                                                                                                     : kJustifyLeft;
    static t_symbol *const sJustification = gensym("justification"), *const sIsediting = gensym("isediting");
    setTextFieldLong(b->b_textfield, sJustification, flag);
    if (object_attr_getlong(b->b_textfield, sIsediting))
        object_method(b->b_textfield, gensym("textchanged"));
}

// Stores all four font values together. If the class has "measuretext", the line count and width
// ratio are taken under the old font, and "fontfixwidth" then fits the box to them under the new
// one.
void jbox_setfont(t_object *box, t_symbol *attrname, t_symbol *fontname, double fontsize, t_atom_long fontface,
                  t_atom_long justification) {
    t_jbox *b = asBox(box);
    if (!b) return;
    static t_symbol *const sMeasure = gensym("measuretext");
    static t_symbol *const sFix = gensym("fontfixwidth");
    method measure = zgetfn(box, sMeasure);
    // A face outside 0 to 3 or a justification outside 0 to 2 becomes 0, and a null name becomes
    // the empty symbol. The size is stored as given; setFontsize applies the lower bound before it
    // calls.
    auto store = [&] {
        b->b_fontsize = fontsize;
        b->b_fontname = fontname ? fontname : gensym("");
        b->b_fontface = uint8_t(fontface < 0 || fontface > 3 ? 0 : fontface);
        b->b_textjustification = uint8_t(justification < 0 || justification > 2 ? 0 : justification);
    };
    if (measure) {
        t_atom_long lines[2] = {1, 1};
        double ratio[2] = {1, 1};
        // Figures kept by jbox_savetextmetrics take the place of measuring now. They serve one
        // change only and are freed here, so the next change measures the box afresh.
        if (b->b_textmetrics) {
            lines[0] = b->b_textmetrics->patching_lines;
            lines[1] = b->b_textmetrics->presentation_lines;
            ratio[0] = b->b_textmetrics->patching_widthratio;
            ratio[1] = b->b_textmetrics->presentation_widthratio;
            sysmem_freeptr(b->b_textmetrics);
            b->b_textmetrics = nullptr;
        } else {
            reinterpret_cast<MeasureText>(measure)(box, patchingRect(), &lines[0], &ratio[0]);
            if (b->b_presentation) reinterpret_cast<MeasureText>(measure)(box, presentationRect(), &lines[1], &ratio[1]);
        }
        // This has to stay between measuring and fitting: earlier, the old layout would be
        // measured in the new font; later, the box would be fitted to the old one.
        store();
        adoptSetFont(b, attrname);
        if (method fix = zgetfn(box, sFix)) {
            reinterpret_cast<FontFixWidth>(fix)(box, patchingRect(), lines[0], ratio[0]);
            if (b->b_presentation) reinterpret_cast<FontFixWidth>(fix)(box, presentationRect(), lines[1], ratio[1]);
        }
    } else {
        store();
        adoptSetFont(b, attrname);
    }
    static t_symbol *const sFontchanged = gensym("fontchanged");
    // A class with "fontchanged" is told which attribute changed and is not redrawn from here; the
    // others are simply redrawn.
    if (method changed = zgetfn(box, sFontchanged)) reinterpret_cast<FontChanged>(changed)(box, attrname);
    else jbox_redraw(b);
}

// Measures the text in the present font and leaves the figures on the box for the next
// jbox_setfont. Nothing is kept for a class without a "fontname" attribute or a "measuretext"
// method.
void jbox_savetextmetrics(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b || !object_attr_get(box, gensym("fontname"))) return;
    method measure = zgetfn(box, gensym("measuretext"));
    if (!measure) return;
    // Cleared memory, so the presentation figures stay 0 for a box that is not in the
    // presentation.
    auto *m = reinterpret_cast<t_jbox_textmetrics *>(sysmem_newptrclear(sizeof(t_jbox_textmetrics)));
    if (!m) return;
    t_atom_long lines = 1;
    double ratio = 1;
    reinterpret_cast<MeasureText>(measure)(box, patchingRect(), &lines, &ratio);
    m->patching_lines = int32_t(lines);
    m->patching_widthratio = ratio;
    if (b->b_presentation) {
        reinterpret_cast<MeasureText>(measure)(box, presentationRect(), &lines, &ratio);
        m->presentation_lines = int32_t(lines);
        m->presentation_widthratio = ratio;
    }
    // Earlier figures go only once the new ones are complete, so a failed allocation leaves them
    // in place. The box then owns the new block until jbox_setfont or another save frees it.
    sysmem_freeptr(b->b_textmetrics);
    b->b_textmetrics = m;
}
