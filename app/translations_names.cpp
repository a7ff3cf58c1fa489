// The languages a user chooses among: each translation folder is shown by
// its language's own name and its code, and the "translation" preference
// of tessel offers English and every translation found at start-up. The
// choice takes effect at the next start.
#include <cstring>
#include <string>
#include <vector>

#include "app/tessel_object.h"
#include "app/translations.h"
#include "kernel/char_class.h"
#include "tessel/app/translation.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"

namespace tessel::app {

namespace {

// The languages this system can name in their own words (ISO 639-1 codes);
// a code not listed is shown bare, as for a locale the system lacks.
struct LanguageName {
    const char *code;
    const char *name;
};
constexpr LanguageName kLanguages[] = {
    {"ar", "العربية"},  {"bg", "български"}, {"ca", "català"},     {"cs", "čeština"},     {"da", "dansk"},
    {"de", "Deutsch"},  {"el", "Ελληνικά"},  {"en", "English"},    {"es", "español"},     {"et", "eesti"},
    {"fi", "suomi"},    {"fr", "français"},  {"he", "עברית"},      {"hi", "हिन्दी"},        {"hr", "hrvatski"},
    {"hu", "magyar"},   {"id", "Indonesia"}, {"is", "íslenska"},   {"it", "italiano"},    {"ja", "日本語"},
    {"ko", "한국어"},   {"lt", "lietuvių"},  {"lv", "latviešu"},   {"ms", "Melayu"},      {"nb", "norsk bokmål"},
    {"nl", "Nederlands"}, {"pl", "polski"},  {"pt", "português"},  {"ro", "română"},      {"ru", "русский"},
    {"sk", "slovenčina"}, {"sl", "slovenščina"}, {"sv", "svenska"}, {"th", "ไทย"},        {"tr", "Türkçe"},
    {"uk", "українська"}, {"vi", "Tiếng Việt"}, {"zh", "中文"},
};

const char *nativeName(const std::string &code) {
    for (const LanguageName &l : kLanguages) {
        if (tessel::kernel::equalsIgnoringCase(code, l.code)) return l.name;
    }
    return nullptr;
}

t_max_err translationGet(void *, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(*av, gensym(translationCurrentName().c_str()));
    *ac = 1;
    return KERNEL_ERR_NONE;
}

t_max_err translationSet(void *, t_object *, t_atom_long ac, t_atom *av) {
    if (startupGuard || ac < 1 || !av) return KERNEL_ERR_NONE;
    // Only a name chooses: any other atom would read as the empty name,
    // which means English.
    if (av->a_type != ATOMTYPE_SYM && !atomisstring(av)) return KERNEL_ERR_GENERIC;
    translationSetMessage(nullptr, atom_getsym(av));
    return KERNEL_ERR_NONE;
}

} // namespace

std::string translationDisplayName(const std::string &code) {
    const char *name = nativeName(code);
    return name ? std::string(name) + " (" + code + ")" : code;
}

void translationDefinePreference() {
    preferences_define("translation", "symbol", "Language", nullptr, "Language", 0,
                       reinterpret_cast<method>(translationGet), reinterpret_cast<method>(translationSet), 0);
    t_class *c = tesselClass();
    if (!c) return;
    t_atom one;
    atom_setlong(&one, 1);
    class_attr_addattr_atoms(c, "translation", "basic", gensym("long"), 0, 1, &one);
    // The list as the quoted names would fill a 4,096-byte text: a name
    // that would not fit is left off.
    std::vector<t_atom> names;
    size_t used = 0;
    auto add = [&](const std::string &name) {
        size_t room = name.size() + 3; // the quotes and a blank
        if (used + room >= 4096) return;
        used += room;
        t_atom a;
        atom_setsym(&a, gensym(name.c_str()));
        names.push_back(a);
    };
    add(translationDisplayName("en"));
    for (const Translation &t : translations()) add(translationDisplayName(t.name->s_name));
    class_attr_addattr_parse(c, "translation", "style", gensym("symbol"), 0, "enum");
    class_attr_addattr_atoms(c, "translation", "enumvals", gensym("atom"), 0, t_atom_long(names.size()), names.data());
}

} // namespace tessel::app

void translation_definepreference(void) { tessel::app::translationDefinePreference(); }

void translation_set(t_symbol *name) { tessel::app::translationSetMessage(nullptr, name); }
