// How the tipster reaches the help patcher's boxes: by scripting name
// through the patcher, and attribute by attribute through the boxes' own
// attribute interface, so every box class that has the attribute answers;
// and how it reads the texts of the class's reference data.
#include "tipster.h"
#include "tipster_symbols.h"

t_object *tipster_patcher(t_tipster *x) {
    t_object *patcher = nullptr;
    object_obex_lookup(x, gensym("#P"), &patcher);
    return patcher;
}

t_object *tipster_named_box(t_object *patcher, const char *varname) {
    if (!patcher) return nullptr;
    return static_cast<t_object *>(object_method_imp(patcher, tipster_symbols().getnamedbox, gensym(varname), nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

void tipster_set_rect(t_object *box, double x, double y, double width, double height) {
    if (!box) return;
    t_atom a[4];
    atom_setfloat(a, x);
    atom_setfloat(a + 1, y);
    atom_setfloat(a + 2, width);
    atom_setfloat(a + 3, height);
    object_attr_setvalueof(box, tipster_symbols().patching_rect, 4, a);
}

void tipster_set_long(t_object *box, const char *attr, t_atom_long v) {
    if (!box) return;
    t_atom a;
    atom_setlong(&a, v);
    object_attr_setvalueof(box, gensym(attr), 1, &a);
}

void tipster_set_float(t_object *box, const char *attr, double v) {
    if (!box) return;
    t_atom a;
    atom_setfloat(&a, v);
    object_attr_setvalueof(box, gensym(attr), 1, &a);
}

void tipster_set_symbol(t_object *box, const char *attr, t_symbol *v) {
    if (!box || !v) return;
    t_atom a;
    atom_setsym(&a, v);
    object_attr_setvalueof(box, gensym(attr), 1, &a);
}

void tipster_set_color(t_object *box, const char *attr, const double (&rgba)[4]) {
    if (!box) return;
    const t_jrgba color{rgba[0], rgba[1], rgba[2], rgba[3]};
    object_attr_setcolor(box, gensym(attr), &color);
}

void tipster_send_symbol(t_object *box, const char *message, t_symbol *arg) {
    if (!box) return;
    t_atom a;
    atom_setsym(&a, arg);
    typedmess(box, gensym(message), 1, &a);
}

const char *tipster_text_entry(t_dictionary *d, t_symbol *key) {
    t_symbol *sym = nullptr;
    if (dictionary_getsym(d, key, &sym) == KERNEL_ERR_NONE && sym) return sym->s_name;
    const char *text = nullptr;
    if (dictionary_getstring(d, key, &text) == KERNEL_ERR_NONE && text) return text;
    return nullptr;
}
