// Unit styles: a numeric parameter's value as the text users, hosts and the
// Parameters window read ("12.5 ms", "-inf dB", "C3", "13L") and typed text
// read back into a value in the same style. The number and its unit, and a
// note name, are found by the runtime's regular-expression object.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::params {

namespace {

constexpr size_t kTextSize = 256;
constexpr const char *kNumberUnitPattern = "([-+]?[0-9]*\\.?[0-9]+|-INF|) *(ST|HZ|KHZ|DB|S|MS|%|L|R|)";
constexpr const char *kNoteNamePattern = "([0-9]*[A-G,a-g]?#?) *([\\+|-]?\\d|)";
const char *const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The effective style: Custom formats as Native, Enum always Native, and
// Native as the type's own; -1 where no style applies (Native Blob, File).
int32_t effectiveStyle(const t_param_object *p) {
    int32_t style = p->parameter_unitstyle;
    if (style == PARAM_UNITSTYLE_CUSTOM) style = PARAM_UNITSTYLE_NATIVE;
    if (p->parameter_type == PARAM_TYPE_ENUM) style = PARAM_UNITSTYLE_NATIVE;
    if (style == PARAM_UNITSTYLE_NATIVE) {
        if (p->parameter_type == PARAM_TYPE_FLOAT) style = PARAM_UNITSTYLE_FLOAT;
        else if (p->parameter_type == PARAM_TYPE_INT) style = PARAM_UNITSTYLE_INT;
    }
    return style;
}

// The matches of a pattern over a text: the whole match's atom and, for a
// pattern with groups, an atom array of the groups. Freed with the value.
struct RegexResult {
    t_atomarray *matches = nullptr;
    ~RegexResult() {
        if (matches) object_free(matches);
    }
    int32_t count() const {
        int32_t n = 0;
        t_atom *av = nullptr;
        if (matches) atomarray_getatoms(matches, &n, &av);
        return n;
    }
    t_atom *at(int32_t i) const {
        int32_t n = 0;
        t_atom *av = nullptr;
        if (!matches) return nullptr;
        atomarray_getatoms(matches, &n, &av);
        return i < n ? av + i : nullptr;
    }
    // The group array of the first match, or null.
    t_atomarray *groups() const {
        t_atom *g = at(1);
        if (!g || atom_gettype(g) != ATOMTYPE_OBJ) return nullptr;
        auto *o = static_cast<t_object *>(atom_getobj(g));
        return o && object_classname(o) == psym().atomarrayClass ? reinterpret_cast<t_atomarray *>(o) : nullptr;
    }
};

bool runPattern(const char *pattern, const char *text, RegexResult &out) {
    t_class *c = class_findbyname(psym().nobox, psym().tesselpcre);
    if (!c) return false;
    auto *re = static_cast<t_object *>(object_new(psym().nobox, psym().tesselpcre, pattern, nullptr));
    if (!re) return false;
    object_method(re, psym().execute, text, &out.matches, nullptr, nullptr);
    object_free(re);
    return out.matches != nullptr;
}

// The groups that matched some text: an empty group is left out, as if it
// had taken no part.
std::vector<t_atom> groupsOf(t_atomarray *groups) {
    std::vector<t_atom> out;
    int32_t n = 0;
    t_atom *av = nullptr;
    if (groups) atomarray_getatoms(groups, &n, &av);
    for (int32_t i = 0; i < n; ++i)
        if (!(atom_gettype(av + i) == ATOMTYPE_SYM && !*atom_getsym(av + i)->s_name)) out.push_back(av[i]);
    return out;
}

// A whole number from an atom: a float truncated, an integer as it is.
bool wholeOf(const t_atom *a, long *out) {
    if (!a) return false;
    if (atom_gettype(a) == ATOMTYPE_FLOAT) *out = long(atom_getfloat(a));
    else if (atom_gettype(a) == ATOMTYPE_LONG) *out = long(atom_getlong(a));
    else return false;
    return true;
}

long noteOfName(t_symbol *name) {
    char two[3] = {0, 0, 0};
    for (int i = 0; i < 2 && name->s_name[i]; ++i) two[i] = char(std::toupper(static_cast<unsigned char>(name->s_name[i])));
    for (int i = 0; i < 12; ++i)
        if (!std::strcmp(two, kNoteNames[i])) return i + 24;
    return -1;
}

void append(char *text, const char *more) {
    const size_t have = std::strlen(text);
    if (have + 1 >= kTextSize) return;
    std::snprintf(text + have, kTextSize - have, "%s", more);
}

// The custom units: a "sprintf" object of the units' format fills its slots
// from the value; without one the units follow the text after a blank.
void applyCustomUnits(t_param_object *p, double c, char *text) {
    const ParamSymbols &s = psym();
    t_object *formatter = nullptr;
    if (class_findbyname(s.box, s.sprintfClass)) {
        t_atom format;
        atom_setsym(&format, p->parameter_units);
        formatter = static_cast<t_object *>(object_new_typed(s.box, s.sprintfClass, 1, &format));
    }
    t_atom_long slots = 0;
    t_atom *args = nullptr;
    if (formatter && methodOf(formatter, s.getargs)) object_method(formatter, s.getargs, &slots, &args);
    if (formatter && slots > 0 && args) {
        t_symbol *native = gensym(text);
        for (t_atom_long i = 0; i < slots; ++i) {
            switch (atom_gettype(args + i)) {
            case ATOMTYPE_LONG:
                atom_setlong(args + i, roundHalfAway(c));
                break;
            case ATOMTYPE_FLOAT:
                atom_setfloat(args + i, c);
                break;
            case ATOMTYPE_SYM:
                atom_setsym(args + i, native);
                break;
            default:
                break;
            }
        }
        std::string work(4096, '\0');
        object_method(formatter, s.eval, slots, args, work.data());
        std::snprintf(text, kTextSize, "%.255s", work.c_str());
        text[255] = 0;
    } else {
        append(text, " ");
        append(text, p->parameter_units->s_name);
    }
    if (args) sysmem_freeptr(args);
    if (formatter) object_free(formatter);
}

} // namespace

void parameter_notename(long note, char *text) {
    std::snprintf(text, kTextSize, "%s%ld", kNoteNames[((note % 12) + 12) % 12], note / 12 - 2);
}

long parameter_parse_notename(const char *text) {
    long note = -1, octave = 0;
    RegexResult r;
    if (!text || !runPattern(kNoteNamePattern, text, r)) return -1;
    if (r.count() == 1) {
        t_atom *a = r.at(0);
        if (atom_gettype(a) == ATOMTYPE_SYM) note = noteOfName(atom_getsym(a));
        else wholeOf(a, &note);
    } else if (t_atomarray *g = r.groups()) {
        std::vector<t_atom> groups = groupsOf(g);
        t_atom *name = groups.empty() ? nullptr : &groups[0];
        if (name && atom_gettype(name) == ATOMTYPE_SYM) note = noteOfName(atom_getsym(name));
        else wholeOf(name, &note);
        if (groups.size() > 1) wholeOf(&groups[1], &octave);
    }
    return note + 12 * octave;
}

void parameter_parse_numberunit(const char *text, double *value, char *unit) {
    if (!text) return;
    std::string upper(text);
    for (char &ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    RegexResult r;
    if (!runPattern(kNumberUnitPattern, upper.c_str(), r)) return;
    t_atomarray *g = r.groups();
    std::vector<t_atom> groups = groupsOf(g);
    if (groups.size() >= 2 && atom_gettype(&groups[1]) == ATOMTYPE_SYM && unit)
        std::snprintf(unit, 4, "%.3s", atom_getsym(&groups[1])->s_name);
    t_atom *number = g ? (groups.empty() ? nullptr : &groups[0]) : r.at(0);
    if (!number) return;
    switch (atom_gettype(number)) {
    case ATOMTYPE_SYM:
        *value = std::strtod(atom_getsym(number)->s_name, nullptr);
        break;
    case ATOMTYPE_FLOAT:
        *value = atom_getfloat(number);
        break;
    case ATOMTYPE_LONG:
        *value = double(float(atom_getlong(number)));
        break;
    default:
        break;
    }
}

t_max_err parameter_valuetostring_imp(t_param_object *p, double x, char *text) {
    const double c = parameter_curve_apply(p, x);
    const int32_t style = effectiveStyle(p);
    switch (style) {
    case PARAM_UNITSTYLE_INT:
        std::snprintf(text, kTextSize, "%ld", roundHalfAway(c));
        break;
    case PARAM_UNITSTYLE_FLOAT:
        std::snprintf(text, kTextSize, "%.2f", c);
        break;
    case PARAM_UNITSTYLE_TIME:
        if (c < 10) std::snprintf(text, kTextSize, "%.2f ms", c);
        else if (c < 100) std::snprintf(text, kTextSize, "%.1f ms", c);
        else if (c < 1000) std::snprintf(text, kTextSize, "%.0f ms", c);
        else if (c < 10000) std::snprintf(text, kTextSize, "%.2f s", c * 0.001);
        else std::snprintf(text, kTextSize, "%.1f s", c * 0.001);
        break;
    case PARAM_UNITSTYLE_HZ:
        if (c < 10) std::snprintf(text, kTextSize, "%.2f Hz", c);
        else if (c < 100) std::snprintf(text, kTextSize, "%.1f Hz", c);
        else if (c < 1000) std::snprintf(text, kTextSize, "%.0f Hz", c);
        else if (c < 10000) std::snprintf(text, kTextSize, "%.2f kHz", c * 0.001);
        else std::snprintf(text, kTextSize, "%.1f kHz", c * 0.001);
        break;
    case PARAM_UNITSTYLE_DB:
        if (std::fabs(c) < 10) std::snprintf(text, kTextSize, "%.1f dB", c);
        else if (c > -70) std::snprintf(text, kTextSize, "%.0f dB", c);
        else std::snprintf(text, kTextSize, "-inf dB");
        break;
    case PARAM_UNITSTYLE_PERCENT:
        if (p->parameter_type == PARAM_TYPE_INT) std::snprintf(text, kTextSize, "%ld %%", long(c));
        else if (std::fabs(c) < 10) std::snprintf(text, kTextSize, "%.2f %%", c);
        else if (std::fabs(c) < 100) std::snprintf(text, kTextSize, "%.1f %%", c);
        else std::snprintf(text, kTextSize, "%.0f %%", c);
        break;
    case PARAM_UNITSTYLE_PAN: {
        const long r = roundHalfAway(std::fabs(c));
        if (r == 0) std::snprintf(text, kTextSize, "C");
        else if (c < 0) std::snprintf(text, kTextSize, "%ldL", r);
        else std::snprintf(text, kTextSize, "%ldR", roundHalfAway(c));
        break;
    }
    case PARAM_UNITSTYLE_SEMITONES:
        if (c < 0) std::snprintf(text, kTextSize, "%ld st", roundHalfAway(c));
        else if (c == 0) std::snprintf(text, kTextSize, "0 st");
        else std::snprintf(text, kTextSize, "+%ld st", roundHalfAway(c));
        break;
    case PARAM_UNITSTYLE_MIDI: {
        const long n = roundHalfAway(c);
        if (n < 0) std::snprintf(text, kTextSize, "-");
        else if (n > 127) std::snprintf(text, kTextSize, "+");
        else parameter_notename(n, text);
        break;
    }
    case PARAM_UNITSTYLE_NATIVE:
        if (p->parameter_type == PARAM_TYPE_ENUM) {
            const long i = roundHalfAway(c);
            if (i >= 0 && i < p->enum_count && p->enum_items)
                std::snprintf(text, kTextSize, "%s", atom_getsym(p->enum_items + i)->s_name);
            else
                text[0] = 0;
        } else {
            if (p->owner) object_error(p->owner, "error in native unit style resolution");
            return KERNEL_ERR_NONE;
        }
        break;
    default:
        return KERNEL_ERR_GENERIC;
    }
    if (p->parameter_unitstyle == PARAM_UNITSTYLE_CUSTOM && p->parameter_units && p->parameter_units != psym().empty)
        applyCustomUnits(p, c, text);
    return KERNEL_ERR_NONE;
}

t_max_err parameter_stringtovalue_imp(t_param_object *p, double *value, const char *text) {
    const int32_t style = effectiveStyle(p);
    if (style < 0 || style > PARAM_UNITSTYLE_NATIVE) return KERNEL_ERR_GENERIC;
    char unit[4] = {0, 0, 0, 0};
    if (style != PARAM_UNITSTYLE_MIDI) parameter_parse_numberunit(text, value, unit);
    switch (style) {
    case PARAM_UNITSTYLE_INT:
        *value = std::trunc(*value);
        break;
    case PARAM_UNITSTYLE_TIME:
        if (!std::strcmp(unit, "S")) *value *= 1000;
        break;
    case PARAM_UNITSTYLE_HZ:
        if (!std::strcmp(unit, "KHZ")) *value *= 1000;
        break;
    case PARAM_UNITSTYLE_PAN:
        if (!std::strcmp(unit, "C")) *value = 0;
        else if (!std::strcmp(unit, "L")) *value = -double(roundHalfAway(std::fabs(*value)));
        else if (!std::strcmp(unit, "R")) *value = std::fabs(*value);
        break;
    case PARAM_UNITSTYLE_MIDI:
        *value = double(parameter_parse_notename(text));
        break;
    case PARAM_UNITSTYLE_NATIVE:
        if (p->parameter_type == PARAM_TYPE_ENUM) {
            *value = -1;
            for (int32_t i = 0; i < p->enum_count && p->enum_items; ++i)
                if (text && !std::strcmp(atom_getsym(p->enum_items + i)->s_name, text)) {
                    *value = i;
                    break;
                }
        } else if (p->owner) {
            object_error(p->owner, "error in native unit style resolution");
        }
        break;
    default:
        break;
    }
    return KERNEL_ERR_NONE;
}

} // namespace tessel::params
