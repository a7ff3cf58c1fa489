// The "svgcolor" box and its button component. The remap tables and the
// toggle state live in the box and survive views coming and going (they are
// not saved); the component asks the box for its tables before every paint
// and recolours a copy of the shared drawable.
#include "inspector/toolbar/svgcolor.h"

#include <cstddef>
#include <memory>

#include "box/box_making.h"
#include "editing/drag_service.h"
#include "graphics/svg.h"
#include "inspector/toolbar/shown_view.h"
#include "inspector/toolbar/toolbar_control.h"
#include "patcherview/box_component.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/svg.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::inspector {

namespace {

// Drawn first in, without a border, growing both ways.
constexpr int32_t kSvgBoxNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;
constexpr int kRemapArguments = 8;
// The short form names only the target: the icon's opaque black ink.
constexpr int kShortRemapArguments = 4;

t_class *svgClass = nullptr;

// The order must match SvgRemapTable, because svgcolor_remaptable_index returns the position found
// here and callers use it to index remap. "remap_mousedown" is entry 2, which is kRemapMousedown.
const char *const kRemapSelectors[kRemapTables] = {"remap_global", "remap_mouseover", "remap_mousedown", "remap_on",
                                                   "remap_off"};

void notifyClients(t_svgcolor *x, const char *what) { object_notify(x, gensym(what), nullptr); }

// The result is never null: a missing atom or one that holds a number gives the empty symbol,
// which the file loading code takes as "no file".
t_symbol *symbolOfAtom(const t_atom *a) {
    return a && atom_gettype(a) == ATOMTYPE_SYM && atom_getsym(a) ? atom_getsym(a) : gensym("");
}

// ---- construction and views ----

void *svgNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // Setters such as setFilename use component whenever it is not null, so it has to be cleared
    // before any of them runs. A count of 0 is enough to empty a remap table, since entries past
    // the count are not read.
    auto init = [](t_svgcolor *x) {
        x->component = nullptr;
        x->view = nullptr;
        x->dictionary = nullptr;
        x->filename = x->dataname = gensym("");
        x->dragrole = gensym("object");
        x->dataindex = 0;
        x->togglemode = 0;
        x->draggable = 1;
        x->freesize = 0;
        x->visible = 1;
        x->state = 0;
        x->pulsing = 0;
        for (auto &t : x->remap) t.count = 0;
    };
    return box::newBoxFromDictionary<t_svgcolor>(svgClass, kSvgBoxNewFlags, box::kBoxClearSetFlags, argc, argv, init);
}

// The box leaves the view and lets go of its dictionary while it is still whole; jbox_free comes
// last because it takes down the box part that the detach relies on.
void svgFree(t_svgcolor *x) {
    if (x->view) object_detach_byptr(x, x->view);
    x->view = nullptr;
    if (x->dictionary) object_free(x->dictionary);
    x->dictionary = nullptr;
    jbox_free(&x->box);
}

void *svgVis(t_svgcolor *x, t_object *view) {
    followShownView(&x->box.b_ob, &x->view, view);
    return nullptr;
}

void *svgInvis(t_svgcolor *x, t_object *view) {
    forgetHiddenView(&x->box.b_ob, &x->view, view);
    return nullptr;
}

// A new component starts with its own defaults, so the toggle mode, state and aspect setting kept
// in the box are copied into it here. release() hands it to the view; the box keeps only a plain
// pointer for later updates.
void *svgNewPatcherView(t_svgcolor *x, t_object *view) {
    auto c = std::make_unique<SvgButtonComponent>(x, view, x->filename);
    c->setVisible(true);
    SvgButtonComponent *made = c.get();
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
    x->component = made;
    made->setToggleMode(x->togglemode != 0);
    made->setState(x->state);
    made->setKeepAspect(x->freesize == 0);
    return nullptr;
}

// With component null, the setters and messages only store their values in the box, and
// svgNewPatcherView gives the next component what it needs from there.
void *svgFreePatcherView(t_svgcolor *x, t_object *) {
    x->component = nullptr;
    return nullptr;
}

t_max_err svgNotify(t_svgcolor *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    // A view that is freed while still attached must be forgotten, or svgFree would detach from a
    // dead object. The test of sender keeps a null sender from matching a null view.
    if (sender && sender == x->view && msg == gensym("free")) x->view = nullptr;
    return jbox_notify(&x->box, s, msg, sender, data);
}

// ---- attributes ----

t_max_err setFilename(t_svgcolor *x, void *, t_atom_long argc, t_atom *argv) {
    x->filename = argc > 0 ? symbolOfAtom(argv) : gensym("");
    if (x->component) x->component->setFile(x->filename);
    return KERNEL_ERR_NONE;
}

t_max_err setTogglemode(t_svgcolor *x, void *, t_atom_long argc, t_atom *argv) {
    x->togglemode = char(argc > 0 ? atom_getlong(argv) : 0);
    if (x->component) x->component->setToggleMode(x->togglemode != 0);
    return KERNEL_ERR_NONE;
}

// Without an argument the box becomes visible, while setTogglemode without one turns its mode off.
t_max_err setVisible(t_svgcolor *x, void *, t_atom_long argc, t_atom *argv) {
    x->visible = char(argc > 0 ? atom_getlong(argv) : 1);
    if (x->component) x->component->setVisible(x->visible != 0);
    return KERNEL_ERR_NONE;
}

// ---- messages ----

void *svgRemap(t_svgcolor *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    const int index = svgcolor_remaptable_index(s);
    if (index < 0) return nullptr;
    double v[kRemapArguments];
    if (argc >= kRemapArguments) {
        for (int i = 0; i < kRemapArguments; ++i) v[i] = atom_getfloat(argv + i);
    } else if (argc == kShortRemapArguments) {
        v[0] = v[1] = v[2] = 0.0;
        v[3] = 1.0;
        for (int i = 0; i < kShortRemapArguments; ++i) v[4 + i] = atom_getfloat(argv + i);
    } else {
        object_error(&x->box.b_ob, "%s requires 8 arguments", s->s_name);
        return nullptr;
    }
    t_svgremaptable &t = x->remap[index];
    const t_jrgba from{v[0], v[1], v[2], v[3]}, to{v[4], v[5], v[6], v[7]};
    // A source colour already in the table keeps its slot and gets the new target, so repeating a
    // remap uses no more room. The comparison is exact on all four components: 0.5 and 0.501 take
    // two slots.
    long slot = -1;
    for (long i = 0; i < t.count; ++i)
        if (t.from[i].red == from.red && t.from[i].green == from.green && t.from[i].blue == from.blue &&
            t.from[i].alpha == from.alpha) {
            slot = i;
            break;
        }
    if (slot < 0) {
        if (t.count >= kRemapPairs) return nullptr; // full: a ninth source colour is dropped
        slot = t.count++;
    }
    t.from[slot] = from;
    t.to[slot] = to;
    if (x->component) x->component->repaint();
    return nullptr;
}

void *svgClear(t_svgcolor *x, t_symbol *which) {
    // An empty name clears all five tables; a selector such as "remap_on" clears its own table,
    // and any other name leaves everything as it is.
    if (!which || !*which->s_name) {
        for (auto &t : x->remap) t.count = 0;
    } else {
        const int index = svgcolor_remaptable_index(which);
        if (index < 0) return nullptr;
        x->remap[index].count = 0;
    }
    if (x->component) x->component->repaint();
    return nullptr;
}

// Copies a table out for currentRemap. The arrays passed in must have room for kRemapPairs
// entries, as no size is given. A bad index reports a count of 0, so a caller looping over the
// count reads nothing; each output pointer may be null.
void *svgGetRemap(t_svgcolor *x, t_atom_long index, long *count, t_jrgba *from, t_jrgba *to) {
    if (index < 0 || index >= kRemapTables) {
        if (count) *count = 0;
        return nullptr;
    }
    const t_svgremaptable &t = x->remap[index];
    if (count) *count = t.count;
    for (long i = 0; i < t.count; ++i) {
        if (from) from[i] = t.from[i];
        if (to) to[i] = t.to[i];
    }
    return nullptr;
}

void *svgInt(t_svgcolor *x, t_atom_long v) {
    x->state = int(v);
    // Compares with the component's state and not the box's earlier one, because mouseUp can flip
    // the component's state on its own.
    if (x->component && x->component->state() != x->state) x->component->setState(x->state);
    jbox_redraw(&x->box);
    return nullptr;
}

void *svgPulsate(t_svgcolor *x, t_atom_long v) {
    // Any nonzero value counts as 1, so "pulsate 5" after "pulsate 1" returns here. Without this
    // test a repeat would reach startPulse and jump the fade back to full opacity.
    if (char(v != 0) == x->pulsing) return nullptr;
    x->pulsing = char(v != 0);
    if (x->component) x->component->startPulse(x->pulsing != 0);
    return nullptr;
}

void *svgDictionary(t_svgcolor *x, t_symbol *name) {
    t_object *found = name && *name->s_name ? static_cast<t_object *>(object_findregistered(gensym("dictionary"), name))
                                            : nullptr;
    if (found) {
        // The new dictionary is retained before the old one is freed: when both are the same
        // object, freeing first could drop its last reference. An unknown name leaves the held
        // dictionary and both attributes as they were.
        object_retain(found);
        if (x->dictionary) object_free(x->dictionary);
        x->dictionary = found;
        object_attr_setsym(x, gensym("dataname"), name);
        object_attr_setsym(x, gensym("dragrole"), gensym("patcherdictionary"));
    } else if (name && *name->s_name) {
        object_error(&x->box.b_ob, "no dictionary named %s", name->s_name);
    }
    return nullptr;
}

void *svgGetName(t_svgcolor *x, t_symbol **out) {
    if (out) *out = x->dataname;
    return nullptr;
}

// The type name has to agree with the C type of the field at that offset, for instance "char" for
// togglemode and "atom_long" for dataindex; nothing here checks it.
void addAttr(t_class *c, const char *name, const char *type, size_t offset, method setter = nullptr) {
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, int32_t(offset)));
}

} // namespace

// Symbols from gensym are unique per string, so comparing pointers is enough.
int svgcolor_remaptable_index(t_symbol *s) {
    for (int i = 0; i < kRemapTables; ++i)
        if (s == gensym(kRemapSelectors[i])) return i;
    return -1;
}

// ---- the button ----

SvgButtonComponent::SvgButtonComponent(t_svgcolor *box, t_object *, t_symbol *filename) : box_(box) {
    // Clicking the button leaves the keyboard focus where it was, for example in a text field.
    setMouseClickGrabsKeyboardFocus(false);
    if (filename && *filename->s_name) jsvg_load_cached(filename, &svg_);
}

// When the name is empty or nothing loads, the previous icon stays on show.
void SvgButtonComponent::setFile(t_symbol *filename) {
    t_jsvg *loaded = nullptr;
    if (filename && *filename->s_name) jsvg_load_cached(filename, &loaded);
    if (loaded) svg_ = loaded;
    repaint();
}

// Changes only the component; svgInt is what keeps the box's copy in step. The early return saves
// a repaint when nothing changes.
void SvgButtonComponent::setState(int state) {
    if (state == state_) return;
    state_ = state;
    repaint();
}

// Opacity goes back to full on stopping as well as on starting, so a pulse stopped halfway does
// not leave the icon faded.
void SvgButtonComponent::startPulse(bool on) {
    opacity_ = 1.0f;
    step_ = kPulseStep;
    if (on)
        startTimer(kPulseMs);
    else
        stopTimer();
    repaint();
}

// The step changes sign at both ends, giving a triangle wave between 1.0 and 0.5. Ten ticks of
// 0.05 go down and ten come back up; at 50 ms a tick, a full pulse takes about one second.
void SvgButtonComponent::timerCallback() {
    opacity_ -= step_;
    if (opacity_ <= 0.5f || opacity_ >= 1.0f) step_ = -step_;
    repaint();
}

// Merges the global table with exactly one state table, added second so that it wins. If global
// maps black to grey and the chosen table maps black to white, the result holds one pair, black to
// white. Sources are compared as 8-bit colours here, so 0.21 and 0.2101, two slots in the box,
// become one key.
std::vector<std::pair<juce::Colour, juce::Colour>> SvgButtonComponent::currentRemap() const {
    std::vector<std::pair<juce::Colour, juce::Colour>> pairs;
    auto add = [&](int index) {
        long count = 0;
        t_jrgba from[kRemapPairs], to[kRemapPairs];
        // The index is widened to pointer size because object_method passes untyped arguments and
        // svgGetRemap reads a t_atom_long.
        object_method(box_, gensym("getremap"), reinterpret_cast<void *>(intptr_t(index)), &count, from, to);
        for (long i = 0; i < count && i < kRemapPairs; ++i) {
            const juce::Colour f(jrgba_to_colour(&from[i])), t(jrgba_to_colour(&to[i]));
            // Keyed by the source colour: a later pair replaces an earlier one.
            auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto &p) { return p.first == f; });
            if (it != pairs.end())
                it->second = t;
            else
                pairs.emplace_back(f, t);
        }
    };
    auto count = [&](int index) { return box_ ? box_->remap[index].count : 0; };
    add(kRemapGlobal);
    // The first match wins: pressed with the pointer over, then pointer over, then toggled on,
    // then pressed with the pointer outside. An empty table is passed by, so a toggled-on button
    // without "remap_on" pairs uses the off table, which is also the fallback.
    int chosen = kRemapOff;
    if (pressed_ && over_ && count(kRemapMousedown) > 0)
        chosen = kRemapMousedown;
    else if (over_ && count(kRemapMouseover) > 0)
        chosen = kRemapMouseover;
    else if (state_)
        chosen = count(kRemapOn) > 0 ? kRemapOn : kRemapOff;
    else if (pressed_ && count(kRemapMousedown) > 0)
        chosen = kRemapMousedown;
    add(chosen);
    return pairs;
}

void SvgButtonComponent::paint(juce::Graphics &g) {
    if (!svg_ || !svg_->drawable) return;
    t_jsvg_remap *remap = jsvg_remap_create(svg_);
    if (!remap) return;
    for (const auto &[from, to] : currentRemap()) jsvg_remap_storecolor(remap, from, to);
    // The drawable belongs to the cached SVG, so recolouring it directly would change every other
    // user of the same file and lose the source colours for the next paint.
    std::unique_ptr<juce::Drawable> copy = svg_->drawable->createCopy();
    svg_remapcolors(remap, copy.get());
    jsvg_remap_destroy(remap);
    juce::Rectangle<float> target = getLocalBounds().toFloat();
    // The square sits at the top left: bounds of 200 by 120 give a target of 120 by 120 at 0, 0,
    // leaving 80 free on the right. With "freesize" on, the icon is centred in the whole bounds.
    if (keepAspect_) {
        const float side = std::min(target.getWidth(), target.getHeight());
        target = {0.0f, 0.0f, side, side};
    }
    copy->drawWithin(g, target, juce::RectanglePlacement::centred, opacity_);
}

// The button covers the box component, so the enter or exit is passed on by hand, in that
// component's coordinates. Without such a parent nothing happens.
void SvgButtonComponent::passToBox(const juce::MouseEvent &e, bool enter) {
    if (auto *b = findParentComponentOfClass<patcherview::BoxComponent>()) {
        const juce::MouseEvent relative = e.getEventRelativeTo(b);
        if (enter)
            b->mouseEnter(relative);
        else
            b->mouseExit(relative);
    }
}

void SvgButtonComponent::mouseEnter(const juce::MouseEvent &e) {
    // Clients run inside notifyClients and may delete this component, so self is checked before
    // any member is used again.
    juce::Component::SafePointer<SvgButtonComponent> self(this);
    // Clients hear "mouseenter" once per visit, since over_ stays set until mouseExit; the box
    // component is told of each event regardless.
    if (!over_) {
        over_ = true;
        repaint();
        notifyClients(box_, "mouseenter");
    }
    if (self) passToBox(e, true);
}

void SvgButtonComponent::mouseExit(const juce::MouseEvent &e) {
    juce::Component::SafePointer<SvgButtonComponent> self(this);
    if (over_) {
        over_ = false;
        repaint();
        notifyClients(box_, "mouseleave");
    }
    if (self) passToBox(e, false);
}

// The notification comes last, as no member may be touched once a client has had the chance to
// delete the button.
void SvgButtonComponent::mouseDown(const juce::MouseEvent &) {
    pressed_ = true;
    repaint();
    notifyClients(box_, "mousedown");
}

// An empty string tells mouseDrag not to start. The draggable test comes before newDrag, so a box
// that can't be dragged does not begin a drag record.
juce::String SvgButtonComponent::getDragDescription() {
    if (!box_ || !box_->draggable) return {};
    patcher::DragRecord &drag = editing::newDrag();
    drag.items.push_back(&box_->box.b_ob);
    return juce::String(editing::dragToString());
}

void SvgButtonComponent::mouseDrag(const juce::MouseEvent &) {
    // Mouse drag events keep coming while the button is held; this lets one press start at most
    // one drag.
    if (dragging_) return;
    const juce::String description = getDragDescription();
    if (description.isEmpty()) return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (!container || container->isDragAndDropActive()) return;
    juce::Image picture = createComponentSnapshot(getLocalBounds());
    picture.multiplyAllAlphas(0.9f);
    // Set only after every check has passed, so a move that could not start a drag leaves the next
    // one free to try. mouseUp reads it to tell a drag from a click.
    dragging_ = true;
    container->startDragging(description, this, juce::ScaledImage(picture));
}

void SvgButtonComponent::mouseUp(const juce::MouseEvent &) {
    juce::Component::SafePointer<SvgButtonComponent> self(this);
    if (toggleMode_) state_ = !state_;
    pressed_ = false;
    repaint();
    // The flag is copied and reset before clients run, so the next press starts fresh. A press
    // that became a drag sends no "mouseup"; for a plain click the toggle has already flipped when
    // clients hear it.
    const bool dragged = dragging_;
    dragging_ = false;
    if (!dragged) notifyClients(box_, "mouseup");
}

void svgcolor_initclass() {
    if (svgClass) return;
    t_class *c = class_new("svgcolor", toolbarMethod(svgNew), toolbarMethod(svgFree), int32_t(sizeof(t_svgcolor)),
                           nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    addAttr(c, "filename", "symbol", offsetof(t_svgcolor, filename), toolbarMethod(setFilename));
    class_attr_addattr_parse(c, "filename", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "filename", "paint", gensym("long"), 0, "1");
    addAttr(c, "dataname", "symbol", offsetof(t_svgcolor, dataname));
    class_attr_addattr_parse(c, "dataname", "save", gensym("long"), 0, "1");
    addAttr(c, "dragrole", "symbol", offsetof(t_svgcolor, dragrole));
    addAttr(c, "dataindex", "atom_long", offsetof(t_svgcolor, dataindex));
    class_attr_addattr_parse(c, "dataindex", "save", gensym("long"), 0, "1");
    addAttr(c, "togglemode", "char", offsetof(t_svgcolor, togglemode), toolbarMethod(setTogglemode));
    class_attr_addattr_parse(c, "togglemode", "save", gensym("long"), 0, "1");
    addAttr(c, "draggable", "char", offsetof(t_svgcolor, draggable));
    class_attr_addattr_parse(c, "draggable", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "draggable", "style", gensym("symbol"), 0, "onoff");
    class_attr_addattr_format(c, "draggable", "label", gensym("symbol"), 0, "s", symbol_tr(gensym("Draggable")));
    addAttr(c, "freesize", "char", offsetof(t_svgcolor, freesize));
    addAttr(c, "visible", "char", offsetof(t_svgcolor, visible), toolbarMethod(setVisible));
    // One handler serves all five selectors; ATOMTYPE_GIMME passes it the selector, from which it
    // finds the table.
    for (const char *selector : kRemapSelectors) class_addmethod(c, toolbarMethod(svgRemap), selector, ATOMTYPE_GIMME, 0);
    // ATOMTYPE_DEFSYM turns a missing argument into the empty symbol, which is how a bare "clear"
    // comes to empty every table.
    class_addmethod(c, toolbarMethod(svgClear), "clear", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, toolbarMethod(svgGetRemap), "getremap", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(svgInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, toolbarMethod(svgPulsate), "pulsate", ATOMTYPE_LONG, 0);
    class_addmethod(c, toolbarMethod(svgDictionary), "dictionary", ATOMTYPE_SYM, 0);
    class_addmethod(c, toolbarMethod(svgGetName), "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(svgNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(svgVis), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(svgInvis), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(svgNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(svgFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    // Set last, once the class is complete and registered; svgNew makes its boxes from this
    // pointer, so this function has to run before the first box is created.
    svgClass = c;
}

} // namespace tessel::inspector
