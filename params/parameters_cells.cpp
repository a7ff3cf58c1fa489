// What the cells of the Parameters window show and take. Type, unit style,
// mod mode and visibility are menus showing their items' labels; the other
// settings show their atoms as text. A Blob or File parameter has no range
// or unit: only its value-like settings show, a dictionary value as its
// entry count. An edit comes back as the setting's value: numbers for the
// numeric settings, the item's position for a menu's label.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "params/param_atoms.h"
#include "params/param_symbols.h"
#include "params/parameters_table.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::params {

namespace {

// A borrowed view of one static label table. The count bounds each index into texts, which carries
// no end marker of its own.
struct Labels {
    const char *const *texts;
    size_t count;
};

// A setting's stored number is the index of its label in these four tables, so the order of the
// entries is part of the data. An entry put in the middle would relabel the values after it, and
// the counts in labelsOf have to follow a change of length.
const char *const kTypeLabels[] = {"Float", "Int (0-255)", "Enum", "Blob", "File"};
const char *const kUnitLabels[] = {"Integer",         "Floating-point", "Milliseconds", "Frequency (Hertz)",
                                   "Loudness (Decibels)", "Percent",     "Stereo Pan",   "Semitones",
                                   "Midi Note Names", "Custom",         "Native (Type-based)"};
const char *const kModLabels[] = {"None", "Unipolar", "Bipolar", "Additive", "Absolute"};
const char *const kVisibilityLabels[] = {"Automated and Stored", "Stored Only", "Hidden"};
// The positions are shared with the enabled flags in params_cell_menu and with the cases of
// toolSetValue in the table: 0 reveals, 1 is the separator, 2 sets and 3 updates.
const char *const kToolItems[] = {"Reveal in Patcher", "-", "Set to Initial Value", "Update Initial Value"};

// gensym gives the same pointer for the same text, which is why columns and class names can be
// compared by pointer.
t_symbol *sym(const char *s) { return gensym(s); }

// The label columns and their tables; null for another column.
const Labels *labelsOf(t_symbol *column) {
    static const Labels type{kTypeLabels, 5}, unit{kUnitLabels, 11}, mod{kModLabels, 5},
        visibility{kVisibilityLabels, 3};
    const ParamSymbols &s = psym();
    if (column == s.parameter_type) return &type;
    if (column == s.parameter_unitstyle) return &unit;
    if (column == s.parameter_modmode) return &mod;
    if (column == s.parameter_invisible) return &visibility;
    return nullptr;
}

// Needs a column for which labelsOf gives a table, as any column other than the first three is
// answered with the visibility.
t_atom_long labelledValue(t_param_object *p, t_symbol *column) {
    const ParamSymbols &s = psym();
    if (column == s.parameter_type) return p->parameter_type;
    if (column == s.parameter_unitstyle) return p->parameter_unitstyle;
    if (column == s.parameter_modmode) return p->parameter_modmode;
    return p->parameter_invisible;
}

// The label a cell shows; the type column of a Float, Int or Enum
// parameter names only those three types.
const char *labelText(t_param_object *p, t_symbol *column) {
    const Labels *l = labelsOf(column);
    const t_atom_long v = labelledValue(p, column);
    // The bound covers values outside the table: a visibility of 5 is not below 3 and gives an
    // empty label. For a numeric parameter the type bound drops from 5 to 3, so type 1 still gives
    // "Int (0-255)" while 3 or 4 would give nothing.
    size_t shown = l->count;
    if (column == psym().parameter_type && isNumeric(p)) shown = 3;
    return v >= 0 && size_t(v) < shown ? str_tr(l->texts[v]) : "";
}

bool inList(t_symbol *column, std::initializer_list<const char *> names) {
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return column == sym(n); });
}

// The settings a Blob or File parameter shows its values in.
bool isValueColumn(t_param_object *p, t_symbol *column) {
    // The type column is in neither list, so params_cell_text has to answer it before it asks
    // here. Compared with a Blob, a File lacks the short name, the visibility and the path.
    if (p->parameter_type == PARAM_TYPE_BLOB)
        return inList(column, {"parameter_shortname", "parameter_longname", "parameter_order", "parameter_linknames",
                               "parameter_maxval", "parameter_invisible", "parameter_initial_enable",
                               "parameter_initial", "parameter_path"});
    return inList(column, {"parameter_longname", "parameter_order", "parameter_linknames", "parameter_maxval",
                           "parameter_initial_enable", "parameter_initial"});
}

t_dictionary *dictionaryIn(const OwnedAtoms &v) {
    // The class is checked before the cast, so an atom holding another kind of object, or a null
    // one, comes back as null and the callers treat it as an ordinary value.
    if (v.empty() || atom_gettype(v.atoms) != ATOMTYPE_OBJ) return nullptr;
    auto *o = static_cast<t_object *>(atom_getobj(v.atoms));
    return o && object_classname(o) == sym("dictionary") ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The entries a dictionary value holds; a pattr storage's value counts its
// slots.
t_atom_long entryCount(t_param_object *p, t_dictionary *d) {
    // The slots lie one level down, in the "slots" sub-dictionary; counting the outer dictionary
    // would give the number of its own keys. Without that sub-dictionary the count is 0.
    if (p->owner && object_classname(p->owner) == sym("pattrstorage")) {
        t_dictionary *slots = nullptr;
        if (dictionary_getdictionary(d, sym("slots"), reinterpret_cast<t_object **>(&slots)) != KERNEL_ERR_NONE ||
            !slots)
            return 0;
        return dictionary_getentrycount(slots);
    }
    return dictionary_getentrycount(d);
}

std::string atomsText(t_atom_long n, const t_atom *av) {
    char *text = nullptr;
    t_atom_long size = 0;
    // The null text and zero size make atom_gettext allocate the buffer. It is copied into the
    // string and then released with sysmem_freeptr, so the caller has nothing to free.
    if (n <= 0 || atom_gettext(n, const_cast<t_atom *>(av), &size, &text, 2) != KERNEL_ERR_NONE || !text) return "";
    std::string out = text;
    sysmem_freeptr(text);
    return out;
}

bool readSetting(t_param_object *p, t_symbol *column, OwnedAtoms &v) {
    // A successful read without atoms counts as a failure, so after true the callers may look at
    // the first atom.
    return object_attr_getvalueof(p, column, &v.count, &v.atoms) == KERNEL_ERR_NONE && !v.empty();
}

t_atom_long copyOut(t_atom_long n, const t_atom *src, t_atom_long capacity, t_atom *out) {
    // Atoms beyond the capacity are dropped without a sign: three atoms for a capacity of 1 copy
    // one and return 1.
    const t_atom_long k = std::min(n, capacity);
    for (t_atom_long i = 0; i < k; ++i) out[i] = src[i];
    return k;
}

t_atom_long oneSymbol(t_symbol *s, t_atom_long capacity, t_atom *out) {
    if (capacity < 1) return 0;
    atom_setsym(out, s);
    return 1;
}

} // namespace

// These are the same ten columns that kColumns marks as numeric. params_cell_value relies on the
// list to choose between 0 and a word for a cell without a value, so the two have to change
// together.
bool params_column_numeric(t_symbol *column) {
    return inList(column, {"parameter_order", "parameter_mapping_index", "parameter_linknames", "parameter_steps",
                           "parameter_speedlim", "parameter_defer", "parameter_initial_enable", "parameter_initial",
                           "parameter_liveval", "parameter_maxval"});
}

std::string params_cell_text(t_param_object *p, t_symbol *column) {
    if (!p || !column) return "";
    if (isNumeric(p)) {
        if (labelsOf(column)) return labelText(p, column);
        OwnedAtoms v;
        return readSetting(p, column, v) ? atomsText(v.count, v.atoms) : "";
    }
    // The order of the tests matters. The type is shown for every parameter; then isValueColumn
    // blanks the settings that do not apply; only then are labels used. So a Blob's unit style
    // stays blank while its visibility still shows a label.
    if (column == psym().parameter_type) return labelText(p, column);
    if (!isValueColumn(p, column)) return "";
    if (labelsOf(column)) return labelText(p, column);
    OwnedAtoms v;
    if (!readSetting(p, column, v)) return "empty";
    if (t_dictionary *d = dictionaryIn(v)) {
        const t_atom_long n = entryCount(p, d);
        if (n == 1) return str_tr("1 entry");
        char text[64];
        std::snprintf(text, sizeof text, str_tr("%ld entries"), long(n));
        return text;
    }
    // An object atom with a null pointer has nothing to print, so it reads as "empty" like a
    // setting that could not be read.
    if (atom_gettype(v.atoms) == ATOMTYPE_OBJ && !atom_getobj(v.atoms)) return "empty";
    return atomsText(v.count, v.atoms);
}

t_atom_long params_cell_value(t_param_object *p, t_symbol *column, t_atom_long capacity, t_atom *out) {
    if (!p || !column || !out || capacity <= 0) return 0;
    // Menu columns give their label as a symbol, not the stored number. It is the same translated
    // text that params_cell_menu puts in its items, which lets getCellMenu find the current item
    // by comparing symbols.
    if (labelsOf(column)) return oneSymbol(sym(labelText(p, column)), capacity, out);
    OwnedAtoms v;
    if (isNumeric(p)) return readSetting(p, column, v) ? copyOut(v.count, v.atoms, capacity, out) : 0;
    if (isValueColumn(p, column) && readSetting(p, column, v)) {
        if (t_dictionary *d = dictionaryIn(v)) {
            char text[64];
            std::snprintf(text, sizeof text, "%" PRId64 " entries", int64_t(entryCount(p, d)));
            return oneSymbol(sym(text), capacity, out);
        }
        return copyOut(v.count, v.atoms, capacity, out);
    }
    // A Blob or File cell without a value still yields one atom of the kind its column holds, a
    // number for a numeric column and a symbol for the others.
    if (params_column_numeric(column)) {
        atom_setlong(out, 0);
        return 1;
    }
    return oneSymbol(sym("empty"), capacity, out);
}

// Returns false when the column has no menu. True with empty lists means that it has one but
// offers nothing at present. An item that does not apply is disabled and not left out, so its
// position stays equal to the setting's value.
bool params_cell_menu(t_param_object *p, t_symbol *column, CellMenuItems &menu) {
    menu.items.clear();
    menu.enabled.clear();
    if (!p || !column) return false;
    const ParamSymbols &s = psym();
    auto add = [&](const char *label, bool on) {
        // The separator is kept out of the translation, so it remains a plain "-".
        menu.items.push_back(std::strcmp(label, "-") ? sym(str_tr(label)) : sym("-"));
        menu.enabled.push_back(on ? 1 : 0);
    };
    if (column == sym("tool")) {
        const bool hasInitial = p->parameter_initial && atomarray_getsize(p->parameter_initial) > 0;
        // The separator is never enabled, setting to the initial value needs a stored one, and
        // updating it is off while in_file is nonzero.
        const bool on[] = {true, false, hasInitial, p->in_file == 0};
        for (size_t i = 0; i < 4; ++i) add(kToolItems[i], on[i]);
        return true;
    }
    const Labels *l = labelsOf(column);
    if (!l) return false;
    for (size_t i = 0; i < l->count; ++i) {
        bool on = true;
        if (column == s.parameter_type) {
            // With type changes switched off the first pass leaves the loop, before an item has
            // been added.
            if (!p->parameter_type_enable) return menu.items.clear(), menu.enabled.clear(), true;
            // The first three types can be chosen whenever the menu is offered. Blob needs a
            // parameter_type_enable above 1, and File is listed but never enabled.
            on = i < 3 || (i == 3 && p->parameter_type_enable > 1);
        } else if (column == s.parameter_modmode) {
            // A parameter that is not a Float keeps only the two modes named here.
            on = i == PARAM_MODMODE_NONE || i == PARAM_MODMODE_ABSOLUTE || p->parameter_type == PARAM_TYPE_FLOAT;
        } else if (column == s.parameter_invisible) {
            // Types from PARAM_TYPE_BLOB upwards cannot be automated, so that item is off for
            // them.
            on = i != PARAM_VISIBILITY_AUTOMATED || p->parameter_type < PARAM_TYPE_BLOB;
        }
        add(l->texts[i], on);
    }
    return true;
}

// Turns an edit into the atoms the attribute setter takes. Without arguments a numeric setting
// becomes 0 and a text one the empty symbol, while a setting from the last branch gives an empty
// vector.
std::vector<t_atom> params_cell_setting(t_symbol *column, t_atom_long argc, const t_atom *argv) {
    std::vector<t_atom> out;
    const bool any = argc > 0 && argv;
    t_atom a;
    if (inList(column, {"parameter_order", "parameter_mapping_index", "parameter_linknames", "parameter_defer",
                        "parameter_steps", "parameter_initial_enable"})) {
        atom_setlong(&a, any ? atom_getlong(argv) : 0);
        out.push_back(a);
    } else if (inList(column, {"parameter_speedlim", "parameter_exponent", "parameter_liveval"})) {
        atom_setfloat(&a, any ? atom_getfloat(argv) : 0.);
        out.push_back(a);
    } else if (inList(column, {"parameter_info", "parameter_units"})) {
        t_symbol *s = any ? atom_getsym(argv) : nullptr;
        atom_setsym(&a, s ? s : sym(""));
        out.push_back(a);
    } else if (const Labels *l = labelsOf(column)) {
        // A label that names no item: the first item, except for the unit
        // style, where it is the type's own style (the last item).
        t_symbol *label = any && atom_gettype(argv) == ATOMTYPE_SYM ? atom_getsym(argv) : nullptr;
        t_atom_long item = column == psym().parameter_unitstyle ? 10 : 0;
        // Both the plain and the translated label are accepted, since cells show the translated
        // one. "Enum" for the type gives 2, its position in the table.
        for (size_t i = 0; label && i < l->count; ++i)
            if (!std::strcmp(label->s_name, l->texts[i]) || !std::strcmp(label->s_name, str_tr(l->texts[i]))) {
                item = t_atom_long(i);
                break;
            }
        atom_setlong(&a, item);
        out.push_back(a);
    } else if (any) {
        // The remaining settings, such as names, ranges and the initial value, may hold several
        // atoms and pass through unchanged.
        out.assign(argv, argv + argc);
    }
    return out;
}

bool params_cell_editable(t_param_object *p, t_symbol *column) {
    if (!p || !column) return false;
    // The tool column is no attribute of the parameter, so it is answered before the attribute is
    // asked about; its menu stays reachable whatever can be edited.
    if (column == sym("tool")) return true;
    return parameter_attr_iseditable(p, column) != 0;
}

} // namespace tessel::params
