// Typing into a box, replacing boxes and resetting them to their defaults
// as undoable edits. When text editing of a box begins, its state is kept
// in two private commands (what re-creates the box with its cords, and its
// text and rectangles); when the text is entered, the step undoes either by
// re-creating the old box, when the text made a new one under the same id,
// or by setting the old text back. A reset clears the box's style and gives
// its styled attributes back to the style, its appearance to the defaults.
#include <vector>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "patcher/style.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using namespace tessel::editing;

namespace {

// Flags of a re-creation recorded for typing: the box is selected again.
constexpr t_atom_long kRecreateFlags = NEWOBJECTS_SELECT;

// The text the box's text field shows now.
const char *boxText(t_object *box) {
    t_object *field = box ? jbox_get_textfield(box) : nullptr;
    const char *text = field ? static_cast<const char *>(object_method(field, gensym("getptr"))) : nullptr;
    return text ? text : "";
}

// "entertext" with the box's reference, 0 and its current text.
t_invocation *textRecord(t_jpatchercontroller *c, t_object *box) {
    t_atom av[3];
    av[0] = referenceAtom(c, box);
    atom_setlong(av + 1, 0);
    atom_setobj(av + 2, string_new(boxText(box)));
    return invocation_cast(invocation_new(&c->ob, gensym("entertext"), 3, av));
}

t_symbol *textArgument(const t_atom &a) {
    if (a.a_type == ATOMTYPE_SYM) return a.a_w.w_sym;
    if (a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("string"))
        return gensym(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj)));
    return nullptr;
}

void fitWidth(t_jpatchercontroller *c, t_object *box) {
    if (!box || !tessel::object::isLiveObject(box)) return;
    if (c->view && tessel::object::isLiveObject(c->view)) {
        object_method(box, gensym("bfixwidth"), c->view);
        return;
    }
    object_method(box, gensym("bfixwidth"), gensym("patching_rect"));
    if (jbox_get_presentation(box)) object_method(box, gensym("bfixwidth"), gensym("presentation_rect"));
}

void freeCommand(t_undoable_command *&x) {
    if (x) object_free(x);
    x = nullptr;
}

// An attribute-attribute's first atom, or false when the attribute has none.
bool attrMeta(t_object *x, t_symbol *attr, const char *meta, t_atom *out) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    const bool has = object_attr_attr_getvalueof(x, attr, gensym(meta), &n, &av) == KERNEL_ERR_NONE && n > 0 && av;
    if (has && out) *out = av[0];
    sysmem_freeptr(av);
    return has;
}

// Sets the attribute of the box (values and inherit mark) as one "setattr"
// of the open reset.
void resetAttr(t_object *controller, t_object *box, t_symbol *attr, t_atom_long inherit, t_atom_long argc,
               t_atom *argv) {
    t_atom target;
    atom_setobj(&target, box);
    jpatchercontroller_setattrforobjects(controller, 1, &target, attr, inherit, argc, argv);
}

// One box back to its defaults: every styled value the style's again, each
// appearance attribute that names a default at it, and no style of its own.
void resetBox(t_object *controller, t_object *box) {
    t_object *held = jbox_get_object(box);
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(box, &count, &names) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < count; ++i) {
        t_symbol *name = names[i];
        t_object *owner = object_attr_get(box, name) ? box : held;
        if (!owner) continue;
        t_atom_long n = 0;
        t_atom *values = nullptr;
        if (tessel::patcher::object_attr_isstyleable(owner, name)) {
            // Set to what it shows and marked as the style's.
            if (object_attr_getvalueof(owner, name, &n, &values) == KERNEL_ERR_NONE)
                resetAttr(controller, box, name, 1, n, values);
            sysmem_freeptr(values);
            continue;
        }
        t_atom flag;
        if (attrMeta(owner, name, "jboxattr", &flag) && atom_getlong(&flag)) continue;
        if (!(attrMeta(owner, name, "default", nullptr) || attrMeta(owner, name, "defaultname", nullptr)) ||
            !attrMeta(owner, name, "appearance_default", nullptr))
            continue;
        if (object_attr_attr_getvalueof(owner, name, gensym("default"), &n, &values) != KERNEL_ERR_NONE || n <= 0) {
            object_error(box, "%s: %s attr uses defaultname, no longer supported", object_classname(owner)->s_name,
                         name->s_name);
        } else {
            resetAttr(controller, box, name, -1, n, values);
        }
        sysmem_freeptr(values);
    }
    sysmem_freeptr(names);
    // The style goes last, so that undo gives it back first: a style that
    // comes back marks every styled value as the style's again, and the
    // records undone after it bring back the box's own values.
    if (object_attr_get(box, gensym("style"))) {
        t_atom none;
        atom_setsym(&none, gensym(""));
        resetAttr(controller, box, gensym("style"), 0, 1, &none);
        resetAttr(controller, box, gensym("parentstyle"), 0, 1, &none);
    }
}

} // namespace

t_max_err jpatchercontroller_saveboxstate(t_object *controller, t_atom *box) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !box) return KERNEL_ERR_GENERIC;
    t_object *found = resolveBoxAtom(c, *box);
    freeCommand(c->savedbox);
    freeCommand(c->savedtext);
    if (!found) return KERNEL_ERR_GENERIC;
    c->savedbox = undoable_command_new("savebox");
    c->savedtext = undoable_command_new("savetext");
    // The recorders record into the open command: the private ones stand
    // in for it meanwhile, and the open one gets nothing.
    t_undoable_command *open = c->open;
    const int32_t depth = c->depth;
    if (c->depth < 1) c->depth = 1;
    t_atom a;
    atom_setobj(&a, found);
    if (c->savedbox) {
        c->open = c->savedbox;
        jpatchercontroller_recordrecreate(controller, c->savedbox, c->savedbox->undolist, kRecreateFlags, 1, &a);
    }
    if (c->savedtext) {
        c->open = c->savedtext;
        jpatchercontroller_recordbothrects(controller, c->savedtext->undolist, &a);
        addRecord(c->savedtext, c->savedtext->undolist, textRecord(c, found));
    }
    c->open = open;
    c->depth = depth;
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_entertext(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 2 || !argv) return KERNEL_ERR_GENERIC;
    t_object *box = resolveBoxAtom(c, argv[0]);
    if (!box) return KERNEL_ERR_GENERIC;
    const t_atom_long fixwidth = atom_getlong(argv + 1);
    t_symbol *text = argc >= 3 ? textArgument(argv[2]) : nullptr;
    const bool recording = jpatchercontroller_recording(c);
    if (recording) jpatcher_newboxes_begin(c->patcher);
    if (text) object_method(box, gensym("settext"), text);
    t_dictionary *ref = jpatcher_makeref(c->patcher, box);
    // Boxes commit their text with "enter"; a class that has only its own
    // "entertext" commits with that.
    if (object_getmethod_ifany(box, gensym("enter"))) object_method(box, gensym("enter"));
    else if (object_getmethod_ifany(box, gensym("entertext"))) object_method(box, gensym("entertext"));
    auto *now = ref ? static_cast<t_object *>(jpatcher_resolveref(c->patcher, ref)) : nullptr;
    if (now && !tessel::object::isLiveObject(now)) now = nullptr;
    if (ref) object_free(ref);
    if (fixwidth) fitWidth(c, now);
    if (!recording) return KERNEL_ERR_NONE;
    const bool begun = c->depth <= 0 && jpatchercontroller_begintransaction_tr(controller, "typing") == KERNEL_ERR_NONE;
    t_atom_long n = 0;
    t_atom *made = nullptr;
    const bool replaced = jpatcher_newboxes_get(c->patcher, &n, &made) == KERNEL_ERR_NONE && n > 0 && made;
    sysmem_freeptr(made);
    if (t_undoable_command *command = jpatchercontroller_opencommand(c); command && now) {
        t_atom a;
        atom_setobj(&a, now);
        if (replaced) {
            // Redo takes the box holding the id away and makes the new one;
            // undo takes it away and makes the old one with its cords.
            addRecord(command, command->dolist, jpatchercontroller_makeremove(controller, 1, &a));
            jpatchercontroller_recordrecreate(controller, command, command->dolist, kRecreateFlags, 1, &a);
            undoable_command_copyundo(command, c->savedbox);
            addRecord(command, command->undolist, jpatchercontroller_makeremove(controller, 1, &a));
        } else {
            addRecord(command, command->dolist, textRecord(c, now));
            jpatchercontroller_recordbothrects(controller, command->dolist, &a);
            undoable_command_copyundo(command, c->savedtext);
        }
    } else if (t_undoable_command *command = jpatchercontroller_opencommand(c)) {
        // The box went without a successor: undo finds nothing to restore.
        undoable_command_copyundo(command, c->savedtext);
    }
    if (begun) jpatchercontroller_endtransaction(controller);
    jpatcher_newboxes_end(c->patcher);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_entertextgesture(t_object *controller, t_atom *box, t_atom_long fixwidth) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !box || (box->a_type != ATOMTYPE_SYM && box->a_type != ATOMTYPE_OBJ) || !resolveBoxAtom(c, *box))
        return KERNEL_ERR_GENERIC;
    t_atom av[2];
    av[0] = *box;
    atom_setlong(av + 1, fixwidth);
    // The text arrives as the user's typing, which an object may ask about.
    t_eventcontext *ec = eventcontext_new(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_ENTERTEXT, 0, c->patcher);
    t_eventcontext *previous = ec ? eventcontext_set(ec) : nullptr;
    const t_max_err result = jpatchercontroller_entertext(controller, gensym("entertext"), 2, av);
    if (ec) {
        eventcontext_set(previous);
        eventcontext_free(ec);
    }
    return result;
}

t_max_err jpatchercontroller_replace(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || argc < 1 || !argv) return KERNEL_ERR_GENERIC;
    t_atom_long at = 0;
    t_atom_long flags = 0;
    if (argv[0].a_type == ATOMTYPE_LONG) {
        flags = argv[0].a_w.w_long;
        at = 1;
    }
    if (at >= argc || !atomisdictionary(argv + at) || at + 1 >= argc) return KERNEL_ERR_GENERIC;
    auto *replacement = reinterpret_cast<t_dictionary *>(objectOf(argv + at));
    t_atom *boxes = argv + at + 1;
    const t_atom_long count = argc - at - 1;
    if (t_undoable_command *command = jpatchercontroller_recording(c) ? jpatchercontroller_opencommand(c) : nullptr) {
        std::vector<t_atom> again(size_t(count) + 2);
        atom_setlong(&again[0], flags);
        atom_setobj(&again[1], object_clone(reinterpret_cast<t_object *>(replacement)));
        std::vector<t_atom> refs;
        for (t_atom_long i = 0; i < count; ++i)
            if (t_object *box = resolveBoxAtom(c, boxes[i])) refs.push_back(referenceAtom(c, box));
        again.resize(2);
        again.insert(again.end(), refs.begin(), refs.end());
        addRecord(command, command->dolist,
                  invocation_cast(invocation_new(controller, gensym("replace"), t_atom_long(again.size()), again.data())));
        jpatchercontroller_recordrecreate(controller, command, command->undolist, flags, count, boxes);
        // The leading 0 keeps the replayed removal from refreshing the
        // re-creation above.
        std::vector<t_atom> remove(1);
        atom_setlong(&remove[0], 0);
        for (t_atom_long i = 0; i < count; ++i)
            if (t_object *box = resolveBoxAtom(c, boxes[i])) remove.push_back(referenceAtom(c, box));
        addRecord(command, command->undolist,
                  invocation_cast(invocation_new(controller, gensym("removeobjects"), t_atom_long(remove.size()),
                                                 remove.data())));
    }
    jpatcher_newboxes_begin(c->patcher);
    t_atom rv;
    atom_setlong(&rv, 0);
    const t_max_err result = object_method_typed(c->patcher, gensym("replace"), argc - at, argv + at, &rv);
    jpatchercontroller_finishnewboxes(controller, c->view && tessel::object::isLiveObject(c->view) ? c->view : nullptr,
                                      flags | NEWOBJECTS_NORECORD);
    jpatcher_newboxes_end(c->patcher);
    return result;
}

void *jpatchercontroller_setdefaults(t_object *controller, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc <= 0 || !argv) return nullptr;
    jpatchercontroller_begintransaction_command(controller, gensym("setdefaults"));
    for (t_atom_long i = 0; i < argc; ++i)
        if (t_object *box = resolveBoxAtom(c, argv[i])) resetBox(controller, box);
    jpatchercontroller_endtransaction(controller);
    return nullptr;
}
