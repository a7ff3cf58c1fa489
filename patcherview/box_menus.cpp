// The inlet and modify menus of a box: each interface-file entry's command
// asks the view for the box's choices, the choices become items whose ids
// carry the entry's base, and the chosen one goes to the command's target.
// The modify menu tells the view which choice is under the pointer so it
// can preview it. Main thread only; the popups run modally.
#include "patcherview/box_menus.h"

#include <algorithm>
#include <cstring>

#include "graphics/popup_menu.h"
#include "graphics/toolkit.h"
#include "kernel/main_thread.h"
#include "kernel/toolkit_text.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcherview/boxmenu.h"
#include "tessel/patcherview/patcherview.h"
#include "tessel/runtime/post.h"

namespace tessel::patcherview {

namespace {

// Command flags read here.
constexpr int32_t kChoicesInSubmenu = 0x8;
constexpr int32_t kLabelAsHeader = 0x200;
constexpr int32_t kViewFillsMenu = 0x2000;
// The id the toolkit reports while no real item is under the pointer.
constexpr int kNoItemId = 0x4734A34F;
// The menu item kind of a separator.
constexpr int32_t kSeparatorItem = 3;

// What the view's enumeration answers.
struct Choices {
    // Stays 0 with null labels when the view answers nothing, which addChoices takes as no
    // choices.
    t_atom_long count = 0;
    t_symbol **labels = nullptr;
    t_jsurface **images = nullptr;
    // Not freed by the destructor: it passes to a BoxMenuBuild entry, because the dispatch needs
    // it after this record has gone.
    void *data = nullptr;
    t_atom_long keep = 0;
    // A nonzero keep means that the blocks stay with whoever answered. Otherwise the two arrays
    // are freed here, but not the symbols or surfaces they point to.
    ~Choices() {
        if (keep) return;
        sysmem_freeptr(labels);
        sysmem_freeptr(images);
    }
};

// Copies the item pointers out first. An item may be null, so callers test each one.
std::vector<t_jmenuitem *> itemsOf(t_jmenu *menu) {
    std::vector<t_jmenuitem *> out;
    if (!menu || !menu->items) return out;
    for (t_atom_long i = 0, n = linklist_getsize(menu->items); i < n; ++i)
        out.push_back(static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i)));
    return out;
}

bool colourNamed(const char *name, t_jrgba *c) { return jcolor_getcolor(gensym(name), c, nullptr) == KERNEL_ERR_NONE; }

// One colour is held per look and feel, so a later call for the same popup replaces the earlier
// colour.
void setHeaderColour(t_jpopupmenu *popup, const t_jrgba &c) {
    popup->lookAndFeel->setColour(juce::PopupMenu::headerTextColourId, graphics::toolkitColour(c));
}

// The command's own header colour ("<message>_header"), when defined.
void commandHeaderColour(t_jpopupmenu *popup, t_jcommand *c) {
    if (!c->message) return;
    const std::string name = std::string(c->message->s_name) + "_header";
    t_jrgba colour{};
    if (colourNamed(name.c_str(), &colour)) setHeaderColour(popup, colour);
}

// The message is passed twice: once to find the method, once as the selector argument that the
// enumeration methods declare before the box. The methods fill the fields of out through the
// pointers.
void askChoices(t_object *view, t_jcommand *c, t_object *box, Choices &out) {
    object_method(view, c->enummsg, c->enummsg, box, &out.count, &out.labels, &out.images, &out.data, &out.keep);
}

// The choices as items with their ids: "-" a separator, a leading "!" a
// tick.
void addChoices(BoxMenuBuild &b, t_jpopupmenu *into, uint32_t base, const Choices &choices) {
    for (t_atom_long i = 0; i < choices.count && choices.labels; ++i) {
        t_symbol *label = choices.labels[i];
        const char *text = label ? label->s_name : "";
        if (!std::strcmp(text, "-")) {
            jpopupmenu_addseperator(into);
            continue;
        }
        const bool ticked = text[0] == '!';
        if (ticked) ++text;
        // The index counts separators too, so it stays the position in the view's own list: for
        // "a", "-", "b" the last item has index 2. Only 16 bits are kept, so a list must stay
        // below 65536 entries.
        const uint32_t id = choiceId(base, uint32_t(i));
        jpopupmenu_additem(into, int(id), text, nullptr, ticked ? 1 : 0, 0, choices.images ? choices.images[i] : nullptr);
        // The text is stored without its tick mark, so "!Bold" is sent back as "Bold" when chosen.
        b.labels.emplace_back(id, text);
        ++b.items;
    }
}

// The name heading the modify menu. The held object may supply its own; object_getmethod can
// answer method_false instead of null for a message the object lacks, so both are ruled out.
// Otherwise it is the class name, or an empty symbol when the box holds no object.
t_symbol *menuClassName(t_object *box) {
    t_object *o = jbox_get_object(box);
    if (o && object_getmethod(o, gensym("getmenuclassname")) &&
        object_getmethod(o, gensym("getmenuclassname")) != reinterpret_cast<method>(method_false)) {
        t_symbol *name = nullptr;
        object_method(o, gensym("getmenuclassname"), o, &name);
        if (name) return name;
    }
    return o ? object_classname(o) : gensym("");
}

// The modify menu's record while it is open: the choice under the pointer.
struct Tracking {
    t_object *box;
    t_object *view;
    const BoxMenuBuild *menu = nullptr;
    uint32_t id = 0;
    // Non-null exactly while the view has been told of a choice and not yet of its end.
    t_jcommand *command = nullptr;
};

// Sends the same message with a null label, which tells the view that no choice is under the
// pointer any more. Without a tracked command it does nothing, so it can be called repeatedly.
void endTracking(Tracking &t) {
    if (!t.command) return;
    object_method(t.view, gensym("enumitemtrack"), t.command->message, t.box, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
    t.id = 0;
    t.command = nullptr;
}

void highlighted(void *data, const char *text, int id, char, char, char submenu, long) {
    auto *t = static_cast<Tracking *>(data);
    if (!t) return;
    const uint32_t uid = uint32_t(id);
    // The toolkit's no-item id has to be excluded by name: its upper half, 0x4734, contains the
    // 0x4000 marker and would pass isChoiceId. Submenu titles and plain commands are not previewed
    // and end the tracking below.
    if (!submenu && id != 0 && id != kNoItemId && text && *text && isChoiceId(uid)) {
        const BoxMenuBuild::Entry *e = t->menu ? t->menu->entryFor(uid) : nullptr;
        t_jcommand *c = e ? e->command : nullptr;
        if (!c) return;
        // The index travels in a pointer-sized argument, taken from the low half of the id.
        object_method(t->view, gensym("enumitemtrack"), c->message, t->box, gensym(text),
                      reinterpret_cast<void *>(intptr_t(uid & 0xFFFF)), nullptr, nullptr, nullptr);
        t->id = uid;
        t->command = c;
    } else {
        endTracking(*t);
    }
}

} // namespace

// The entries' data lives as long as the record, so it is still there when a choice is dispatched.
// Plain commands have null data.
BoxMenuBuild::~BoxMenuBuild() {
    for (const Entry &e : entries) sysmem_freeptr(e.data);
    if (popup) jpopupmenu_destroy(popup);
}

// Takes the base from either kind of id. Choice 2 of base 500 is 0x41F40002, whose upper half
// without the marker is 0x1F4, or 500; a plain id of 0x70000 gives 7. If two entries share a base,
// the first is returned.
const BoxMenuBuild::Entry *BoxMenuBuild::entryFor(uint32_t id) const {
    const uint32_t base = isChoiceId(id) ? baseOf(id) : (id >> 16);
    for (const Entry &e : entries)
        if (e.base == base) return &e;
    return nullptr;
}

const std::string *BoxMenuBuild::labelFor(uint32_t id) const {
    for (const auto &l : labels)
        if (l.first == id) return &l.second;
    return nullptr;
}

bool buildInletMenu(t_object *box, t_object *view, BoxMenuBuild &out) {
    t_jmenu *menu = jmenu_lookup(gensym("boxinletmenu"));
    if (!menu) return false;
    out.popup = jpopupmenu_create();
    if (!out.popup) return false;
    jpopupmenu_setstandardstyle(out.popup, 1, 0, 0);
    uint32_t position = 0;
    for (t_jmenuitem *item : itemsOf(menu)) {
        // The position advances for skipped items as well, so a base follows the item's place in
        // the menu: if the second of three is skipped, the bases are 500 and 502.
        const uint32_t base = kInletMenuBase + position++;
        t_jcommand *c = item ? item->command : nullptr;
        if (!c || !c->enummsg || !*c->enummsg->s_name) continue;
        Choices choices;
        askChoices(view, c, box, choices);
        out.popup->menu.addSectionHeader(tessel::kernel::toolkitText(c->label ? c->label->s_name : ""));
        commandHeaderColour(out.popup, c);
        addChoices(out, out.popup, base, choices);
        item->id = int32_t(base);
        out.entries.push_back({base, c, choices.data});
    }
    return true;
}

bool buildModifyMenu(t_object *box, t_object *view, BoxMenuBuild &out) {
    t_jmenu *menu = jmenu_lookup(gensym("modifymenu"));
    if (!menu) return false;
    out.popup = jpopupmenu_create();
    if (!out.popup) return false;
    jpopupmenu_setstandardstyle(out.popup, 1, 0, 0);
    t_jrgba header{};
    if (colourNamed("patcher_circle_fill", &header)) setHeaderColour(out.popup, header);
    out.popup->menu.addSectionHeader(tessel::kernel::toolkitText(menuClassName(box)->s_name));
    // Stores the box on the view before any command's update runs.
    object_obex_store(view, gensym("menu"), box);
    uint32_t nextId = kModifyMenuFirstId;
    int position = 0;
    for (t_jmenuitem *item : itemsOf(menu)) {
        const int index = position++;
        if (item && item->kind == kSeparatorItem) {
            jpopupmenu_addseperator(out.popup);
            continue;
        }
        t_jcommand *c = item ? item->command : nullptr;
        if (!c) {
            cpost("item without a command index %d\n", index);
            continue;
        }
        if (!c->enummsg || !*c->enummsg->s_name) {
            // Cleared before each update so that a name left by the previous command is not taken
            // for this one's. If the update leaves no name, the command's label is used.
            object_obex_store(view, gensym("getname"), nullptr);
            const long answer = jcommand_callupdate(c, view);
            const bool enabled = answer != 0;
            long state = 0;
            jmenu_command_getstate(c->message, &state);
            // A header has no id and is not counted, so a menu made of headers alone is not shown.
            if (c->flags & kLabelAsHeader) {
                out.popup->menu.addSectionHeader(tessel::kernel::toolkitText(c->label ? c->label->s_name : ""));
                continue;
            }
            t_symbol *name = nullptr;
            if (object_obex_lookupsym(view, gensym("getname"), &name) != KERNEL_ERR_NONE || !name) name = c->label;
            // The native id must fit in 16 bits and leave the 0x4000 bit clear, or entryFor would
            // read the plain item as a choice.
            const uint32_t id = plainId(uint32_t(item->id));
            jpopupmenu_additem(out.popup, int(id), name ? name->s_name : "", nullptr, state ? 1 : 0, enabled ? 0 : 1,
                               nullptr);
            out.labels.emplace_back(id, name ? name->s_name : "");
            out.entries.push_back({uint32_t(item->id), c, nullptr});
            ++out.items;
            continue;
        }
        // An item without an id gets the next one from 100 up. It is written back to the interface
        // file's item, so a later build finds it set and reuses it.
        if (item->id == 0) item->id = int32_t(nextId++);
        const uint32_t base = uint32_t(item->id);
        t_jpopupmenu *into = out.popup;
        t_jpopupmenu *sub = nullptr;
        if (c->flags & kChoicesInSubmenu) {
            sub = jpopupmenu_create();
            if (!sub) continue;
            jpopupmenu_setstandardstyle(sub, 1, 0, 0);
            into = sub;
        }
        Choices choices;
        // The view adds its own items, starting from the id of index 0. It is called without the
        // repeated selector, unlike askChoices. No labels are recorded for these items, so a
        // choice among them is dispatched with an empty label and is told by its index.
        if (c->flags & kViewFillsMenu) {
            object_method(view, c->enummsg, box, reinterpret_cast<void *>(uintptr_t(choiceId(base, 0))), into);
        } else {
            askChoices(view, c, box, choices);
            if (!sub) {
                into->menu.addSectionHeader(tessel::kernel::toolkitText(c->label ? c->label->s_name : ""));
                commandHeaderColour(into, c);
            }
            addChoices(out, into, base, choices);
        }
        if (sub) {
            jpopupmenu_addsubmenu(out.popup, c->label ? c->label->s_name : "", sub, 0);
            // BoxMenuBuild destroys only the top popup, so the submenu's own record has to go
            // here. It counts as one item whatever it contains.
            jpopupmenu_destroy(sub);
            ++out.items;
        }
        out.entries.push_back({base, c, choices.data});
        choices.data = nullptr;
    }
    // Nothing to choose from: the popup is destroyed now and the pointer cleared, so that the
    // destructor does not destroy it again.
    if (out.items == 0) {
        jpopupmenu_destroy(out.popup);
        out.popup = nullptr;
    }
    return out.popup != nullptr;
}

// Splits the id back into command and index. For 0x40640003 the entry is the one of base 100 and
// the first argument is 3; label, box and enumeration data follow.
void dispatchBoxMenuChoice(t_object *box, t_object *view, const BoxMenuBuild &menu, uint32_t id) {
    const BoxMenuBuild::Entry *e = menu.entryFor(id);
    if (!e || !e->command) {
        cpost("no menu item found %d %d\n", int(isChoiceId(id) ? baseOf(id) : id >> 16), int(id & 0xFFFF));
        return;
    }
    const std::string *label = menu.labelFor(id);
    t_atom av[4];
    atom_setlong(av, t_atom_long(id & 0xFFFF));
    atom_setsym(av + 1, gensym(label ? label->c_str() : ""));
    atom_setobj(av + 2, box);
    atom_setobj(av + 3, e->data);
    t_jcommand *c = e->command;
    // The application object is looked up through the symbol's s_thing, which may be null. The
    // liveness test covers a receiver that was freed while the modal popup was open.
    t_object *receiver = c->target == gensym("tessel") ? static_cast<t_object *>(gensym("tessel")->s_thing) : view;
    if (!receiver || !object::isLiveObject(receiver)) {
        object_warn(nullptr, "method %s called on invalid object", c->message ? c->message->s_name : "list");
        return;
    }
    object_method_typed(receiver, c->message && *c->message->s_name ? c->message : gensym("list"), 4, av, nullptr);
}

void popupInletMenu(BoxComponent &box, t_object *view) {
    TESSEL_ASSERT_MAIN_THREAD();
    BoxMenuBuild menu;
    if (!buildInletMenu(box.box(), view, menu)) return;
    // The popup runs a modal loop in which the component can be deleted. The safe pointer then
    // turns null, and the box reference must not be used again.
    juce::Component::SafePointer<BoxComponent> alive(&box);
    const int chosen = jpopupmenu_popup_abovebox(menu.popup, box.box(), view, 0, 0);
    if (chosen != 0 && alive) dispatchBoxMenuChoice(box.box(), view, menu, uint32_t(chosen));
}

void popupModifyMenu(BoxComponent &box, PatcherComponent &canvas) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_object *view = canvas.view();
    // Text being edited in this box is committed to an end before the box becomes the view's
    // selection.
    if (box.canvas().editingBox() == &box) box.endTextEditing();
    t_atom selected;
    atom_setobj(&selected, box.box());
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &selected);
    BoxMenuBuild menu;
    Tracking tracking{box.box(), view, &menu};
    // The listener holds a pointer to a local record, so each way out of this function has to
    // clear it.
    jpopupmenu_setlistener(highlighted, &tracking);
    if (!buildModifyMenu(box.box(), view, menu)) {
        jpopupmenu_setlistener(nullptr, nullptr);
        return;
    }
    double x = 0, y = 0, w = 0, h = 0;
    box.getCanvasRect(x, y, w, h);
    const juce::Point<int> world = canvas.zoom().canvasToReference(x, y);
    juce::Point<int> screen = world;
    // Without a reference component the converted point is used as the screen position unchanged.
    if (canvas.zoom().reference) screen = canvas.zoom().reference->localPointToGlobal(world);
    juce::Component::SafePointer<BoxComponent> alive(&box);
    const int chosen = jpopupmenu_popup(menu.popup, t_pt{double(screen.x), double(screen.y - 100)}, 0);
    jpopupmenu_setlistener(nullptr, nullptr);
    // The preview is ended before the choice is dispatched, so the view gets the end of tracking
    // first and the command's message after it.
    endTracking(tracking);
    if (chosen != 0 && alive) dispatchBoxMenuChoice(box.box(), view, menu, uint32_t(chosen));
}

} // namespace tessel::patcherview

// The pointer must have been made from a BoxComponent itself, since a cast from void does not
// adjust a pointer to one of its base classes. The same holds for both arguments of
// boxmenu_popupmodify.
void boxcomponent_popup_inletmenu(void *boxcomponent, t_object *view) {
    if (auto *c = static_cast<tessel::patcherview::BoxComponent *>(boxcomponent))
        tessel::patcherview::popupInletMenu(*c, view);
}

void boxmenu_popupmodify(void *boxcomponent, void *canvas) {
    auto *c = static_cast<tessel::patcherview::BoxComponent *>(boxcomponent);
    auto *k = static_cast<tessel::patcherview::PatcherComponent *>(canvas);
    if (c && k) tessel::patcherview::popupModifyMenu(*c, *k);
}
