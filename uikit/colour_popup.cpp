// The least colour popup and colour well: a well box that holds a colour,
// and a popup window of swatches that sets it and tells its clients.
#include "uikit/colour_popup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>
#include <mutex>

#include "graphics/toolkit.h"
#include "object/liveness.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

namespace tessel::uikit {

namespace {

// Sets up two classes that work together: a well box and a popup that shows a grid of colours.
// "show" makes a SwatchWindow; a mouse release on a cell goes to choose, which sets the well's
// colour, notifies the popup's clients and ends in hidePopup. The popup object outlives its window
// and can be shown again. colourPopupClassesInit must run before either kind of object is made,
// since both constructors allocate from the class pointers it sets.
constexpr int kColumns = 6, kSwatch = 20, kGap = 2;
constexpr int32_t kWellNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH;

// The swatches: greys, then hues at two brightnesses.
const juce::Colour kSwatches[] = {
    juce::Colour(0xff000000), juce::Colour(0xff404040), juce::Colour(0xff808080), juce::Colour(0xffc0c0c0),
    juce::Colour(0xffe0e0e0), juce::Colour(0xffffffff), juce::Colour(0xffff0000), juce::Colour(0xffff8000),
    juce::Colour(0xffffff00), juce::Colour(0xff00ff00), juce::Colour(0xff0080ff), juce::Colour(0xff8000ff),
    juce::Colour(0xff800000), juce::Colour(0xff804000), juce::Colour(0xff808000), juce::Colour(0xff008000),
    juce::Colour(0xff004080), juce::Colour(0xff400080),
};
// Counted from the table, so a colour added there also enlarges the grid and the window.
constexpr int kSwatchCount = int(sizeof kSwatches / sizeof kSwatches[0]);

// The box must stay first, and the other fields are reached by offset, so their types must fit
// addSymbol, addLong and the bgcolor attribute.
struct ColourWell {
    t_jbox box;
    t_jrgba bgcolor;
    t_symbol *colorattrname, *preview, *captiontext, *dragrole;
    t_atom_long draggable, isfillattr;
};

t_class *wellClass = nullptr, *popupClass = nullptr;

struct ColourPopup;

class SwatchWindow : public juce::Component {
public:
    explicit SwatchWindow(ColourPopup *owner) : owner_(owner) {
        // Rounds up, so a part-filled last row still gets its height: 18 swatches give 3 rows, 19
        // would give 4. With 3 rows the window is 134 by 68 pixels.
        const int rows = (kSwatchCount + kColumns - 1) / kColumns;
        setSize(kColumns * (kSwatch + kGap) + kGap, rows * (kSwatch + kGap) + kGap);
        setName("colour popup");
    }
    void paint(juce::Graphics &g) override {
        g.fillAll(juce::Colour(0xff303030));
        for (int i = 0; i < kSwatchCount; ++i) {
            g.setColour(kSwatches[i]);
            g.fillRect(cellOf(i));
        }
    }
    void mouseUp(const juce::MouseEvent &e) override;
    void inputAttemptWhenModal() override;
    // Used for both painting and hit testing, which keeps the two in step. Swatch 7 is in column 1
    // of row 1, so its corner is at 24, 24. The gaps belong to no cell.
    juce::Rectangle<int> cellOf(int i) const {
        return {kGap + (i % kColumns) * (kSwatch + kGap), kGap + (i / kColumns) * (kSwatch + kGap), kSwatch, kSwatch};
    }

private:
    ColourPopup *owner_;
};

struct ColourPopup {
    t_object ob;
    // Not owned and possibly freed while the popup lives, so choose checks it before use.
    t_object *well;
    t_atom_long mode;
    SwatchWindow *window; // owned while it shows
};

// The window goes on the next turn of the message loop: it may be hiding
// from inside its own mouse handling, which the toolkit finishes on it.
void hidePopup(ColourPopup *p) {
    // A second call finds no window and returns, so "popuphiding" goes out once for each showing.
    // The field is cleared before the notification, so a client that shows the popup again gets a
    // new window. The SafePointer turns null if the window is deleted sooner, and deleting null
    // does nothing.
    if (!p->window) return;
    juce::Component::SafePointer<juce::Component> window(p->window);
    p->window->setVisible(false);
    p->window = nullptr;
    juce::MessageManager::callAsync([window] { delete window.getComponent(); });
    object_notify(p, gensym("popuphiding"), nullptr);
}

// The well is set first, so clients that hear "colorchange" find it already up to date. They get a
// pointer to a local value and must copy the colour if they keep it.
void choose(ColourPopup *p, juce::Colour c) {
    t_jrgba rgba = graphics::colourFromToolkit(c);
    if (p->well && object::isLiveObject(p->well)) {
        double v[4] = {rgba.red, rgba.green, rgba.blue, rgba.alpha};
        object_attr_setdouble_array(p->well, gensym("color"), 4, v);
    }
    object_notify(p, gensym("colorchange"), &rgba);
    hidePopup(p);
}

void SwatchWindow::mouseUp(const juce::MouseEvent &e) {
    // The place of the release decides, not that of the press. A release in a gap or outside the
    // grid leaves the popup open.
    for (int i = 0; i < kSwatchCount; ++i)
        if (cellOf(i).contains(e.getPosition())) return choose(owner_, kSwatches[i]);
}

void SwatchWindow::inputAttemptWhenModal() { hidePopup(owner_); }

void *popupNew(t_object *well, t_atom_long mode) {
    auto *p = static_cast<ColourPopup *>(object_alloc(popupClass));
    if (!p) return nullptr;
    p->well = well;
    p->mode = mode;
    return p;
}

// Deletes at once and sends no "popuphiding". A window that hidePopup has let go is no longer in
// the field, so it is not deleted twice.
void popupFree(ColourPopup *p) {
    delete p->window;
    p->window = nullptr;
}

void *popupShow(ColourPopup *p, t_object *, t_object *, t_rect *screen) {
    // Does nothing if the window is already up or the machine has no display.
    if (p->window || !juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) return nullptr;
    p->window = new SwatchWindow(p);
    // Puts the window right under the given rectangle: one at 100, 200 with height 20 gives 100,
    // 220. Without a rectangle it goes to 0, 0.
    const int x = screen ? int(screen->x) : 0, y = screen ? int(screen->y + screen->height) : 0;
    p->window->setTopLeftPosition(x, y);
    p->window->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    p->window->setAlwaysOnTop(true);
    p->window->setVisible(true);
    return nullptr;
}

void *wellNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *w = static_cast<ColourWell *>(object_alloc(wellClass));
    if (!w) return nullptr;
    if (jbox_new(&w->box, kWellNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(w);
        return nullptr;
    }
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(w, d);
    jbox_ready(&w->box);
    return w;
}

void wellFree(ColourWell *w) { jbox_free(&w->box); }

// Hidden while it serves a popup: nothing to paint.
void *wellPaint(ColourWell *, t_object *) { return nullptr; }

// The cast drops the signature, so the argument types registered with a function must match it by
// hand.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

void addSymbol(t_class *c, const char *name, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym("symbol"), 0, nullptr, nullptr, int32_t(offset)));
}

void addLong(t_class *c, const char *name, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, int32_t(offset)));
}

} // namespace

void colourPopupClassesInit() {
    static std::once_flag done;
    // Later calls do nothing, so neither class is registered twice.
    std::call_once(done, [] {
        t_class *w = class_new("colorwell", fn(wellNew), fn(wellFree), int32_t(sizeof(ColourWell)), nullptr,
                               ATOMTYPE_GIMME, 0);
        jbox_initclass(w, JBOX_COLOR);
        class_addmethod(w, fn(wellPaint), "paint", ATOMTYPE_CANT, 0);
        class_addattr(w, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(ColourWell, bgcolor))));
        addSymbol(w, "colorattrname", offsetof(ColourWell, colorattrname));
        addSymbol(w, "preview", offsetof(ColourWell, preview));
        addSymbol(w, "captiontext", offsetof(ColourWell, captiontext));
        addSymbol(w, "dragrole", offsetof(ColourWell, dragrole));
        addLong(w, "draggable", offsetof(ColourWell, draggable));
        addLong(w, "isfillattr", offsetof(ColourWell, isfillattr));
        class_register(gensym("box"), w);
        wellClass = w;

        // With ATOMTYPE_CANT the constructor gets the well and the mode as raw values, not as a
        // list of atoms.
        t_class *p = class_new("colorpopup", fn(popupNew), fn(popupFree), int32_t(sizeof(ColourPopup)), nullptr,
                               ATOMTYPE_CANT, 0);
        class_addmethod(p, fn(popupShow), "show", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), p);
        popupClass = p;
    });
}

} // namespace tessel::uikit
