// The value path of a parameter: the box reports a change, the value is
// turned into the linear form the hub, automation and modulation work with,
// handed to the hub, constrained, ramped and limited in rate, and applied
// back to the box through its "valueof" attribute, which delivers it into
// the box's own "setvalueof". The box holds the curved value; the hub and
// `parameter_liveval` the linear one.
#include <cmath>
#include <vector>

#include "params/param_atoms.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

namespace tessel::params {

namespace {

// Moves a parameter's value between its box, the hub and the host, with the owner's "valueof"
// attribute as the meeting point. A numeric change from the box is uncurved and sent to
// param_hub_setvalue; a live value goes through param_object_livevalue_apply, is curved and
// written to "valueof". Because both directions cross parameter_valueof_set, each pushes an event
// context naming its source, and that method decides by the innermost one whether to convert,
// deliver or ignore. Ramps are advanced in param_object_timedupdate and mixed in
// param_object_modulate, at once or after the clock or defer element fires.
double clampTo(double x, double lo, double hi) {
    // The negated test also catches NaN, which compares false with everything and so comes out as
    // lo.
    if (!(x > lo)) return lo;
    if (!(x < hi)) return hi;
    return x;
}

// Raises the position of x within the range to the given power, which leaves both ends where they
// are. In a range of 0 to 100, x 50 with power 2 gives 0.5 squared, so 25; 25 with power 0.5 gives
// 50 again, which is how the inverse works.
double curve(t_param_object *p, double x, double power) {
    const double lo = effectiveLow(p), hi = effectiveHigh(p);
    x = clampTo(x, lo, hi);
    // An empty range has to leave here, since the next line divides by hi - lo.
    if (p->parameter_exponent == 1.0 || hi == lo) return x;
    return lo + (hi - lo) * std::pow((x - lo) / (hi - lo), power);
}

// Does not clamp, so a linear value outside the range gives a result outside 0 to 1. An empty
// range gives 0 instead of a division by zero.
double normalizedOf(t_param_object *p, double linear) {
    const double lo = effectiveLow(p), hi = effectiveHigh(p);
    return hi == lo ? 0.0 : (linear - lo) / (hi - lo);
}

// The owner's "valueof" as a float.
double ownersValue(t_object *box) {
    t_atom a;
    t_atom_long ac = 1;
    t_atom *av = &a;
    atom_setfloat(&a, 0);
    if (object_attr_getvalueof(box, psym().valueof, &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) return 0;
    const double v = atom_getfloat(av);
    // The getter may have replaced av with memory of its own; the local atom must not be freed.
    if (av != &a) sysmem_freeptr(av);
    return v;
}

double liveValueOf(t_object *valueof) {
    return valueof ? object_attr_getfloat(valueof, psym().parameter_liveval) : 0.0;
}

// A data word's notify bit, as the speed-limit clock and the defer
// element carry it.
bool notifies(t_atom_long data) { return data != 0; }

// The current logical time of the parameter's scheduler.
double schedulerTime(t_param_object *p) {
    double t = 0;
    scheduler_gettime(scheduler_fromobject(&p->ob), &t);
    return t;
}

// A host device that answers gestures: the audio hosts of the outside.
bool hostTakesGestures(t_param_object *p) {
    t_object *host = param_object_plugdevice_get(p);
    if (!host) return false;
    t_symbol *cls = object_classname(host);
    return cls == psym().tfl_device || cls == psym().loomowner;
}

// One ramp's step at time t: adds to the value and advances the ramp.
bool stepRamp(double &value, ParamRamp &r, double t) {
    // An increment of 0 marks a ramp that is not running.
    if (r.increment == 0) return false;
    double e = t - r.start;
    // The step covers the time since the last one, cut to what is left. With increment 0.5, start
    // 100 and left 10, a step at 104 adds 2 and leaves 6; one at 120 adds the last 3 and ends the
    // ramp. A ramp with left 0 is a jump: e is 0, so the whole increment is added once.
    e = e > 0 ? std::min(e, r.left) : 0;
    value += e == 0 ? r.increment : r.increment * e;
    r.start = t;
    r.left -= e;
    if (r.left <= 0) r.increment = 0;
    return true;
}

// For a numeric parameter just the first atom counts and goes through object_parameter_value_set
// as a real value, in mode 1 or the silent mode 4. Other types, and empty input, go straight to
// the "valueof" attribute.
t_max_err setValueofCommon(t_object *box, t_atom_long ac, t_atom *av, t_atom_long flag, bool nonotify) {
    t_param_object *p = paramOf(box);
    if (!p) return KERNEL_ERR_NONE;
    p->notify_flag = flag != 0;
    t_max_err result;
    if (isNumeric(p) && ac > 0 && av) {
        double v = atom_getfloat(av), n = 0;
        result = object_parameter_value_set(box, nonotify ? 4 : 1, &n, &v, flag);
    } else {
        result = object_attr_setvalueof(box, psym().valueof, ac, av);
    }
    p->notify_flag = 0;
    return result;
}

void valueChanged(t_object *box, t_atom_long flag, bool nonotify) {
    t_param_object *p = paramOf(box);
    if (!p) return;
    // A file parameter in Loom only announces that its attribute changed; its value is not read
    // back or set again.
    if (p->parameter_type == PARAM_TYPE_FILE && object_parameter_is_in_Loom(box)) {
        if (t_object *valueof = object_attr_get(box, psym().valueof)) {
            p->notify_flag = flag != 0;
            object_notify(p, psym().attr_modified, valueof);
            p->notify_flag = 0;
        }
        return;
    }
    OwnedAtoms value;
    // With no event context open, parameter_valueof_get asks the box itself for the value, so this
    // picks up what the box has just changed to, and the calls below send it down the normal set
    // path.
    object_attr_getvalueof(box, psym().valueof, &value.count, &value.atoms);
    if (value.empty()) return;
    if (p->registered && hostTakesGestures(p) && p->gesture_qelem) qelem_set(p->gesture_qelem);
    if (nonotify) object_parameter_value_setvalueof_nonotify(box, value.count, value.atoms, flag);
    else setValueofCommon(box, value.count, value.atoms, flag, false);
}

} // namespace

double parameter_curve_apply(t_param_object *p, double x) {
    return curve(p, x, p->parameter_exponent);
}

// An exponent of 0 sends the whole range to a single value, so it has no inverse, and 1.0 / 0
// would be infinite. The value is then only clamped.
double parameter_curve_invert(t_param_object *p, double x) {
    return p->parameter_exponent == 0 ? clampTo(x, effectiveLow(p), effectiveHigh(p))
                                      : curve(p, x, 1.0 / p->parameter_exponent);
}

// In a range of 0 to 127 with exponent 1, n 0.5 gives 63.5, which becomes 64 for a parameter that
// is not a float.
double parameter_normalized_to_real(t_param_object *p, double n) {
    n = clampTo(n, 0.0, 1.0);
    const double lo = effectiveLow(p), hi = effectiveHigh(p);
    double r = parameter_curve_apply(p, lo + (hi - lo) * n);
    if (p->parameter_type != PARAM_TYPE_FLOAT) r = double(roundHalfAway(r));
    return r;
}

// Rounding is not undone on the way back: 64 in a range of 0 to 127 gives about 0.504, not 0.5.
double parameter_real_to_normalized(t_param_object *p, double r) {
    const double lo = effectiveLow(p), hi = effectiveHigh(p);
    return normalizedOf(p, parameter_curve_invert(p, clampTo(r, lo, hi)));
}

// --- exported value functions ---

} // namespace tessel::params

using namespace tessel::params;

// Modes 0 and 3 take *normalized as input, 1 and 4 take *real, and 2 only reads; modes above 2 are
// silent. Both pointers are needed in every mode, because the value not given as input is filled
// in as a result.
t_max_err object_parameter_value_set(t_object *box, t_atom_long mode, double *normalized, double *real,
                                     t_atom_long flag) {
    t_object *valueof = box ? object_attr_get(box, psym().valueof) : nullptr;
    t_param_object *p = paramOf(box);
    if (!valueof || !p || !normalized || !real) return KERNEL_ERR_NONE;
    int32_t s = param_eventcontext_source(p);
    const bool notify = mode <= 2;
    // A live value is already on its way to the box, so setting it again from here would feed the
    // change back.
    if (s == kSourceLive) return KERNEL_ERR_NONE;
    if (s == kSourceNone) {
        if (hostTakesGestures(p) && p->gesture_qelem) qelem_set(p->gesture_qelem);
        s = kSourceObject;
    }
    // From here on there must be no early return: the context and notify_flag are undone at the
    // end, which is why errors travel in result.
    param_eventcontext_begin(p, s, notify);
    p->notify_flag = flag != 0;
    t_max_err result = KERNEL_ERR_NONE;
    const double lo = effectiveLow(p), hi = effectiveHigh(p);
    // A lambda, so that the live value is read after the hub has taken the new one.
    auto normalizedLive = [&] { return hi == lo ? 0.0 : (liveValueOf(valueof) - lo) / (hi - lo); };
    if (isNumeric(p)) {
        bool apply = false;
        double x = 0;
        if (mode == 0 || mode == 3) {
            const double r = parameter_normalized_to_real(p, *normalized);
            // While the box is receiving a value, the request is only converted; the error code
            // tells the caller that nothing was applied.
            if (s == kSourceDeliver) {
                *real = r;
                result = KERNEL_ERR_GENERIC;
            } else {
                x = r;
                apply = true;
            }
        } else if (mode == 1 || mode == 4) {
            x = *real;
            if (s == kSourceDeliver) {
                *normalized = parameter_real_to_normalized(p, x);
                result = KERNEL_ERR_GENERIC;
            } else {
                apply = true;
            }
        } else if (mode == 2) {
            *normalized = normalizedLive();
            *real = ownersValue(box);
        }
        if (apply) {
            // The hub works in linear form, hence the inverse curve. Both results are then read
            // back, since the applied value may differ from the one asked for.
            param_hub_setvalue(p, parameter_curve_invert(p, x), true);
            *real = ownersValue(box);
            *normalized = normalizedLive();
        }
    } else {
        // Values that are not numeric have no normalized form, so setting by one is an error.
        if (mode == 0 || mode == 3) {
            result = KERNEL_ERR_GENERIC;
        } else if (mode == 1 || mode == 4) {
            if (s != kSourceDeliver) {
                t_atom a;
                atom_setfloat(&a, *real);
                object_attr_setvalueof(box, psym().valueof, 1, &a);
            }
            *normalized = 0;
        } else if (mode == 2) {
            *real = ownersValue(box);
            *normalized = 0;
        }
    }
    p->notify_flag = 0;
    param_eventcontext_end();
    return result;
}

// For a range of 0 to 10, exponent 2 and live value 5, form 0 gives 0.5, form 2 gives the curved
// 2.5 and other forms give 5. With which 1 the automation value is used instead, and with 2 *out
// is left as it was.
t_max_err object_parameter_value_get(t_object *box, t_atom_long which, t_atom_long form, double *out) {
    if (!out) return KERNEL_ERR_NONE;
    t_param_object *p = paramOf(box);
    if (!p) {
        *out = 0;
        return KERNEL_ERR_NONE;
    }
    double v;
    if (which == 1) v = p->parameter_automation_value;
    else if (which == 2) return KERNEL_ERR_NONE;
    else v = liveValueOf(object_attr_get(box, psym().valueof));
    if (form == 0) *out = normalizedOf(p, v);
    else if (form == 2) *out = parameter_curve_apply(p, v);
    else *out = v;
    return KERNEL_ERR_NONE;
}

void object_parameter_value_changed(t_object *box, t_atom_long flag) { valueChanged(box, flag, false); }

void object_parameter_value_changed_nonotify(t_object *box, t_atom_long flag) { valueChanged(box, flag, true); }

t_max_err object_parameter_value_setvalueof(t_object *box, t_atom_long ac, t_atom *av, t_atom_long flag) {
    return setValueofCommon(box, ac, av, flag, false);
}

// The pushed context keeps the current source but lacks the notify bit. Steps below that ask
// param_eventcontext_notifies then leave out the call into the box's setvalueof.
t_max_err object_parameter_value_setvalueof_nonotify(t_object *box, t_atom_long ac, t_atom *av, t_atom_long flag) {
    t_param_object *p = paramOf(box);
    if (!p) return KERNEL_ERR_NONE;
    int32_t s = param_eventcontext_source(p);
    param_eventcontext_begin(p, s < 0 ? 0 : s, false);
    t_max_err r = setValueofCommon(box, ac, av, flag, true);
    param_eventcontext_end();
    return r;
}

t_max_err object_parameter_value_getvalueof(t_object *box, t_atom_long *ac, t_atom **av) {
    return object_attr_getvalueof(box, psym().valueof, ac, av);
}

// Copies the box's present value into the initial-value setting on "valueof". A box without an
// enabled parameter is an error; an empty value leaves the old initial value in place.
t_max_err object_parameter_current_to_initial(t_object *box) {
    if (!box) return KERNEL_ERR_NONE;
    if (!enabledParam(box)) return KERNEL_ERR_GENERIC;
    OwnedAtoms value;
    object_attr_getvalueof(box, psym().valueof, &value.count, &value.atoms);
    if (value.empty()) return KERNEL_ERR_NONE;
    if (t_object *valueof = object_attr_get(box, psym().valueof))
        object_attr_setvalueof(valueof, psym().parameter_initial, value.count, value.atoms);
    return KERNEL_ERR_NONE;
}

namespace tessel::params {

// --- the owner's "valueof" ---

t_max_err parameter_valueof_get(t_object *box, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_NONE;
    t_param_object *p = paramOf(box);
    if (p && isNumeric(p)) {
        double v = p->hub_value;
        // In a silent context the box has not been given the new value, so hub_value is the
        // current one; otherwise the box is asked.
        if (param_eventcontext_notifies(p)) {
            int64_t n = 0;
            t_atom *atoms = nullptr;
            object_getvalueof_ext(box, &n, &atoms, p);
            v = n > 0 && atoms ? atom_getfloat(atoms) : 0.0;
            if (atoms) sysmem_freeptr(atoms);
        }
        return giveFloat(ac, av, p->parameter_type == PARAM_TYPE_FLOAT ? v : std::floor(v));
    }
    int64_t n = 0;
    t_atom *atoms = nullptr;
    t_max_err r = object_getvalueof_ext(box, &n, &atoms, p);
    giveAtoms(ac, av, n, atoms);
    if (atoms) sysmem_freeptr(atoms);
    return r;
}

// For numeric parameters the source decides. A live value is recorded and delivered, a change from
// the box or from no known source goes to the hub, and a write under kSourceDeliver is the box
// echoing what it was just given, so it is dropped.
t_max_err parameter_valueof_set(t_object *box, t_object *, t_atom_long ac, t_atom *av) {
    t_param_object *p = paramOf(box);
    if (ac <= 0 || !av || !p) return KERNEL_ERR_NONE;
    const int32_t s = param_eventcontext_source(p);
    if (s == kSourceDeliver) return KERNEL_ERR_NONE;
    if (isNumeric(p)) {
        const double x = atom_getfloat(av);
        if (s == kSourceLive) {
            // Set before delivery, because parameter_valueof_get reports this field while
            // notification is off.
            p->hub_value = x;
            if (param_eventcontext_notifies(p)) {
                param_eventcontext_begin(p, kSourceDeliver, true);
                t_atom a;
                atom_setfloat(&a, x);
                object_setvalueof_ext(box, 1, &a, p);
                param_eventcontext_end();
            }
            param_object_storevalue(p, ac, av);
        } else if (s == kSourceNone || s == kSourceObject) {
            // Renaming the source keeps a nested write to "valueof" from being taken for a fresh
            // change and sent to the hub a second time.
            param_eventcontext_begin(p, kSourceValueof, param_eventcontext_notifies(p));
            param_hub_setvalue(p, parameter_curve_invert(p, x), true);
            param_eventcontext_end();
            param_object_storevalue(p, ac, av);
        }
        return KERNEL_ERR_NONE;
    }
    if (!p->registered) return KERNEL_ERR_NONE;
    param_object_storevalue(p, ac, av);
    if (p->parameter_type == PARAM_TYPE_FILE) {
        // A file parameter takes one symbol; further atoms are ignored.
        if (atom_gettype(av) != ATOMTYPE_SYM) return KERNEL_ERR_NONE;
        ac = 1;
    }
    t_max_err result = param_eventcontext_notifies(p) ? object_setvalueof_ext(box, ac, av, p) : t_max_err(KERNEL_ERR_NONE);
    if (t_object *valueof = object_attr_get(box, psym().valueof)) object_notify(p, psym().attr_modified, valueof);
    return result;
}

// --- live values, modulation and timing ---

t_max_err param_object_livevalue_apply(t_param_object *p, double x) {
    // Sources from kSourceLive upward mean that a delivery is already under way, so the call does
    // nothing instead of recursing.
    if (!p || !isNumeric(p) || !p->owner || param_eventcontext_source(p) >= kSourceLive) return KERNEL_ERR_NONE;
    const double v = param_object_setliveval(p, x);
    // The lock is held across the write to "valueof", so the box's own setvalueof runs under it
    // when notification is on.
    critical_enter(p->lock);
    param_eventcontext_begin(p, kSourceLive, param_eventcontext_notifies(p));
    t_atom a;
    // The box gets the curve of v, the constrained value, and not of the x passed in.
    atom_setfloat(&a, parameter_curve_apply(p, v));
    object_attr_setvalueof(p->owner, psym().valueof, 1, &a);
    param_eventcontext_end();
    critical_exit(p->lock);
    return KERNEL_ERR_NONE;
}

// Mixes the automation value a with the modulation m inside the modulation range and outputs the
// result. It does not advance the ramps; param_object_timedupdate has done that.
void param_object_modulate(t_param_object *p, double t) {
    const double a = p->parameter_automation_value, m = p->parameter_modulation_value;
    const double lo = p->parameter_lmin, hi = p->parameter_lmax;
    p->last_output_time = t;
    double v;
    switch (p->parameter_modmode) {
    case PARAM_MODMODE_UNIPOLAR:
        // A weighted mean of lo and a: m 1 gives a, m -1 gives lo. With lo 0, a 80 and m 0 the
        // result is 40.
        v = (0.5 - 0.5 * m) * lo + (0.5 + 0.5 * m) * a;
        break;
    case PARAM_MODMODE_BIPOLAR:
        // The swing is limited by the nearer end. In 0 to 100 with m 0.5, a 25 moves by half of 25
        // to 37.5, and a 75 moves to 87.5.
        v = clampTo(a <= (lo + hi) / 2 ? a + m * (a - lo) : a + m * (hi - a), lo, hi);
        break;
    case PARAM_MODMODE_ADDITIVE:
        // A full m of 1 shifts by half the range: in 0 to 100, a 50 and m 0.5 give 75.
        v = clampTo(a + m * (hi - lo) * 0.5, lo, hi);
        break;
    case PARAM_MODMODE_ABSOLUTE:
        // Here m is in the parameter's own units: 50 and 20 give 70.
        v = clampTo(a + m, lo, hi);
        break;
    default:
        v = a;
        break;
    }
    // While this count is above zero, param_object_timedupdate returns at once, so output cannot
    // start another step. Each increment needs its decrement, or updates stop for good.
    p->modulating.fetch_add(1, std::memory_order_acq_rel);
    if (p->owner && p->registered) {
        param_object_livevalue_apply(p, v);
        param_object_valuechanged(p);
    }
    p->modulating.fetch_sub(1, std::memory_order_acq_rel);
    p->ramping = 0;
}

// Advances the ramps to time t, then outputs now, later through the speed-limit clock, or on the
// main thread through the defer element.
void param_object_timedupdate(t_param_object *p, double t, bool force) {
    if (!p->registered || p->modulating.load(std::memory_order_acquire) != 0) return;
    const double dt = t - p->last_output_time;
    if (dt == 0 && !force) return;
    // The cast drops the fraction, so the stored time is reset only when t lies a whole unit or
    // more before it.
    if (int64_t(dt) < 0) p->last_output_time = 0;
    if (p->speedlim_clock) dataclock_unset(p->speedlim_clock);
    // The ramps advance even when output is then held back. ramping stays 1 until
    // param_object_modulate clears it, so a later call still outputs a step that was delayed.
    const bool automated = stepRamp(p->parameter_automation_value, p->automation, t);
    if (automated) p->ramping = 1;
    if (stepRamp(p->parameter_modulation_value, p->modulation, t)) p->ramping = 1;
    else if (!automated && !force && !p->ramping) return;
    // Silent updates skip both the rate limit and deferral.
    if (param_eventcontext_notifies(p)) {
        const t_atom_long bit = 1;
        if (p->parameter_speedlim > dt) {
            if (p->speedlim_clock) {
                // Waits out the rest of the interval: with a limit of 10 and the last output 4
                // ago, the clock fires in 6.
                dataclock_delay(p->speedlim_clock, p->parameter_speedlim - dt, bit);
                return;
            }
        } else if (!systhread_ismainthread() && p->parameter_defer) {
            param_object_deferupdate(p, bit);
            return;
        }
    }
    param_object_modulate(p, t);
}

void param_object_speedlim_tick(t_param_object *p, t_atom_long notify) {
    if (p->parameter_defer) param_object_deferupdate(p, notify);
    else param_object_update_now(p, notify);
}

namespace {
void deferTick(t_param_object *p, t_atom_long data) { param_object_update_now(p, data); }
} // namespace

void param_object_deferupdate(t_param_object *p, t_atom_long notify) {
    if (!p->defer_qelem) p->defer_qelem = dataqelem_new(p, reinterpret_cast<method>(deferTick));
    if (p->defer_qelem) dataqelem_set(p->defer_qelem, notify);
}

// The context of the call that set the clock or element has ended by now, so the notify bit
// travels as data and a new context is opened around the output.
void param_object_update_now(t_param_object *p, t_atom_long notify) {
    const double t = schedulerTime(p);
    param_eventcontext_begin(p, kSourceObject, notifies(notify));
    param_object_modulate(p, t);
    param_eventcontext_end();
}

} // namespace tessel::params
