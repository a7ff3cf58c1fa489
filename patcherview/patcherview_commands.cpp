// The view's commands as menus and toolbars reach them: the edit commands
// and the enablers that grey them, the dispatch that lets a hosting owner
// take a command first, which toolbar items the patcher's kind shows, the
// reference command's wording, the help of the selected box and the menu of
// the patcher's parents.
//
// "cut", "copy", "copycompressed", "paste", "clr", "dup" and "selectall" are typed object
// commands of the view with an enabler each; a hosting owner that has the
// command takes it first and keeps it with a non-zero answer. "updatecommand"
// greys every command while an edit transaction is open, else asks the owner,
// then the enabler (the selection, the lock, the focused box's box methods, a
// foreign text editor with focus). "toolbarcommandvisible" reads the
// interface file's command groups by the patcher's kind and its own additions
// and exclusions; "listparents" fills a menu with the patcher's parents.
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tessel/editing/clipboard.h"
#include "editing/controller_edits.h"
#include "patcher/patcher_record.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/selection_summary.h"
#include "patcherview/textfield_component.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/toolbar.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/resolve.h"
#include "tessel/runtime/post.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

// ---- the edit commands ----

template <void (PatcherComponent::*Command)()>
t_max_err onCanvas(t_patcherview *v, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    if (v->component) (v->component->*Command)();
    return KERNEL_ERR_NONE;
}

// What the system clipboard holds for pasting: text for a box's text being
// edited, and boxes (a patcher dictionary or the older text form) for the
// canvas.
bool systemClipboardHasText() { return juce::SystemClipboard::getTextFromClipboard().isNotEmpty(); }
bool clipboardHasBoxes() {
    t_object *clipboard = static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard")));
    if (!clipboard) return false;
    const t_atom_long types = t_atom_long(reinterpret_cast<intptr_t>(object_method(clipboard, gensym("datatypes"))));
    object_free(clipboard);
    return (types & (CLIPBOARD_DATATYPE_PATCHER | CLIPBOARD_DATATYPE_OLDPATCHER)) != 0;
}

// A toolkit text editor other than a box's has the keyboard focus: it
// answers the edit commands itself.
bool foreignEditorHasFocus() {
    juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
    return dynamic_cast<juce::TextEditor *>(focused) && !dynamic_cast<TextfieldTextEditor *>(focused);
}

TextfieldTextEditor *editedBoxEditor(PatcherComponent &c) {
    BoxComponent *edited = c.editingBox();
    TextfieldComponent *field = edited ? edited->textfieldComponent() : nullptr;
    return field ? field->editor() : nullptr;
}

// The box with keyboard focus in this canvas answers the box method.
bool focusedBoxAnswers(PatcherComponent &c, const char *boxMethod) {
    BoxComponent *b = boxMethod ? c.getFocusedBoxComponent() : nullptr;
    return b && realMethod(b->box(), gensym(boxMethod));
}

// "copy", and the shared part of "cut" and "copycompressed"; in a locked
// view the focused box must answer the box method (none: never).
t_atom_long copyEnabled(t_patcherview *v, const char *boxMethod) {
    if (!v->component || foreignEditorHasFocus()) return 0;
    PatcherComponent &c = *v->component;
    if (c.editingBox()) {
        TextfieldTextEditor *editor = editedBoxEditor(c);
        return editor && !editor->getHighlightedRegion().isEmpty() ? 1 : 0;
    }
    if (!v->locked) return c.boxSelection.getNumSelected() > 0 ? 1 : 0;
    return focusedBoxAnswers(c, boxMethod) ? 1 : 0;
}

t_atom_long enableCopy(t_patcherview *v, t_symbol *) { return copyEnabled(v, "bcopy"); }
t_atom_long enableCut(t_patcherview *v, t_symbol *) { return copyEnabled(v, "bcut"); }
t_atom_long enableCopyCompressed(t_patcherview *v, t_symbol *) { return copyEnabled(v, nullptr); }

t_atom_long enablePaste(t_patcherview *v, t_symbol *) {
    if (!v->component || foreignEditorHasFocus()) return 0;
    PatcherComponent &c = *v->component;
    if (c.editingBox()) return systemClipboardHasText() ? 1 : 0;
    if (v->locked) return focusedBoxAnswers(c, "bpaste") ? 1 : 0;
    return clipboardHasBoxes() ? 1 : 0;
}

t_atom_long enableClear(t_patcherview *v, t_symbol *) {
    if (!v->component) return 0;
    PatcherComponent &c = *v->component;
    if (c.editingBox()) return 1;
    if (v->locked) return focusedBoxAnswers(c, "bclear") ? 1 : 0;
    return c.boxSelection.getNumSelected() > 0 || c.cordSelection.getNumSelected() > 0 ? 1 : 0;
}

t_atom_long enableDuplicate(t_patcherview *v, t_symbol *) {
    if (v->component && v->component->editingBox()) return 1;
    return copyEnabled(v, nullptr);
}

// Select All: the text being typed into a box, else the boxes of an
// unlocked view that has any.
t_atom_long enableSelectAll(t_patcherview *v, t_symbol *) {
    if (!v->component || foreignEditorHasFocus()) return 0;
    PatcherComponent &c = *v->component;
    if (c.editingBox()) return 1;
    return !v->locked && !c.boxComponents().empty() ? 1 : 0;
}

// ---- dispatch ----

// A command's answer read as a number; a symbol that is no number is said so.
t_atom_long answerValue(const t_atom &a, t_symbol *selector) {
    if (a.a_type == ATOMTYPE_LONG) return a.a_w.w_long;
    if (a.a_type == ATOMTYPE_FLOAT) return t_atom_long(a.a_w.w_float);
    if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym) {
        long long n = 0;
        if (std::sscanf(a.a_w.w_sym->s_name, "%lld", &n) == 1) return t_atom_long(n);
        object_error(nullptr, "%s: bad number", selector->s_name);
    }
    return 0;
}

// While the owner answers for the view, its "activeview" names the view.
class ActiveViewScope {
public:
    ActiveViewScope(t_object *owner, t_patcherview *v) : owner_(owner) {
        object_attr_setobj(owner_, gensym("activeview"), &v->ob);
    }
    ~ActiveViewScope() { object_attr_setobj(owner_, gensym("activeview"), nullptr); }
    ActiveViewScope(const ActiveViewScope &) = delete;
    ActiveViewScope &operator=(const ActiveViewScope &) = delete;

private:
    t_object *owner_;
};

// The owner first, when it has the command and answers non-zero; else the
// view's own command.
t_max_err dispatchCommand(t_patcherview *v, t_symbol *selector, t_atom_long ac, t_atom *av, t_atom *rv) {
    if (!selector) return KERNEL_ERR_GENERIC;
    if (v->owner && realMethod(v->owner, selector)) {
        t_atom result;
        atom_setlong(&result, 1);
        t_max_err err = KERNEL_ERR_GENERIC;
        {
            ActiveViewScope scope(v->owner, v);
            err = object_method_typed(v->owner, selector, ac, av, &result);
        }
        if (err == KERNEL_ERR_NONE && answerValue(result, selector) != 0) {
            if (rv) *rv = result;
            return KERNEL_ERR_NONE;
        }
    }
    method own = nullptr;
    if (object_getcommand(&v->ob, selector, &own) != KERNEL_ERR_NONE || !own) return KERNEL_ERR_GENERIC;
    using Command = t_max_err (*)(t_patcherview *, t_symbol *, t_atom_long, t_atom *, t_atom *);
    return reinterpret_cast<Command>(own)(v, selector, ac, av, rv);
}

// "command" with the command's selector as the first atom.
void *commandMethod(t_patcherview *v, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_SYM) return nullptr;
    t_atom rv;
    atom_setlong(&rv, 0);
    dispatchCommand(v, av[0].a_w.w_sym, ac - 1, av + 1, &rv);
    return nullptr;
}

// "updatecommand": disabled during an open edit; else the owner's answer
// when it gives one, else the view's own enabler.
t_atom_long updatecommandMethod(t_patcherview *v, t_symbol *command, int32_t *enabled) {
    auto answer = [enabled](t_atom_long a) {
        if (enabled) *enabled = int32_t(a);
        return a;
    };
    auto *controller = v->patcher ? static_cast<t_object *>(object_attr_getobj(v->patcher, gensym("controller"))) : nullptr;
    if (controller && editing::transactionDepth(controller) > 0) return answer(0);
    if (v->owner)
        if (method m = realMethod(v->owner, gensym("updatecommand"))) {
            int32_t word = INT32_MIN; // left as it is when the owner has no opinion
            t_atom_long ownerAnswer = 0;
            {
                ActiveViewScope scope(v->owner, v);
                using Update = t_atom_long (*)(t_object *, t_symbol *, int32_t *);
                ownerAnswer = reinterpret_cast<Update>(m)(v->owner, command, &word);
            }
            if (word != INT32_MIN) return answer(ownerAnswer);
        }
    return answer(command ? object_commandenabled(&v->ob, command) : 0);
}

// ---- toolbar visibility ----

bool inGroup(const char *group, t_symbol *item) { return jcommandgroup_contains(gensym(group), item) != 0; }

bool listHolds(t_linklist *list, t_symbol *item) {
    if (!list) return false;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i)
        if (linklist_getindex(list, i) == item) return true;
    return false;
}

struct PatcherKind {
    bool readOnly = false, codeGeneration = false, codeExport = false, project = false, hostDevice = false;
    t_symbol *classNamespace = nullptr;
};

PatcherKind kindOf(t_object *patcher) {
    PatcherKind k;
    auto *p = reinterpret_cast<t_jpatcher *>(patcher);
    k.readOnly = p->abstraction && !p->editedabstraction;
    k.codeGeneration = object_attr_getsym(patcher, gensym("parentclass")) == gensym("kyt.patcher");
    k.codeExport = object_classname(patcher) == gensym("vexopatcher");
    k.project = object_attr_getobj(patcher, gensym("project")) != nullptr;
    if (t_object *holder = jpatcher_get_hubholder(patcher)) {
        t_object *device = nullptr;
        if (object_obex_lookup(holder, gensym("##plugdevice##"), &device) == KERNEL_ERR_NONE && device) {
            t_symbol *cls = object_classname(device);
            k.hostDevice = cls == gensym("loomowner") || cls == gensym("tfl_device");
        }
    }
    k.classNamespace = object_attr_getsym(patcher, gensym("classnamespace"));
    return k;
}

t_atom_long toolbarcommandvisibleMethod(t_patcherview *v, t_toolbaritem *item, t_atom_long mode) {
    if (!item || !item->name) return 0;
    if (v->owner)
        if (method m = realMethod(v->owner, gensym("toolbarcommandvisible")))
            return reinterpret_cast<t_atom_long (*)(t_object *, t_toolbaritem *, t_atom_long)>(m)(v->owner, item,
                                                                                                  mode);
    t_symbol *name = item->name;
    const PatcherKind k = kindOf(v->patcher);
    bool hidden = inGroup("patchereditor_hidden", name) || (k.readOnly && inGroup("readonlypatcher_hidden", name)) ||
                  (k.codeGeneration && inGroup("kyteditor_hidden", name)) ||
                  (k.codeExport && inGroup("vexopatcher_hidden", name));
    if (hidden) {
        std::string kyt = "kyteditor_";
        kyt += k.classNamespace ? k.classNamespace->s_name : "";
        hidden = !((k.readOnly && inGroup("readonlypatcher", name)) || (k.project && inGroup("projecteditor", name)) ||
                   (k.hostDevice && inGroup("loomeditor", name)) ||
                   (k.codeGeneration && inGroup(kyt.c_str(), name)) || (k.codeExport && inGroup("vexopatcher", name)));
    }
    if (mode == 0) return hidden ? 0 : 1;
    if (!hidden && inGroup("default_excluded", name) && !(k.codeGeneration && k.codeExport)) hidden = true;
    auto *p = reinterpret_cast<t_jpatcher *>(v->patcher);
    if (hidden) return listHolds(p->toolbaradditions, name) ? 1 : 0;
    return listHolds(p->toolbarexclusions, name) ? 0 : 1;
}

// ---- the reference command ----

// The box the reference is for: the first selected box.
t_object *referenceTarget(t_patcherview *v) {
    if (!v->component || v->component->boxSelection.getNumSelected() == 0) return nullptr;
    return v->component->boxSelection.getSelectedItem(0)->getObject();
}

void *referenceMethod(t_patcherview *v) {
    if (v->component) openReference(*v->component);
    return nullptr;
}

// "help" (the Help key): the help of the one selected box's class.
void *helpMethod(t_patcherview *v) {
    if (!v->component || v->component->boxSelection.getNumSelected() != 1) return nullptr;
    if (t_object *box = referenceTarget(v)) object_method_typed(box, gensym("help"), 0, nullptr, nullptr);
    return nullptr;
}

t_atom_long referenceEnableMethod(t_patcherview *v, t_symbol *command) {
    const char *text = str_tr("Reference");
    if (!command) command = gensym("reference");
    if (t_object *box = referenceTarget(v)) {
        t_object *held = jbox_get_object(box);
        t_symbol *cls = object_classname(held ? held : box);
        t_symbol *ns = object_attr_getsym(v->patcher, gensym("classnamespace"));
        if ((ns && ns == gensym("box")) || command == gensym("reference")) {
            char label[512];
            if (cls && *cls->s_name)
                std::snprintf(label, sizeof label, "%s %s %s", str_tr("Open"), cls->s_name, text);
            else
                sprintf_tr(label, "%s for Selected Object", text);
            jmenu_command_settext(command, label);
            return 1;
        }
    } else if (!v->component || !v->component->editingBox()) {
        return 1;
    }
    jmenu_command_settext(command, text);
    return 0;
}

// ---- the parents menu ----

t_symbol *parentLabel(t_object *parent) {
    t_symbol *name = jpatcher_get_name(parent);
    if (!name || !*name->s_name) name = jpatcher_get_title(parent);
    std::string label = name ? name->s_name : "";
    while (!label.empty() && label.front() == '[') label = label.size() >= 2 ? label.substr(1, label.size() - 2) : "";
    return gensym(label.c_str());
}

void *listparentsMethod(t_patcherview *v, t_jmenu *menu, t_jcommand *command) {
    if (!menu || !v->patcher) return nullptr;
    std::vector<t_object *> parents; // nearest first
    for (t_object *p = jpatcher_findparent(v->patcher); p; p = jpatcher_findparent(p)) parents.push_back(p);
    if (parents.empty()) return nullptr;
    t_class *itemClass = class_findbyname(gensym("nobox"), gensym("jmenuitem"));
    if (!itemClass) return nullptr;
    for (size_t i = parents.size(); i-- > 0;) {
        auto *item = static_cast<t_jmenuitem *>(object_alloc(itemClass));
        if (!item) break;
        item->kind = JMENUITEM_COMMAND;
        item->command = command;
        item->enabled = 1;
        item->dynamic = JMENUITEM_DYNAMIC;
        item->data = int64_t(i); // the direct parent 0, its parent 1, ...
        if (command) item->id = int32_t(jcommand_newid(command));
        jmenu_appenditem(menu, item, parentLabel(parents[i])->s_name);
    }
    jmenu_addseparator(menu);
    return nullptr;
}

// A menu over the view's window at a screen point; the chosen command
// runs for the window, as from the menu bar.
void *popupmenuMethod(t_patcherview *v, t_jmenu *menu, t_atom_long x, t_atom_long y) {
    if (!menu) return nullptr;
    t_object *window = nullptr;
    object_method(&v->ob, gensym("getwind"), &window);
    jmenu_popup(menu, window ? window : &v->ob, long(x), long(y), nullptr);
    return nullptr;
}

// Messages other windows send every view; a patcher view has nothing to do
// for them.
void *ignoredMessage(t_patcherview *) { return nullptr; }

} // namespace

method viewCommandDispatcher() { return M(dispatchCommand); }

void addEditMessages(t_class *c) {
    struct Row {
        const char *name;
        method command, enabler;
    };
    const Row rows[] = {
        {"cut", M(onCanvas<&PatcherComponent::cutSelection>), M(enableCut)},
        {"copy", M(onCanvas<&PatcherComponent::copySelection>), M(enableCopy)},
        {"copycompressed", M(onCanvas<&PatcherComponent::copySelectionCompressed>), M(enableCopyCompressed)},
        {"paste", M(onCanvas<&PatcherComponent::pasteClipboard>), M(enablePaste)},
        {"contextualpaste", M(onCanvas<&PatcherComponent::contextualPasteClipboard>), M(enablePaste)},
        {"clr", M(onCanvas<&PatcherComponent::clearSelection>), M(enableClear)},
        {"dup", M(onCanvas<&PatcherComponent::duplicateSelection>), M(enableDuplicate)},
        {"selectall", M(onCanvas<&PatcherComponent::selectAll>), M(enableSelectAll)},
    };
    for (const Row &r : rows) class_addcommand(c, r.command, r.enabler, M(dispatchCommand), r.name);
    class_addmethod(c, M(commandMethod), "command", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(updatecommandMethod), "updatecommand", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(toolbarcommandvisibleMethod), "toolbarcommandvisible", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(referenceMethod), "reference", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(helpMethod), "help", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(referenceEnableMethod), "reference_enable", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(listparentsMethod), "listparents", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(popupmenuMethod), "popupmenu", ATOMTYPE_CANT, 0);
    for (const char *name : {"toolbarclick", "boxcontextitems", "listboxcontextitems", "listprototypes",
                             "listboxprototype", "saveboxprototype", "applyboxprototype", "atbclick"})
        class_addmethod(c, M(ignoredMessage), name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
