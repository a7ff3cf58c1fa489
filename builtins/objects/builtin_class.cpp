// The declaration kit shared by the built-in classes: registration with
// their aliases, method attributes, bounded assistance texts and the
// conversions their numeric messages share.
#include "builtins/objects/builtin_class.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "app/state_messages.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/runtime/post.h"

using tessel::object::isLiveObject;

namespace tessel::builtins {

namespace {

// Wraps the class and object calls that built-in classes repeat. Registration puts a class under
// "box" or "nobox" and hands it back for the caller to store. A method attribute is built as an
// object with one value and hung on the method object found in the class's "methods" table, so a
// message has to be added before its attributes. The other helpers serve running instances:
// bounded texts, float conversion and a send target checked for liveness.
t_object *methodObjectOf(t_class *c, const char *selector) {
    auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    t_object *mo = nullptr;
    if (!methods || hashtab_lookup(methods, gensym(selector), &mo) != KERNEL_ERR_NONE) return nullptr;
    return mo;
}

// Takes over the attribute: it goes to the method object, or is freed here when the message is not
// found or adding fails. Callers get no report of a failure.
void attachToMethod(t_class *c, const char *selector, t_object *attribute) {
    if (!attribute) return;
    t_object *mo = methodObjectOf(c, selector);
    if (!mo || object_addattr(mo, attribute) != KERNEL_ERR_NONE) freeobject(attribute);
}

t_object *liveOrNull(void *p) { return isLiveObject(p) ? static_cast<t_object *>(p) : nullptr; }

} // namespace

void useObexAt(t_class *c, size_t offset) { class_obexoffset_set(c, int32_t(offset)); }

t_class *registerBoxClass(t_class *c, const char *alias) {
    if (!c) return nullptr;
    class_register(gensym("box"), c);
    if (alias) class_alias(c, gensym(alias));
    return c;
}

t_class *registerNoboxClass(t_class *c) {
    if (c) class_register(gensym("nobox"), c);
    return c;
}

void addMethodAttributeLong(t_class *c, const char *selector, const char *attribute, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    attachToMethod(c, selector, attribute_new_atoms(attribute, gensym("long"), 0, 1, &a));
}

void addMethodAttributeSymbol(t_class *c, const char *selector, const char *attribute, const char *value) {
    t_atom a;
    atom_setsym(&a, gensym(value));
    attachToMethod(c, selector, attribute_new_atoms(attribute, gensym("symbol"), 0, 1, &a));
}

void assistf(char *dst, const char *fmt, ...) {
    if (!dst) return;
    va_list ap;
    va_start(ap, fmt);
    // A longer text is cut to 255 characters and still ends in a zero byte.
    std::vsnprintf(dst, kAssistRoom, fmt, ap);
    va_end(ap);
}


t_atom_long truncateThrough32(double f) {
    // The bounds are open by one below the range because truncation pulls fractions back in:
    // -2147483648.5 becomes -2147483648 and is valid. The test must precede the cast, which is
    // undefined for values that do not fit.
    if (std::isnan(f) || f >= 2147483648.0 || f <= -2147483649.0) return INT32_MIN;
    return t_atom_long(int32_t(f));
}

t_atom_long truncateTo64(double f) {
    if (std::isnan(f)) return 0;
    // As a double this constant rounds up to 2 to the power 63, the first value too large for the
    // cast, so >= is needed rather than >.
    if (f >= 9223372036854775807.0) return INT64_MAX;
    if (f <= -9223372036854775808.0) return INT64_MIN;
    return t_atom_long(f);
}

t_object *sendTargetOf(t_object *x, t_atom_long argc, const t_atom *argv) {
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_SYM || !argv[0].a_w.w_sym) {
        object_error(x, "missing or incorrect arguments to send");
        return nullptr;
    }
    // A symbol with nothing live bound to it gives null without an error message, unlike malformed
    // arguments above.
    return liveOrNull(argv[0].a_w.w_sym->s_thing);
}

bool debuggingOn() { return tessel::app::debugSwitch(); }

} // namespace tessel::builtins
