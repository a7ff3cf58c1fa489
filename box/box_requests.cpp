// What a box asks of its patcher and answers for any caller: captions,
// keyboard focus and progress go to the patcher; the help name, the
// objects held in a box's "inlet" and "outlet" attributes, a replacement
// of the box, the patcher update of an embedded patcher's object and a
// dump of the box's identity to the console.
#include <cstring>
#include <string>

#include "box/box_internal.h"
#include "object/liveness.h"
#include "patcher/cords/patchline_record.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using tessel::object::isLiveObject;

namespace tessel::box {

// Limit counts the ending zero and must be at least 1. A cut never splits a UTF-8 character: when
// the first byte left out is a continuation byte, the cut moves back to that character's lead byte
// and drops it whole. With limit 4 and the four bytes of "abé", length becomes 3, text[3] is the
// second byte of "é", so length falls to 2 and "ab" is written.
void copyCut(char *out, size_t limit, const char *text, size_t length) {
    if (length >= limit) {
        length = limit - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(out, text, length);
    out[length] = 0;
}

namespace {

// The object a box's questions are about: the held object, else the box.
t_object *subjectOf(t_object *box) {
    t_jbox *b = asBox(box);
    return b && b->b_object ? b->b_object : box;
}

// The one object in the box's attribute of that name.
t_max_err oneObjectAttr(t_object *box, const char *name, t_object **out) {
    if (!out) return KERNEL_ERR_GENERIC;
    *out = nullptr;
    // Checked after *out is cleared, so a caller that ignores the error still reads null.
    if (!box) return KERNEL_ERR_GENERIC;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // With ac 0 and av null the getter allocates the atoms, and this function has to free them on
    // both the error path and the normal one.
    t_max_err err = object_attr_getvalueof(box, gensym(name), &ac, &av);
    if (err != KERNEL_ERR_NONE) {
        if (av) sysmem_freeptr(av);
        return err;
    }
    t_max_err result = KERNEL_ERR_GENERIC;
    // Exactly one atom counts as an answer. If that atom is not an object the result is still
    // KERNEL_ERR_NONE with *out null, so callers must test the pointer as well as the error.
    if (ac == 1 && av) {
        *out = av->a_type == ATOMTYPE_OBJ ? av->a_w.w_obj : nullptr;
        result = KERNEL_ERR_NONE;
    }
    if (av) sysmem_freeptr(av);
    return result;
}

} // namespace

void *boxBpupdate(t_jbox *b, t_atom_long value) {
    static t_symbol *const sPupdate = gensym("pupdate");
    // A box that is its own held object gets no call, so the update goes only to a separate
    // object.
    if (!b->b_object || b->b_object == &b->b_ob) return nullptr;
    method m = zgetfn(b->b_object, sPupdate);
    if (!m) return nullptr;
    return reinterpret_cast<void *(*)(t_object *, t_atom_long)>(m)(b->b_object, value);
}

void *boxDump(t_jbox *b) {
    t_symbol *name = b->b_varname ? b->b_varname : gensym("");
    // The class printed is that of the held object when there is one, not of the box around it.
    t_symbol *cls = object_classname(b->b_object ? b->b_object : &b->b_ob);
    post("jbox: varname=[%s] tesselclass=[%s] background=[%d]", name->s_name, cls ? cls->s_name : "",
         int(b->b_background));
    return nullptr;
}

} // namespace tessel::box

using namespace tessel::box;

void jbox_show_caption(t_object *box) {
    t_jbox *b = asBox(box);
    if (b && b->b_patcher) jpatcher_boxnotify(b->b_patcher, box, gensym("showcaption"));
}

void jbox_hide_caption(t_object *box) {
    t_jbox *b = asBox(box);
    if (b && b->b_patcher) jpatcher_boxnotify(b->b_patcher, box, gensym("hidecaption"));
}

void jbox_grabfocus(t_object *box) {
    static t_symbol *const sGrabfocus = gensym("grabfocus");
    t_jbox *b = asBox(box);
    if (!b) return;
    // The patcher pointer is tested for liveness before the message is sent; a box without a
    // patcher takes the same path and only posts.
    if (!b->b_patcher || !isLiveObject(b->b_patcher)) {
        post("method %s called on invalid object", sGrabfocus->s_name);
        return;
    }
    t_atom a;
    atom_setobj(&a, box);
    typedmess(b->b_patcher, sGrabfocus, 1, &a);
}

// The buffer must have room for JBOX_HELPNAME_LENGTH bytes. It is left untouched for a null box,
// and in the "box" namespace when there is no description, so callers should set it beforehand.
void jbox_gettextfieldtext(t_object *box, t_symbol *classnamespace, char *text) {
    t_jbox *b = asBox(box);
    if (!b || !text) return;
    t_object *subject = subjectOf(box);
    static t_symbol *const sBox = gensym("box");
    if (classnamespace == sBox) {
        static t_symbol *const sJpatcher = gensym("jpatcher");
        if (object_classname(subject) == sJpatcher) {
            char name[JBOX_HELPNAME_LENGTH] = {0};
            object_method(subject, gensym("helpname"), name);
            // The bounded length keeps the read inside name even if the callee filled it without
            // an ending zero.
            copyCut(text, JBOX_HELPNAME_LENGTH, name, strnlen(name, JBOX_HELPNAME_LENGTH));
            return;
        }
        if (t_symbol *description = object_attr_getsym(box, gensym("description")); description && *description->s_name)
            copyCut(text, JBOX_HELPNAME_LENGTH, description->s_name, std::strlen(description->s_name));
        return;
    }
    if (t_object *textfield = boxTextField(b)) {
        method m = zgetfn(textfield, gensym("gettextptr"));
        char *field = nullptr;
        t_atom_long size = 0;
        if (m) reinterpret_cast<void (*)(t_object *, char **, t_atom_long *)>(m)(textfield, &field, &size);
        const char *from = field ? field : "";
        // Only the first word is kept: "metro 500" gives "metro". A field without text gives an
        // empty string, not the class name.
        copyCut(text, JBOX_HELPNAME_LENGTH, from, std::strcspn(from, " "));
        return;
    }
    t_symbol *cls = object_classname(subject);
    const char *name = cls ? cls->s_name : "";
    copyCut(text, JBOX_HELPNAME_LENGTH, name, std::strlen(name));
}

t_max_err jbox_getoutletattr(t_object *box, t_object **out) { return oneObjectAttr(box, "outlet", out); }
t_max_err jbox_getinletattr(t_object *box, t_object **out) { return oneObjectAttr(box, "inlet", out); }

t_atom_long jpatchline_attachedto(void *cord, void *key) {
    t_cord *c = tessel::patcher::asCord(static_cast<t_object *>(cord));
    auto *k = static_cast<const t_jbox_cordend *>(key);
    if (!c || !k || !k->box) return 0;
    // An outlet key is compared with the cord's box1 end and an inlet key with its box2 end, so
    // outlet 2 of a box never matches a cord into inlet 2 of the same box.
    if (k->outlet) return c->box1 == k->box && c->outletnum == k->index;
    return c->box2 == k->box && c->inletnum == k->index;
}

void jbox_sendreplace(t_object *box, t_dictionary *replacement) {
    t_jbox *b = asBox(box);
    if (!b || !replacement || !b->b_patcher) return;
    t_atom args[2];
    // The order matters to the receiver: the replacement dictionary first, then the box it
    // replaces.
    atom_setobj(args, replacement);
    atom_setobj(args + 1, box);
    typedmess(b->b_patcher, gensym("replace"), 2, args);
}
