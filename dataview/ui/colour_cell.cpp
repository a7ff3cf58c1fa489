// The colour cell: its value read as a colour or a fill, the swatch, the
// popup it opens through a hidden colour well in the view's patcher, the
// relay that passes the popup's and the well's notifications on to the
// cell, colour drags out of it and drops onto it, and the click screen.
// The relay lives as long as the cell and forgets it first, so no
// notification reaches a deleted cell.
#include "dataview/ui/colour_cell.h"

#include <mutex>

#include "dataview/model/client_protocol.h"
#include "dataview/ui/dataview_component.h"
#include "dataview/ui/dataview_services.h"
#include "graphics/look_and_feel.h"
#include "graphics/toolkit.h"
#include "kernel/number_text.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

// The cell turns a client value into either a plain colour or a fill record, and fillMode_ decides
// which of the two is painted, sent to the well and written back. refresh pulls the value in.
// Edits come the other way, from the well through the relay object to colourWellNotified and
// takeValue, or from a drop, and end in writeColour or writeFill. Opening builds the well, the
// click screen and the popup in that order, and closePopup takes them down again. The relay holds
// the state that its own handlers and the cell both consult: whether a transaction is running,
// when the popup last hid and whether it has gone.
constexpr double kReopenAfterMs = 500;
constexpr int kValueAtoms = 4;
constexpr int kFillPopupMode = 8;
constexpr float kDragAlpha = 0.9f;

// The object header has to come first, because the relay is handed around as a t_object pointer
// and cast back by proxyOf.
struct ColourProxy {
    t_object ob;
    ColorCustomComponent *cell; // not owned; null once the cell is going
    // Millisecond counter reading taken when the popup last announced that it was hiding;
    // openPopup measures its pause from it.
    double lastHidden;
    // Set between the well's begin and end transaction messages; while it is set, takeValue writes
    // without a begin and end pair of its own.
    char inTransaction;
    // Set when the popup object is freed and cleared when a new one is about to show; while it is
    // set, presses on the click screen are dropped.
    char dismissed;
};

t_class *proxyClass = nullptr;

// Called directly by the cell's constructor with a typed pointer, not through the object system's
// argument passing. It needs proxyClass to be registered already and gives null when the
// allocation fails.
void *proxyNew(ColorCustomComponent *cell) {
    auto *p = static_cast<ColourProxy *>(object_alloc(proxyClass));
    if (p) p->cell = cell;
    return p;
}

// The object system calls this for every object the relay is attached to, so the well's and the
// popup's messages arrive through the same door and are told apart by message and sender.
void *proxyNotify(ColourProxy *p, t_symbol *, t_symbol *message, void *sender, void *data) {
    if (p->cell) p->cell->colourWellNotified(message, static_cast<t_object *>(sender), data);
    return nullptr;
}

void *proxyClickInScreen(ColourProxy *p) {
    if (p->cell && !p->dismissed) p->cell->clickedOutside();
    return nullptr;
}

void registerProxyClass() {
    // Registered in the "nobox" name space since it is no patcher box. The ATOMTYPE_CANT
    // signatures keep its methods from being called by typed messages, which could not supply the
    // raw pointers they take.
    t_class *c = class_new("colorcomponentproxy", reinterpret_cast<method>(proxyNew), nullptr,
                           int32_t(sizeof(ColourProxy)), nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(proxyNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(proxyClickInScreen), "clickinscreen", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    proxyClass = c;
}

ColourProxy *proxyOf(t_object *o) { return reinterpret_cast<ColourProxy *>(o); }

double now() { return juce::Time::getMillisecondCounterHiRes(); }

// A number from a value atom: a symbol read as a float (posting when it is
// none), anything but a number 0.
double channel(const t_atom &a) {
    switch (atom_gettype(&a)) {
    case ATOMTYPE_LONG:
        return double(atom_getlong(&a));
    case ATOMTYPE_FLOAT:
        return atom_getfloat(&a);
    case ATOMTYPE_SYM: {
        float f = 0;
        t_symbol *s = atom_getsym(&a);
        if (s && kernel::parseFloatPrefix(s->s_name, &f)) return f;
        error("%s: bad number", s ? s->s_name : "");
        return 0;
    }
    default:
        return 0;
    }
}

// Leaves 4 pixels at the left and right and 3 above and below, with the width capped at 100. A 60
// by 20 cell gets a 52 by 14 swatch at (4, 3); a cell 200 wide gets one 100 wide, at the left.
juce::Rectangle<float> swatchOf(int w, int h) {
    return {4.0f, 3.0f, float(std::min(w - 8, 100)), float(h - 6)};
}

} // namespace

ColorCustomComponent::ColorCustomComponent(DataViewComponent &owner, int64_t flags, t_symbol *option)
    : DataTableComponent(owner, flags, option) {
    // The class is registered once for the whole program, when the first colour cell is made, and
    // before proxyNew below allocates from it.
    static std::once_flag registered;
    std::call_once(registered, registerProxyClass);
    fill_.color = t_jrgba{1, 1, 1, 1};
    using New = void *(*)(ColorCustomComponent *);
    // May be null; openPopup then refuses to open, because nothing could report the popup's
    // changes.
    proxy_ = static_cast<t_object *>(reinterpret_cast<New>(proxyNew)(this));
}

ColorCustomComponent::~ColorCustomComponent() {
    // The relay is cut off before anything is torn down but freed last: closePopup and deleteWell
    // still need it to detach from the popup and the well.
    if (proxy_) proxyOf(proxy_)->cell = nullptr;
    closePopup();
    deleteWell();
    if (proxy_) object_free(proxy_);
    proxy_ = nullptr;
}

void ColorCustomComponent::refresh() {
    t_jcolumn *c = owner_.columnOf(columnId_);
    t_atom value[kValueAtoms];
    const int64_t n = c ? cellValue(owner_.dataView(), c->name, owner_.rowIdAt(section_, position_), kValueAtoms,
                                    value)
                        : 0;
    // Three atoms are an opaque colour and a fourth is the alpha, so 1 0 0 gives solid red and 1 0
    // 0 0.5 the same at half strength. A single object atom is read as a fill dictionary. Anything
    // else, an empty cell included, leaves the previous colour and mode standing.
    if (n > 2) {
        colour_ = graphics::toolkitColour(channel(value[0]), channel(value[1]), channel(value[2]),
                                          n > 3 ? channel(value[3]) : 1.0);
        fillMode_ = false;
    } else if (n == 1 && atom_gettype(value) == ATOMTYPE_OBJ) {
        jgraphics_fill_fromdictionary(reinterpret_cast<t_dictionary *>(atom_getobj(value)), &fill_);
        fillMode_ = true;
    }
    // The well sits in the patcher and can be freed from there, so the pointer is checked before
    // an open well is brought up to the new value.
    if (well_ && object::isLiveObject(well_)) {
        if (fillMode_) {
            // Stored in the well, without telling the cell back.
            object_method(well_, gensym("set"), &fill_, reinterpret_cast<void *>(t_atom_long(1)), nullptr);
        } else {
            const t_jrgba rgba = graphics::colourFromToolkit(colour_);
            double c4[4] = {rgba.red, rgba.green, rgba.blue, rgba.alpha};
            object_attr_setdouble_array(well_, gensym("color"), 4, c4);
        }
    }
    repaint();
}

void ColorCustomComponent::paint(juce::Graphics &g) {
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> swatch = swatchOf(w, h);
    const float corner = float(h - 6) / 2.0f;
    if (fillMode_) {
        jfill_setgraphicsfill(&fill_, swatch.getX(), swatch.getY(), swatch.getWidth(), swatch.getHeight(), &g);
    } else if (colour_.getAlpha() < 255) {
        // Half the swatch over black, half over white.
        const float cx = swatch.getWidth() / 2 + 4, cy = float(h - 6) / 2 + 3;
        // The gradient runs at right angles to the diagonal from lower left to upper right and is
        // only a few pixels long, which makes it a nearly sharp edge: black shows through at the
        // upper left, white at the lower right. For a 100 by 14 swatch the step is 0.14 across and
        // 1 down on either side of the centre.
        const float dx = 0.01f * float(h - 6), dy = 0.01f * swatch.getWidth();
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.overlaidWith(colour_), cx - dx, cy - dy,
                                               juce::Colours::white.overlaidWith(colour_), cx + dx, cy + dy, false));
    } else {
        g.setColour(colour_);
    }
    g.fillRoundedRectangle(swatch, corner);
    if (dragHover_) {
        g.setColour(graphics::interfaceColours("patcher_box_selection").first);
        g.drawRoundedRectangle(swatch, corner, 2.0f);
    } else if (popupOpen_) {
        g.setColour(graphics::interfaceColours("text_editingcolor").first);
        g.drawRoundedRectangle(swatch, corner, 2.0f);
    } else {
        g.setColour(juce::Colours::white);
        g.drawRoundedRectangle(swatch, corner, 1.0f);
    }
    // The base class fills the grid line with whatever colour is current, so it has to be set just
    // before the call.
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    DataTableComponent::paint(g);
}

// ---- mouse ----

void ColorCustomComponent::mouseDown(const juce::MouseEvent &) {
    dragStarted_ = false;
    // While the table has a menu up, the press counts as an input attempt on something modal;
    // mouseUp makes the same test and then opens nothing.
    if (owner_.menuShowing()) inputAttemptWhenModal();
}

void ColorCustomComponent::mouseDrag(const juce::MouseEvent &e) {
    // Fills are not dragged. The last test ignores the small movements of an ordinary click, and
    // dragStarted_ keeps later move events from starting a second drag.
    if (fillMode_ || dragStarted_ || !e.mouseWasDraggedSinceMouseDown()) return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    auto begin = dataViewServices().beginColourDrag;
    if (!container || !begin) return;
    const t_jrgba c = graphics::colourFromToolkit(colour_);
    const juce::String description = begin(option_, c.red, c.green, c.blue, c.alpha);
    // An empty description means there is nothing to drag. dragStarted_ is still false here, so
    // letting go counts as a click and opens the popup.
    if (description.isEmpty()) return;
    const int side = getHeight();
    juce::Image image(juce::Image::ARGB, side, side, true);
    {
        juce::Graphics ig(image);
        ig.setColour(colour_.withMultipliedAlpha(kDragAlpha));
        ig.fillRect(0, 0, side, side);
        ig.setColour(juce::Colours::black.withMultipliedAlpha(kDragAlpha));
        ig.drawRect(0, 0, side, side, 1);
    }
    dragStarted_ = true;
    // Places the image's corner relative to the mouse so that it starts at the cell's top left
    // corner: with the mouse at (12, 5) in the cell the offset is (-12, -5).
    const juce::Point<int> offset = -e.getPosition();
    container->startDragging(description, this, juce::ScaledImage(image), true, &offset, &e.source);
}

void ColorCustomComponent::mouseUp(const juce::MouseEvent &) {
    // The release that ends a drag must not also select the row and open the popup.
    if (dragStarted_) {
        dragStarted_ = false;
        return;
    }
    if (owner_.menuShowing()) return inputAttemptWhenModal();
    // Selecting the row tells the client, whose answer may rebuild the table's cells and delete
    // this one, so the popup opens only if the cell is still there.
    juce::Component::SafePointer<juce::Component> self(this);
    selectRow();
    if (self) openPopup();
}

bool ColorCustomComponent::startEditing() {
    openPopup();
    return true;
}

// ---- the popup ----

void ColorCustomComponent::openPopup() {
    if (!proxy_ || popupOpen_) return;
    // A click that has just dismissed the popup would otherwise open it again at once. With the
    // popup hidden at 10000 ms, a click at 10300 is ignored and one at 10500 opens it.
    if (now() - proxyOf(proxy_)->lastHidden < kReopenAfterMs) return;
    t_object *view = owner_.patcherView();
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    if (!patcher) return;
    // The well is created hidden and outside the visible area, and it carries the attribute name
    // from the column's option, or "color" when that is empty.
    t_object *well = newobject_sprintf(
        patcher,
        "@tesselclass colorwell @patching_rect -100 -100 10 10 @colorattrname %s @bgcolor 0 0 0 1 @preview default "
        "@captiontext %s @draggable 0 @dragrole color @isfillattr %ld @hidden 1",
        option_ && option_->s_name[0] ? option_->s_name : "color", "\"\"", long(fillMode_ ? 1 : 0));
    if (!well) return;
    well_ = well;
    // From here on the well's notifications reach proxyNotify, and through it colourWellNotified.
    object_attach_byptr_register(proxy_, well_, gensym("box"));
    auto screen = std::make_unique<DataViewClickScreenComponent>(owner_, proxy_);
    owner_.setAlwaysOnTop(true);
    owner_.setClickScreen(std::move(screen));
    refresh(); // the well takes the value
    t_object *popup = nullptr;
    // Made by its class's constructor, called directly.
    if (t_class *c = class_findbyname(gensym("nobox"), gensym("colorpopup")); c && c->constructor &&
                                                                              c->constructor->m_fun) {
        using New = void *(*)(t_object *, t_atom_long, t_atom_long);
        popup = static_cast<t_object *>(
            reinterpret_cast<New>(c->constructor->m_fun)(well_, 0, fillMode_ ? kFillPopupMode : 0));
    }
    // Without a popup the well and the click screen are of no use. The screen in particular would
    // go on covering the table and swallowing its clicks, so both are undone; popupOpen_ has not
    // been set yet.
    if (!popup) {
        owner_.deleteClickScreen();
        deleteWell();
        return;
    }
    popup_ = popup;
    object_attach_byptr_register(proxy_, popup_, gensym("nobox"));
    // The popup is placed by the cell's position on the screen, not by its position in the table.
    const juce::Rectangle<int> r = getScreenBounds();
    t_rect rect{double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
    // The state is put in order before "show", so that a notification sent while the popup opens
    // finds it complete. Clearing dismissed lets the click screen work again after an earlier
    // popup was freed.
    proxyOf(proxy_)->dismissed = 0;
    owner_.setActiveColourCell(this);
    changeOpen_ = false;
    popupOpen_ = true;
    object_method(popup_, gensym("show"), view, view, &rect);
    repaint();
}

void ColorCustomComponent::closePopup() {
    // popup_ is emptied and the relay detached before the object is freed, so that its "free"
    // notification does not come back into this cell halfway through closing.
    if (t_object *p = popup_) {
        popup_ = nullptr;
        if (proxy_) object_detach_byptr(proxy_, p);
        if (object::isLiveObject(p)) object_free(p);
    }
    // Another cell may have become the active one meanwhile; its entry is left alone.
    if (owner_.activeColourCell() == this) owner_.setActiveColourCell(nullptr);
    owner_.deleteClickScreen();
    deleteWell();
    popupOpen_ = false;
}

void ColorCustomComponent::clickedOutside() { closePopup(); }

namespace {

// Takes the hidden well out of its patcher on the main queue's next pass:
// the cell may be closing its popup from inside the patcher view's own
// teardown, which is no time to change the patcher's boxes.
void *removeWell(t_object *well, t_symbol *, int16_t, t_atom *) {
    void *box = nullptr;
    // "#B" leads from an object to its box. When there is none, the well is taken to be the box
    // itself.
    if (object_obex_lookup(well, gensym("#B"), &box) != 0 || !box) box = well;
    if (t_object *patcher = jbox_get_patcher(static_cast<t_object *>(box)))
        jpatcher_deleteobj(patcher, static_cast<t_object *>(box));
    return nullptr;
}

} // namespace

void ColorCustomComponent::deleteWell() {
    // Emptying well_ first makes a second call harmless, as happens when the destructor calls this
    // after closePopup. The relay is detached before the removal is queued, so the well's later
    // end is not reported to the cell.
    t_object *well = well_;
    well_ = nullptr;
    if (!well || !object::isLiveObject(well)) return;
    if (proxy_) object_detach_byptr(proxy_, well);
    defer_low(well, reinterpret_cast<method>(removeWell), nullptr, 0, nullptr);
}

void ColorCustomComponent::colourWellNotified(t_symbol *message, t_object *sender, void *data) {
    ColourProxy *p = proxyOf(proxy_);
    // The begin, write and end calls reach the client, which may cause this cell to be deleted
    // while the message is still being handled.
    juce::Component::SafePointer<juce::Component> self(this);
    if (message == gensym("colorchange")) {
        takeValue(data);
    } else if (message == gensym("colorwell_begintransaction")) {
        p->inTransaction = 1;
        // A repeated begin opens no second change: changeOpen_ makes sure the client sees one
        // begin for one end.
        if (!changeOpen_) {
            owner_.beginCellChange(section_, position_, columnId_);
            changeOpen_ = true;
        }
    } else if (message == gensym("colorwell_endtransaction")) {
        if (changeOpen_) {
            owner_.endCellChange(section_, position_, columnId_);
            changeOpen_ = false;
        }
        p->inTransaction = 0;
    } else if (message == gensym("popuphiding")) {
        // The popup can hide in the middle of a transaction, so an open change is ended here. The
        // cell may be deleted by that call, hence the check before any member is touched.
        if (changeOpen_) owner_.endCellChange(section_, position_, columnId_);
        if (!self) return;
        changeOpen_ = false;
        popupOpen_ = false;
        p->lastHidden = now();
        owner_.deleteClickScreen();
        deleteWell();
        repaint();
    } else if (message == gensym("free")) {
        // The well's notifications arrive here too, so the sender has to be the current popup. It
        // is already on its way out: the pointer is only forgotten, never freed again.
        if (sender && sender == popup_ && object_classname(sender) == gensym("colorpopup")) {
            popup_ = nullptr;
            p->dismissed = 1;
        }
    }
}

// Sends red, green, blue and alpha as four floats, the form refresh reads back. With bracket set,
// the write gets its own begin and end messages; the end is skipped if the table was deleted
// during the write.
void ColorCustomComponent::writeColour(const t_jrgba &c, bool bracket) {
    juce::Component::SafePointer<juce::Component> table(&owner_);
    t_atom a[4];
    atom_setfloat(a, c.red);
    atom_setfloat(a + 1, c.green);
    atom_setfloat(a + 2, c.blue);
    atom_setfloat(a + 3, c.alpha);
    if (bracket && !changeOpen_) owner_.beginCellChange(section_, position_, columnId_);
    owner_.writeCellAtoms(section_, position_, columnId_, 4, a);
    if (bracket && table) owner_.endCellChange(section_, position_, columnId_);
}

// A fill goes to the cell as its dictionary form, one atom.
void ColorCustomComponent::writeFill(const t_jfill &f, bool bracket) {
    // The dictionary belongs to this method and is freed once the write and the end message are
    // through.
    t_dictionary *d = dictionary_new();
    if (!d) return;
    jgraphics_fill_todictionary(&f, d);
    juce::Component::SafePointer<juce::Component> table(&owner_);
    t_atom a;
    atom_setobj(&a, reinterpret_cast<t_object *>(d));
    if (bracket && !changeOpen_) owner_.beginCellChange(section_, position_, columnId_);
    owner_.writeCellAtoms(section_, position_, columnId_, 1, &a);
    if (bracket && table) owner_.endCellChange(section_, position_, columnId_);
    object_free(d);
}

void ColorCustomComponent::takeValue(void *data) {
    if (!data) return;
    // Outside a transaction each change is a complete edit of its own. Inside one, thirty changes
    // during a drag in the popup make one begin, thirty writes and one end.
    const bool bracket = !proxyOf(proxy_)->inTransaction;
    juce::Component::SafePointer<juce::Component> self(this);
    if (fillMode_) {
        fill_ = *static_cast<t_jfill *>(data);
        writeFill(fill_, bracket);
    } else {
        // The well tells its whole fill record; a plain colour is its colour.
        const t_jrgba c = static_cast<t_jfill *>(data)->color;
        colour_ = graphics::toolkitColour(c);
        writeColour(c, bracket);
    }
    if (self) repaint();
}

// ---- drops ----

bool ColorCustomComponent::isInterestedInDragSource(const SourceDetails &details) {
    // The services are optional function pointers; without this one no drop is accepted.
    auto matches = dataViewServices().dragMatchesRole;
    if (!matches) return false;
    const juce::String d = details.description.toString();
    return matches(d, gensym("attribute")) || matches(d, gensym("color"));
}

void ColorCustomComponent::itemDragEnter(const SourceDetails &) {
    dragHover_ = true;
    repaint();
}

void ColorCustomComponent::itemDragExit(const SourceDetails &) {
    dragHover_ = false;
    repaint();
}

void ColorCustomComponent::itemDropped(const SourceDetails &details) {
    DataViewServices &s = dataViewServices();
    const juce::String d = details.description.toString();
    if (s.dragMatchesRole && s.dragFirstObject && s.dragMatchesRole(d, gensym("color")) &&
        !s.dragMatchesRole(d, gensym("attribute")))
        if (t_object *o = s.dragFirstObject(d)) {
            t_atom_long n = 0;
            t_atom *atoms = nullptr;
            // Given a zero count and a null pointer, the call allocates the atoms itself, which is
            // why they are freed below whether or not there were enough of them. As in refresh,
            // three values mean an alpha of 1.
            if (object_attr_getvalueof(o, gensym("color"), &n, &atoms) == 0 && n >= 3) {
                const t_jrgba c{atom_getfloat(atoms), atom_getfloat(atoms + 1), atom_getfloat(atoms + 2),
                                n > 3 ? atom_getfloat(atoms + 3) : 1.0};
                colour_ = graphics::toolkitColour(c);
                writeColour(c, true);
            }
            sysmem_freeptr(atoms);
        }
    // A drop ends the hover without an exit call, so the highlight is taken off here.
    dragHover_ = false;
    repaint();
}

// ---- the click screen ----

DataViewClickScreenComponent::DataViewClickScreenComponent(DataViewComponent &owner, t_object *target)
    : owner_(owner), target_(target) {
    // The screen takes the presses itself, and it must lie over the table's other children to
    // catch them; the constructor therefore adds it to the table at full size before the table is
    // given ownership.
    setInterceptsMouseClicks(true, false);
    owner_.addAndMakeVisible(this);
    setBounds(owner_.getLocalBounds());
}

DataViewClickScreenComponent::~DataViewClickScreenComponent() {
    if (auto *parent = getParentComponent()) parent->removeChildComponent(this);
}

void DataViewClickScreenComponent::mouseDown(const juce::MouseEvent &) {
    // Nothing may follow this call: the target closes the popup, which asks the table to delete
    // this very screen.
    if (target_ && object::isLiveObject(target_)) object_method(target_, gensym("clickinscreen"));
}

} // namespace tessel::dataview
