// The colour well box and its component. The well keeps a fill record
// whose fields are its colour attributes, opens and closes its popup,
// serves as a colour-panel client while the popup or the panel works for
// it, and shows a caption while the pointer is over it.
#include "uikit/colour/colour_well.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "graphics/svg.h"
#include "graphics/toolkit.h"
#include "object/attribute.h"
#include "object/liveness.h"
#include "tessel/app/jcolor.h"
#include "tessel/box/jbox.h"
#include "tessel/editing/drag.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/fill.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "uikit/colour/colour_palette.h"
#include "uikit/colour/colour_panel.h"
#include "uikit/colour/colour_popup.h"

#include "uikit/colour/colour_common.h"

namespace tessel::uikit::colour {

namespace {

// Turns mouse events on a small component into messages to the well object, and turns what the
// popup and the colour panel send back into notifications for whoever observes the well. The fill
// record in the well is the shared state; the component paints partly from it and partly from its
// own copy, which setFill refreshes. showpopup opens or closes the popup, picker ties the well to
// the panel through a proxy, and wellNotify hears the popup close, attributes change and the view
// move. colorwell_initclass has to run first, because wellNew gives null until the class exists.
constexpr int32_t kWellBoxFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;
// A click this soon after the popup closed is the one that closed it.
constexpr double kReopenAfterMs = 500;
// The distance must exceed this: a pointer that moved 4 pixels still counts as a click, and 5
// starts a drag.
constexpr int kDragThreshold = 4;

class ColorWellComponent;

// The box comes first so that a pointer to the well also serves as a pointer to its box and
// object. The class reads and writes many of these fields by byte offset, so a field's C type must
// fit the attribute type given in colorwell_initclass. The memory comes from object_alloc, which
// runs no C++ constructors; that is why the component's SafePointer is held by pointer and made in
// wellNew.
struct t_colorwell {
    t_jbox box;
    t_symbol *colorattrname;
    t_atom_long popupoffset;
    // Milliseconds from nowMs, written by popupClosed and compared in mouseUp.
    double popupclosetime;
    t_symbol *preview;
    t_jrgba bgcolor;
    char draggable;
    t_symbol *dragrole;
    char isfillattr;
    t_jrgba pickercolor;
    t_jfill fill;
    t_symbol *captiontext;
    t_object *captionview;
    // Set while a popup is open. Code that frees the popup clears this field first, so that the
    // popup's own notifications no longer match it as sender.
    t_object *popup;
    t_symbol *stylemapname;
    // The component of the latest view (the view owns it).
    juce::Component::SafePointer<ColorWellComponent> *component;
    // The view last reported visible. The well is attached to it, which brings the view's
    // attribute changes to wellNotify.
    t_object *view;
    t_object *caption;
    // Made by picker when first needed and kept until dropProxy.
    t_object *proxy;
    // The well's left edge, in box coordinates, when the popup was last moved along with it.
    double lastMoveX;
};

t_class *wellClass = nullptr;

double nowMs() { return double(juce::Time::currentTimeMillis()); }

t_jrgba wellColour(t_colorwell *x) { return x->fill.color; }

// Icon and background are taken from the well once, at construction; a later change of "preview"
// or "bgcolor" is seen by the next component made. The fill is also copied, but setFill renews it.
class ColorWellComponent : public juce::Component {
public:
    explicit ColorWellComponent(t_colorwell *owner) : owner_(owner) {
        // A preview named "text" loads "cp_text.svg". With an empty name, or a picture that does
        // not load, icon_ stays null and paint draws a plain disc.
        if (owner->preview && owner->preview->s_name[0]) {
            char name[256];
            std::snprintf(name, sizeof name, "cp_%s.svg", owner->preview->s_name);
            t_jsvg *svg = nullptr;
            jsvg_load_cached(sym(name), &svg);
            if (svg && svg->drawable) icon_ = svg->drawable.get();
        }
        background_ = graphics::toolkitColour(owner->bgcolor);
        fill_ = owner->fill;
    }

    // Paint uses this copy for wells with isfillattr set; the others take their colour from the
    // well's record.
    void setFill(const t_jfill &f) {
        fill_ = f;
        repaint();
    }
    // With redraw false the new state waits for the next repaint that comes for another reason.
    void setActive(bool on, bool redraw) {
        if (active_ == on) return;
        active_ = on;
        if (redraw) repaint();
    }

    // Everything is sized from the height, with a margin of 3 pixels: a well 20 high gets a
    // picture 14 by 14, from 3 to 17. A wider well leaves the rest of its width unpainted.
    void paint(juce::Graphics &g) override {
        const int h = getHeight();
        const float b = float(h - 6);
        juce::Colour c = graphics::toolkitColour(wellColour(owner_));
        const bool translucent = wellColour(owner_).alpha != 1;
        // Only a press in about the left two thirds darkens the colour: in a well 100 wide, a
        // press at 50 does and one at 80 does not.
        if (pressed_ && 0.67 * getWidth() >= pressX_) c = c.darker(0.5f);
        if (!icon_) {
            if (owner_->isfillattr) jfill_setgraphicsfill(&fill_, 0, 0, b, b, &g);
            else g.setColour(c);
            g.fillEllipse(3, 3, b, b);
            return;
        }
        if (active_) {
            g.setColour(background_.darker(0.4f));
            g.fillRect(0, 0, h, h);
        }
        // The picture is recoloured by substitution: its opaque black becomes the well's colour or
        // fill, and its white becomes a lighter background. The three cases below choose what
        // stands in for black.
        _jsvg_remap remap;
        remap.source = icon_;
        t_dictionary *black = dictionary_new();
        if (black) {
            if (owner_->isfillattr && !translucent) {
                jgraphics_fill_todictionary(&fill_, black);
            } else if (translucent) {
                // A translucent colour is shown as it looks over black and over white, side by
                // side. The gradient points 0.49 and 0.51 lie so close that the change looks like
                // an edge. Half-transparent red gives about 0.50 0 0 on one side and 1 0.50 0.50
                // on the other. The empty dictionary made above is freed first, because
                // dictionary_sprintf makes a new one.
                const juce::Colour overBlack = juce::Colours::black.overlaidWith(c);
                const juce::Colour overWhite = juce::Colours::white.overlaidWith(c);
                object_free(black);
                black = dictionary_sprintf("@type gradient @color1 %.2f %.2f %.2f 1. @color2 %.2f %.2f %.2f 1. "
                                           "@angle 270 @proportion 0.5 @pt1 0.5 0.49 @pt2 0.5 0.51",
                                           overBlack.getFloatRed(), overBlack.getFloatGreen(),
                                           overBlack.getFloatBlue(), overWhite.getFloatRed(),
                                           overWhite.getFloatGreen(), overWhite.getFloatBlue());
            } else {
                t_jfill plain{};
                plain.color = graphics::colourFromToolkit(c);
                jgraphics_fill_todictionary(&plain, black);
            }
            if (black) remap.colours[0xff000000u] = black;
        }
        jsvg_remap_storecolor(&remap, juce::Colours::white, background_.brighter(0.8f));
        // The recolouring is done on a copy, since icon_ belongs to the shared cached document and
        // changing it would recolour the picture for its other users too.
        std::unique_ptr<juce::Drawable> copy = icon_->createCopy();
        svg_remapcolors(&remap, copy.get());
        copy->drawWithin(g, juce::Rectangle<float>(3, 3, b, b), juce::RectanglePlacement::centred, 1.0f);
    }

    void mouseEnter(const juce::MouseEvent &) override {
        hover_ = true;
        object_method(owner_, sym("showcaption"));
        repaint();
    }
    void mouseExit(const juce::MouseEvent &) override {
        hover_ = false;
        object_method(owner_, sym("hidecaption"));
        repaint();
    }
    // Records the press for paint and starts a new gesture; the popup itself waits for mouseUp, so
    // that a drag can still take over.
    void mouseDown(const juce::MouseEvent &e) override {
        pressed_ = true;
        dragStarted_ = false;
        pressX_ = e.x;
        object_method(owner_, sym("hidecaption"));
        repaint();
    }
    // Dragged further than a few pixels, a draggable well goes out as the
    // colour it stands for, when a drag container holds it.
    void mouseDrag(const juce::MouseEvent &e) override {
        // The threshold matters until a drag has begun; after that, the container's own check
        // keeps a second one from starting.
        if (!dragStarted_ && e.getDistanceFromDragStart() <= kDragThreshold) return;
        if (!owner_->draggable) return;
        auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (!container || container->isDragAndDropActive()) return;
        t_jdrag *drag = jdrag_new();
        if (!drag || jdrag_additem(drag, &owner_->box.b_ob) != KERNEL_ERR_NONE) return;
        const char *text = jdrag_tostring(drag);
        const juce::String description = text ? juce::String::fromUTF8(text) : juce::String();
        if (description.isEmpty()) return;
        hover_ = false;
        repaint();
        const int h = getHeight();
        // The drag picture is a square of the well's height, so it holds the painted part and not
        // the empty width. The size is kept at 1 or more because an image needs at least one
        // pixel.
        juce::Image image(juce::Image::ARGB, std::max(1, h), std::max(1, h), true);
        {
            juce::Graphics ig(image);
            ig.fillAll(juce::Colour(83, 88, 95));
            paintEntireComponent(ig, false);
        }
        image.multiplyAllAlphas(0.9f);
        dragStarted_ = true;
        container->startDragging(description, this, juce::ScaledImage(image));
    }
    // A release that ends a drag is not a click and opens nothing. A popup that closed 200 ms ago
    // keeps this click from reopening it; after more than 500 ms the click opens it again.
    void mouseUp(const juce::MouseEvent &) override {
        // The messages below can lead observers to remove the well's view and this component with
        // it, so members are touched afterwards only if the pointer still holds.
        juce::Component::SafePointer<ColorWellComponent> self(this);
        pressed_ = false;
        repaint();
        if (!dragStarted_) {
            object_method(owner_, sym("hidecaption"));
            if (self && nowMs() - owner_->popupclosetime > kReopenAfterMs) object_method(owner_, sym("showpopup"));
        }
        if (self) dragStarted_ = false;
    }

private:
    t_colorwell *owner_;
    juce::Drawable *icon_ = nullptr; // the shared document's, not owned
    juce::Colour background_;
    t_jfill fill_;
    bool pressed_ = false, hover_ = false, active_ = false, dragStarted_ = false;
    int pressX_ = 0;
};

// Null before a view has asked for a component and again once the view has deleted it, so callers
// test the result.
ColorWellComponent *component(t_colorwell *x) { return x->component ? x->component->getComponent() : nullptr; }

void setActive(t_colorwell *x, bool on, bool redraw) {
    if (ColorWellComponent *c = component(x)) c->setActive(on, redraw);
}

// ---- the panel's client ----

void panelCallback(void *owner, int event, const t_jrgba *colour) {
    // The panel may call after the well has gone, hence the check before any field is used. Begin
    // and end events go on to the colour below when they carry one; a detach returns before it.
    // The colour is written to "pickercolor" through the attribute, so observers hear of it, while
    // the fill record stays as it was.
    auto *x = static_cast<t_colorwell *>(owner);
    if (!object::isLiveObject(&x->box.b_ob)) return;
    if (event == COLORPROXY_EVENT_BEGIN) object_notify(x, sym("colorwell_begintransaction"), nullptr);
    if (event == COLORPROXY_EVENT_END) object_notify(x, sym("colorwell_endtransaction"), nullptr);
    if (event == COLORPROXY_EVENT_DETACH) {
        object_notify(x, sym("colorwell_stop"), nullptr);
        setActive(x, false, true);
        return;
    }
    if (colour) {
        t_atom rgba[4];
        jrgba_to_atoms(colour, rgba);
        object_attr_setvalueof(x, sym("pickercolor"), 4, rgba);
    }
}

void dropProxy(t_colorwell *x) {
    t_object *proxy = x->proxy;
    if (!proxy) return;
    // The field is cleared before the panel is told, so a call that comes back here meanwhile
    // finds null and does not free the proxy twice.
    x->proxy = nullptr;
    if (!dialogsSuppressed()) colorpanel_attach(proxy, nullptr, false);
    object_free(proxy);
}

// Without a colour, the panel starts from the record's plain colour. The proxy is reused from call
// to call, and the well is marked active even when dialogs are suppressed and the panel is left
// alone.
void *picker(t_colorwell *x, t_atom_long show, const t_jrgba *colour) {
    if (!x->proxy) x->proxy = colorproxy_new(panelCallback, x);
    const t_jrgba c = colour ? *colour : wellColour(x);
    if (!dialogsSuppressed() && x->proxy) colorpanel_attach(x->proxy, &c, show != 0);
    setActive(x, true, true);
    return nullptr;
}

// ---- messages ----

void *updatecolor(t_colorwell *x, const t_jrgba *colour) {
    // The record must already hold the new fill, because the component and the "colorchange"
    // listeners get it from there. The colour argument is not stored; it goes on to the panel,
    // which is attached with a show value of 0.
    if (ColorWellComponent *c = component(x)) c->setFill(x->fill);
    object_notify(x, sym("colorchange"), &x->fill);
    picker(x, 0, colour);
    return nullptr;
}

// The two flags are independent: with storeIt 0 the component gets the fill while the record keeps
// the old one. "colorchanged" carries no data, so a listener has to fetch the fill itself, for
// instance with "get".
void *setMethod(t_colorwell *x, const t_jfill *fill, t_atom_long storeIt, t_atom_long notify) {
    if (!fill) return nullptr;
    if (ColorWellComponent *c = component(x)) c->setFill(*fill);
    if (storeIt) x->fill = *fill;
    if (notify) object_notify(x, sym("colorchanged"), nullptr);
    return nullptr;
}

void *getMethod(t_colorwell *x, t_jfill *out) {
    if (out) *out = x->fill;
    return nullptr;
}

void *colornotify(t_colorwell *x, t_symbol *what) {
    if (what) object_notify(x, what, nullptr);
    return nullptr;
}

// The well's rectangle in its first view, its corner on the screen.
bool screenRect(t_colorwell *x, t_object *&view, t_rect &r) {
    // Gives false, with r untouched, when the box has no patcher or the patcher has no view. Only
    // the corner is converted to the screen; width and height stay in canvas units.
    t_object *patcher = jbox_get_patcher(&x->box.b_ob);
    view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!view) return false;
    if (patcherview_get_presentation(view)) jbox_get_presentation_rect(&x->box.b_ob, &r);
    else jbox_get_patching_rect(&x->box.b_ob, &r);
    int32_t sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, r.x, r.y, &sx, &sy);
    r.x = sx;
    r.y = sy;
    return true;
}

void *showpopup(t_colorwell *x) {
    // A second call while the popup is open closes it. The field is cleared before the free, so
    // wellNotify does not take this for the popup closing by itself.
    if (x->popup) {
        t_object *p = x->popup;
        x->popup = nullptr;
        object_free(p);
        return nullptr;
    }
    const t_atom_long flags = x->isfillattr ? (kPopupTitled | kPopupFormatColours | kPopupFillEditing)
                                            : (kPopupTitled | kPopupFormatColours);
    t_object *popup = colorpopup_new(&x->box.b_ob, x->popupoffset, flags);
    if (!popup) return nullptr;
    t_object *view = nullptr;
    t_rect r{};
    screenRect(x, view, r);
    // Stored before "show", so that a notification sent while the popup opens already matches the
    // field. Without a view, the popup gets a null view and an all-zero rectangle.
    x->popup = popup;
    object_method(popup, sym("show"), view, x->captionview, &r);
    object_notify(x, sym("popupshowing"), nullptr);
    setActive(x, true, true);
    return nullptr;
}

// The popup is closing on its own account, so it is forgotten here and not freed. A "free" that
// follows "popuphiding" then finds no match, and the close is handled once.
void popupClosed(t_colorwell *x) {
    x->popup = nullptr;
    x->popupclosetime = nowMs();
    dropProxy(x);
}

void *showcaption(t_colorwell *x) {
    if (!x->caption || !x->captiontext || !x->captiontext->s_name[0] || !x->view) return nullptr;
    t_rect r{}, v{};
    jbox_get_patching_rect(&x->box.b_ob, &r);
    double vr[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->view, sym("rect"), 4, vr);
    v = t_rect{vr[0], vr[1], vr[2], vr[3]};
    // Box and view positions are added, and the height runs from the box's top to the view's
    // bottom. A box at 10, 20 and 30 wide, in a view at 100, 200 and 400 high, gives 110, 220, 30,
    // 380.
    t_rect area{r.x + v.x, r.y + v.y, r.width, v.height - r.y};
    t_jrgba background{0, 0, 0, 0};
    jcolor_getcolor(sym("formatpalette_background"), &background, nullptr);
    object_method(x->caption, sym("show"), x->captionview, &area, const_cast<char *>(x->captiontext->s_name), nullptr, &background,
                  reinterpret_cast<void *>(1), reinterpret_cast<void *>(1));
    return nullptr;
}

void *hidecaption(t_colorwell *x) {
    if (x->caption) object_method(x->caption, sym("hide"));
    return nullptr;
}

// Messages go on to the box's own handler at the end, except the "free" of the current popup,
// which stops here. Active is cleared on a "free" or "popuphiding" from any sender, without asking
// for a repaint.
t_max_err wellNotify(t_colorwell *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    if (msg == sym("free")) {
        setActive(x, false, false);
        if (sender && sender == x->popup) {
            popupClosed(x);
            return KERNEL_ERR_NONE;
        }
    } else if (msg == sym("popuphiding")) {
        setActive(x, false, false);
        if (sender && sender == x->popup) popupClosed(x);
    } else if (msg == sym("attr_modified") && sender == x && data) {
        // The component paints from the record; a changed colour shows at once.
        if (ColorWellComponent *c = component(x)) c->setFill(x->fill);
    } else if (msg == sym("attr_modified") && x->popup && data && x->view && sender == x->view) {
        t_symbol *name = object::attributeName(static_cast<t_object *>(data));
        if (name == sym("rect") || name == sym("visiblecanvasrect")) {
            t_rect r{};
            if (patcherview_get_presentation(x->view)) jbox_get_presentation_rect(&x->box.b_ob, &r);
            else jbox_get_patching_rect(&x->box.b_ob, &r);
            if (r.x != x->lastMoveX) {
                // Taken before screenRect replaces r with screen coordinates, so the next
                // comparison is again between box coordinates.
                x->lastMoveX = r.x;
                t_object *view = nullptr;
                if (screenRect(x, view, r)) object_method(x->popup, sym("place"), &r);
            }
        }
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

void *wellNewpatcherview(t_colorwell *x, t_object *view) {
    if (!view) return nullptr;
    auto c = std::make_unique<ColorWellComponent>(x);
    *x->component = c.get();
    // The view takes ownership with release. The well keeps just a SafePointer to this component,
    // so with several views the newest one gets the updates.
    object_method(view, sym("setcontainedcomponent"), x, c.release());
    return nullptr;
}

void *wellFreepatcherview(t_colorwell *, t_object *) { return nullptr; }

void *patcherviewVis(t_colorwell *x, t_object *view) {
    if (!view) return nullptr;
    // Attaching by pointer needs a registered object; if the first try fails, the view is
    // registered under "nobox" and attached in one step.
    if (object_attach_byptr(x, view) != KERNEL_ERR_NONE) object_attach_byptr_register(x, view, sym("nobox"));
    x->view = view;
    return nullptr;
}

void *patcherviewInvis(t_colorwell *x, t_object *view) {
    if (view) object_detach_byptr(x, view);
    // Another view may have become the current one since, and then it must stay.
    if (x->view == view) x->view = nullptr;
    return nullptr;
}

// "label" is a second name of "colorattrname".
t_max_err setLabel(t_colorwell *x, void *, t_atom_long argc, t_atom *argv) {
    // An empty or non-symbol value is ignored without an error, and the old name stays.
    if (argc > 0 && argv && argv->a_type == ATOMTYPE_SYM) x->colorattrname = atom_getsym(argv);
    return KERNEL_ERR_NONE;
}

t_max_err getLabel(t_colorwell *x, void *, t_atom_long *argc, t_atom **argv) {
    if (!argc || !argv) return KERNEL_ERR_GENERIC;
    // A caller's own buffer is used when it has room for one atom; otherwise one is allocated here
    // and passes to the caller.
    if (!*argv || *argc < 1) {
        *argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*argv) return KERNEL_ERR_OUT_OF_MEM;
    }
    *argc = 1;
    atom_setsym(*argv, x->colorattrname ? x->colorattrname : sym(""));
    return KERNEL_ERR_NONE;
}

void *wellNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d || !wellClass) return nullptr;
    auto *x = static_cast<t_colorwell *>(object_alloc(wellClass));
    if (!x) return nullptr;
    x->component = new juce::Component::SafePointer<ColorWellComponent>();
    if (jbox_new(&x->box, kWellBoxFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // Defaults come before attr_dictionary_process, so that values saved in the dictionary replace
    // them. The symbols start empty and not null.
    x->popupoffset = 4;
    x->colorattrname = sym("color");
    x->preview = x->dragrole = x->captiontext = x->stylemapname = sym("");
    // The caption class is optional: without it the field stays null, and showcaption and
    // hidecaption do nothing.
    x->caption = class_findbyname(sym("nobox"), sym("caption"))
                     ? static_cast<t_object *>(object_new_typed(sym("nobox"), sym("caption"), 0, nullptr))
                     : nullptr;
    attr_dictionary_process(x, d);
    object_attr_clearsetflags(x);
    jbox_ready(&x->box);
    return x;
}

// The proxy goes first, while the well is still whole, because the panel can call back into it.
// The component holder goes last: freeing the popup can reach wellNotify, which looks the
// component up through it.
void wellFree(t_colorwell *x) {
    dropProxy(x);
    if (x->view) object_detach_byptr(x, x->view);
    x->view = nullptr;
    if (t_object *p = x->popup) {
        x->popup = nullptr;
        object_free(p);
    }
    if (x->caption) object_free(x->caption);
    x->caption = nullptr;
    jbox_free(&x->box);
    delete x->component;
    x->component = nullptr;
}

void addAttr(t_class *c, const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, sym(type), 0, nullptr, nullptr, int32_t(offset)));
}

void addColour(t_class *c, const char *name, size_t offset) {
    class_addattr(c, attr_offset_array_new(name, sym("float64"), 4, 0, nullptr, fn(jgraphics_attr_setrgba), 0,
                                           int32_t(offset)));
}

// The "paint" setting makes a change of the attribute repaint the box.
void addPaintingColour(t_class *c, const char *name, size_t offset) {
    addColour(c, name, offset);
    class_attr_addattr_parse(c, name, "paint", sym("long"), 0, "1");
}

} // namespace

// The pointer leads into the well itself, so it is good only while the well lives and shows later
// changes. Null for a null object, another class, or before the class is set up.
const t_jfill *colorwell_fill(t_object *well) {
    return well && wellClass && object_classname(well) == sym("colorwell")
               ? &reinterpret_cast<t_colorwell *>(well)->fill
               : nullptr;
}

void colorwell_initclass() {
    if (wellClass) return;
    t_class *c = class_new("colorwell", fn(wellNew), fn(wellFree), int32_t(sizeof(t_colorwell)), nullptr,
                           ATOMTYPE_GIMME, 0);
    // This brings in the standard box attributes, so it must come before the new default for
    // "patching_rect".
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", sym("float64"), 0, "0. 0. 200. 200.");
    addAttr(c, "colorattrname", "symbol", offsetof(t_colorwell, colorattrname));
    class_addattr(c, attribute_new("label", sym("symbol"), 0, fn(getLabel), fn(setLabel)));
    addAttr(c, "popupoffset", "long", offsetof(t_colorwell, popupoffset));
    addAttr(c, "popupclosetime", "float64", offsetof(t_colorwell, popupclosetime));
    addAttr(c, "preview", "symbol", offsetof(t_colorwell, preview));
    addPaintingColour(c, "bgcolor", offsetof(t_colorwell, bgcolor));
    addAttr(c, "draggable", "char", offsetof(t_colorwell, draggable));
    addAttr(c, "dragrole", "symbol", offsetof(t_colorwell, dragrole));
    addAttr(c, "isfillattr", "char", offsetof(t_colorwell, isfillattr));
    addPaintingColour(c, "pickercolor", offsetof(t_colorwell, pickercolor));
    // The fill's fields are reached by adding two offsets: with the fill at 200 and a field at 8
    // inside it, the attribute points at 208.
    addAttr(c, "filltype", "char", offsetof(t_colorwell, fill) + offsetof(t_jfill, gradient));
    addPaintingColour(c, "color", offsetof(t_colorwell, fill) + offsetof(t_jfill, color));
    addPaintingColour(c, "color1", offsetof(t_colorwell, fill) + offsetof(t_jfill, color1));
    addPaintingColour(c, "color2", offsetof(t_colorwell, fill) + offsetof(t_jfill, color2));
    addAttr(c, "angle", "float64", offsetof(t_colorwell, fill) + offsetof(t_jfill, angle));
    addAttr(c, "proportion", "float64", offsetof(t_colorwell, fill) + offsetof(t_jfill, proportion));
    addAttr(c, "captiontext", "symbol", offsetof(t_colorwell, captiontext));
    addAttr(c, "captionview", "object", offsetof(t_colorwell, captionview));
    addAttr(c, "popup", "object", offsetof(t_colorwell, popup));
    addAttr(c, "stylemapname", "symbol", offsetof(t_colorwell, stylemapname));

    // ATOMTYPE_CANT marks messages whose arguments are raw C values without type checks, so
    // callers must pass just what each function declares.
    class_addmethod(c, fn(showpopup), "showpopup", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(picker), "picker", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(updatecolor), "updatecolor", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(setMethod), "set", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getMethod), "get", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(colornotify), "colornotify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(showcaption), "showcaption", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(hidecaption), "hidecaption", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(wellNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(wellNewpatcherview), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(wellFreepatcherview), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(patcherviewVis), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(patcherviewInvis), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_register(sym("box"), c);
    wellClass = c;

    clickscreen_initclass();
    colorpopup_initclass();
    colorpalette_initclass();
}

} // namespace tessel::uikit::colour
