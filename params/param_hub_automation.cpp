// The hub's traffic with a plug-in host: automation and modulation targets
// with timed ramps, advanced by "tick" through the pending buffers;
// automation events (32 bytes) and gesture marks written to the host's
// automation output; the value entry through which a value set on the
// parameter side reaches the hub. "setautomationvalue", "setmodulationvalue"
// and "tick" may come from the host's timing thread: the pending buffers
// are swapped and remade only under the hub's pending lock.
#include <cmath>
#include <cstring>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_hub.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using tessel::M;

namespace tessel::params {

namespace {

// The time comes from the scheduler that p belongs to, so the start times and "now" tests made for
// p are on that scheduler's clock.
double nowFor(t_param_object *p) {
    double t = 0;
    scheduler_gettime(scheduler_fromobject(&p->ob), &t);
    return t;
}

// Turns a host's index into a parameter, or null. A count of -1 marks a table that was never built
// and so refuses index 0 and up. The liveness test is needed because the hub doesn't own its
// parameters and a slot may outlast its object.
t_param_object *tableSlot(t_param_hub *h, t_atom_long index) {
    if (!h->current || index < 0 || index >= h->current->count || size_t(index) >= h->current->table.size())
        return nullptr;
    t_param_object *p = h->current->table[size_t(index)];
    return p && tessel::object::isLiveObject(p) ? p : nullptr;
}

// Enters a parameter into the buffer being filled; the caller holds the lock.
void enterPending(t_param_hub *h, t_param_object *p) {
    // hub_position is the slot number that param_hub_resize_pending gave the parameter; a position
    // that does not fit the present buffers is dropped.
    PendingBuffer *b = h->pending;
    if (!b || p->hub_position < 0 || size_t(p->hub_position) >= b->slots.size()) return;
    PendingBuffer::Slot &s = b->slots[size_t(p->hub_position)];
    // A second entry before the next tick changes nothing: the slot keeps the notify flag of the
    // first one, and count stays equal to the number of filled slots. The newer target still
    // counts, since the ramp is kept in the parameter and not in the slot.
    if (s.parameter) return;
    s.parameter = p;
    s.notify = param_eventcontext_notifies(p) ? 1 : 0;
    ++b->count;
}

// The record "param_automate" and "param_modulate" hand their clients.
struct AutomateRecord {
    double time;
    int32_t index;
    float value;
    double ramp;
    void *tag;
};

// Describes a ramp without moving the value. The increment is the distance per unit of ramp: from
// 0.2 to 0.8 with ramp 100 it is 0.6 / 100 = 0.006. With ramp 0 the division is skipped and the
// increment is the whole 0.6, taken in one step. Value already at the target gives increment 0.
void setTarget(double &value, ParamRamp &r, double target, double time, double ramp) {
    double increment = target - value;
    if (increment != 0 && (ramp != 0 || std::isnan(ramp))) increment /= ramp;
    r.left = ramp;
    r.increment = increment;
    r.start = time;
}

// Modulation differs from automation in two ways: the value is not constrained here, and during a
// restore it is dropped instead of being kept in the restore table.
t_max_err setModulationValue(t_param_hub *h, t_atom_long index, double value, double time, double ramp, void *tag) {
    if (param_hub_restoring(h)) return KERNEL_ERR_NONE;
    t_param_object *p = tableSlot(h, index);
    if (!p) return KERNEL_ERR_NONE;
    const double now = nowFor(p);
    setTarget(p->parameter_modulation_value, p->modulation, value, time, ramp);
    if (ramp == 0 && time >= now) param_object_timedupdate(p, time, false);
    // The record lives on the stack, so a client has to read it while the notification runs.
    if (p->autoclients > 0) {
        AutomateRecord record{time, int32_t(index), float(value), ramp, tag};
        object_notify(p, psym().param_modulate, &record);
    }
    std::lock_guard<std::mutex> hold(h->pendingLock);
    enterPending(h, p);
    return KERNEL_ERR_NONE;
}

// Advances the entered parameters by one step. Under the lock it switches to the other buffer and
// copies the filled slots out; the updates then run on the copy. What is entered meanwhile lands
// in the other buffer and is handled by a later tick.
t_max_err tick(t_param_hub *h) {
    PendingBuffer *b = nullptr;
    std::vector<PendingBuffer::Slot> due;
    {
        std::lock_guard<std::mutex> hold(h->pendingLock);
        if (!h->current || h->current->count == 0 || !h->pending || h->pending->count == 0) return KERNEL_ERR_NONE;
        b = h->pending;
        h->pending = b == &h->pending_a ? &h->pending_b : &h->pending_a;
        // Slots are emptied here because this buffer is the one to be filled again after the next
        // swap; a leftover parameter would make enterPending turn away its new entry.
        for (PendingBuffer::Slot &s : b->slots)
            if (s.parameter) {
                due.push_back(s);
                s = PendingBuffer::Slot();
            }
        b->count = 0;
    }
    // The lock is released before the updates: they leave this file's code, and std::mutex can't
    // be taken twice by one thread, so an update that entered a parameter would block on itself.
    double now = 0;
    for (const PendingBuffer::Slot &s : due) {
        t_param_object *p = s.parameter;
        // param_hub_forget_pending clears the two buffers but cannot reach this copy, so a
        // parameter freed since is caught here.
        if (!tessel::object::isLiveObject(p)) continue;
        // The clock is read at the first live parameter and then reused, so ramps advanced by one
        // tick share one time.
        if (now == 0) now = nowFor(p);
        param_eventcontext_begin(p, kSourceObject, s.notify != 0);
        param_object_timedupdate(p, now, false);
        // An increment other than 0 means a ramp is still under way, and the parameter goes in
        // again for the next tick. This comes before the context ends because enterPending takes
        // the notify flag from the event context.
        if (p->automation.increment != 0 || p->modulation.increment != 0) {
            std::lock_guard<std::mutex> hold(h->pendingLock);
            enterPending(h, p);
        }
        param_eventcontext_end();
    }
    return KERNEL_ERR_NONE;
}

t_max_err setSr(t_param_hub *h, double *rate) {
    // A null, zero or negative rate leaves the old values in place. For 48000 the quotient below
    // is 1 / 48, about 0.0208 ms per sample.
    if (!rate || *rate <= 0) return KERNEL_ERR_NONE;
    h->samplerate = *rate;
    h->ms_per_sample = 1.0 / (*rate / 1000.0);
    return KERNEL_ERR_NONE;
}

// Writes one event to the host's automation output.
t_max_err writeEvent(t_param_hub *h, int32_t index, float value) {
    if (!h->plug_interface || !tessel::object::isLiveObject(h->plug_interface)) return KERNEL_ERR_GENERIC;
    auto *output = static_cast<t_object *>(object_method(h->plug_interface, gensym("automationoutput")));
    if (!output) return KERNEL_ERR_GENERIC;
    ParamAutomationEvent event;
    // Clears the padding bytes too, and leaves time at 0 when the interface has no audio buffer to
    // ask for its schedule time.
    std::memset(&event, 0, sizeof event);
    if (auto *buffer = static_cast<t_object *>(object_method(h->plug_interface, gensym("audiobuffer"))))
        object_method(buffer, gensym("server_getschedtime"), &event.time);
    event.index = index;
    event.value = value;
    // A null result from "write" means the event was not taken; it is reported and lost, not tried
    // again.
    if (!object_method(output, gensym("write"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(1), &event)) {
        cpost("create_param_automation: parambuffer is full!\n");
        return KERNEL_ERR_GENERIC;
    }
    return KERNEL_ERR_NONE;
}

// Sends the automation value as it stands, without modulation, narrowed to float. A parameter
// without an index in the current table has no event to send and gets an error.
t_max_err automationEvent(t_param_hub *h, t_param_object *p) {
    if (p->parameter_index < 0 || !h->current || p->parameter_index >= h->current->count || !h->plug_interface)
        return KERNEL_ERR_GENERIC;
    return writeEvent(h, p->parameter_index, float(p->parameter_automation_value));
}

// Gesture marks are for the hosts that take them: the owner's device must
// be one of the audio hosts' devices.
bool takesGestures(t_param_hub *h) {
    if (!h->plug_interface || !h->owner) return false;
    // Starts as null so that an owner that doesn't fill it in counts as having no device.
    t_object *device = nullptr;
    object_method(h->owner, gensym("getplugdevice"), &device);
    if (!device || !tessel::object::isLiveObject(device)) return false;
    t_symbol *cls = object_classname(device);
    return cls == psym().tfl_device || cls == psym().loomowner;
}

// A mark is an ordinary event with kGestureIndex in place of a parameter index: value 1 opens the
// gesture, 0 closes it. Hosts that take no marks get no event and no error.
t_max_err beginGesture(t_param_hub *h) {
    return takesGestures(h) ? writeEvent(h, kGestureIndex, 1.0f) : t_max_err(KERNEL_ERR_NONE);
}
t_max_err endGesture(t_param_hub *h) {
    return takesGestures(h) ? writeEvent(h, kGestureIndex, 0.0f) : t_max_err(KERNEL_ERR_NONE);
}

// The doubles come by pointer in the message form; if one is null the whole message is ignored
// without an error.
t_max_err setAutomationValueMessage(t_param_hub *h, t_atom_long index, double *value, double *time, double *ramp,
                                    void *tag) {
    if (!value || !time || !ramp) return KERNEL_ERR_NONE;
    return param_hub_setautomationvalue(h, index, *value, *time, *ramp, tag);
}

t_max_err setModulationValueMessage(t_param_hub *h, t_atom_long index, double *value, double *time, double *ramp,
                                    void *tag) {
    if (!value || !time || !ramp) return KERNEL_ERR_NONE;
    return setModulationValue(h, index, *value, *time, *ramp, tag);
}

} // namespace

// Covers both phases: values being collected in the restore table, and that table being applied.
bool param_hub_restoring(const t_param_hub *h) { return h->restore_table || h->applying_table; }

bool param_is_stored(t_param_object *p) { return param_object_keepsstoredvalue(p); }

// Gives each parameter its place in the list as its slot number and empties both buffers to the
// same length, all under one lock so that no entry meets a new position with old slots. Entries
// made earlier are lost, though their ramps stay in the parameters.
void param_hub_resize_pending(t_param_hub *h, const std::vector<t_param_object *> &list) {
    std::lock_guard<std::mutex> hold(h->pendingLock);
    for (size_t i = 0; i < list.size(); ++i) list[i]->hub_position = int32_t(i);
    for (PendingBuffer *b : {&h->pending_a, &h->pending_b}) {
        b->slots.assign(list.size(), PendingBuffer::Slot());
        b->count = 0;
    }
    h->pending = &h->pending_a;
}

// Compares pointers only and never reads through p. Both buffers are searched, since either may
// hold it.
void param_hub_forget_pending(t_param_hub *h, t_param_object *p) {
    std::lock_guard<std::mutex> hold(h->pendingLock);
    for (PendingBuffer *b : {&h->pending_a, &h->pending_b})
        for (PendingBuffer::Slot &s : b->slots)
            if (s.parameter == p) {
                s = PendingBuffer::Slot();
                --b->count;
            }
}

t_max_err param_hub_setautomationvalue(t_param_hub *h, t_atom_long index, double value, double time, double ramp,
                                       void *tag) {
    t_param_object *p = tableSlot(h, index);
    if (!p) return KERNEL_ERR_NONE;
    // Done before the branch, so that the restore table and the direct path both get a value
    // within the parameter's limits.
    value = param_object_constrain(p, value);
    // Inside the restore bracket the value is only noted under the long name. Time, ramp and tag
    // are dropped, and clients hear nothing at this point.
    if (h->restore_table) {
        t_atom a;
        atom_setfloat(&a, value);
        if (t_atomarray *entry = atomarray_new(1, &a))
            hashtab_store(h->restore_table, p->parameter_longname, reinterpret_cast<t_object *>(entry));
        return KERNEL_ERR_NONE;
    }
    const double now = nowFor(p);
    setTarget(p->parameter_automation_value, p->automation, value, time, ramp);
    // A jump due now or later is applied at once with its own time stamp; a ramp, or a time
    // already past, is left to the tick.
    if (ramp == 0 && time >= now) param_object_timedupdate(p, time, false);
    if (p->autoclients > 0) {
        AutomateRecord record{time, int32_t(index), float(value), ramp, tag};
        object_notify(p, psym().param_automate, &record);
    }
    std::lock_guard<std::mutex> hold(h->pendingLock);
    enterPending(h, p);
    return KERNEL_ERR_NONE;
}

// A value changed on the parameter side: the host hears of it as
// automation unless the hub itself caused it; a stored value is saved;
// the hub's clients hear once the queue runs.
void param_hub_valuechanged(t_param_hub *h, t_param_object *p) {
    if (!p) return;
    // A nonzero modulating count keeps the change from going back to the host as automation.
    if (p->modulating.load(std::memory_order_acquire) == 0 && p->parameter_index >= 0) automationEvent(h, p);
    if (param_is_stored(p) && p->notify_flag && !h->applying_table && h->plug_device && h->blobchanged_qelem)
        qelem_set(h->blobchanged_qelem);
    // A hidden parameter doesn't raise the flag but still queues the task, so clients can be
    // notified with 0.
    if (p->parameter_invisible != PARAM_VISIBILITY_HIDDEN) h->valuechanged_flag = 1;
    if (h->valuechanged_qelem) qelem_set(h->valuechanged_qelem);
}

void param_hub_valuechanged_task(t_param_hub *h) {
    // Read and cleared before the notification, so that a change made by a client in response
    // raises the flag for the next run. The flag travels as the pointer's value, not as an
    // address.
    const char flag = h->valuechanged_flag;
    h->valuechanged_flag = 0;
    object_notify(h, psym().param_valuechanged, reinterpret_cast<void *>(intptr_t(flag)));
}

void param_hub_blobchanged_task(t_param_hub *h) {
    if (h->plug_device && tessel::object::isLiveObject(h->plug_device))
        object_method(h->plug_device, gensym("blob_changed"));
}

void param_hub_setvalue(t_param_object *p, double linear, bool force) {
    auto *h = reinterpret_cast<t_param_hub *>(param_object_hub_get(p));
    if (!h) return;
    // During a restore a visible parameter takes a value only if it is marked pending_restore;
    // hidden ones are let through.
    if (param_hub_restoring(h) && !p->pending_restore && p->parameter_invisible != PARAM_VISIBILITY_HIDDEN) return;
    const double v = param_object_constrain(p, linear);
    const double now = nowFor(p);
    // Without an index there is no table slot to go through: the value is set directly and the
    // ramp cleared, so that no old ramp carries on from it.
    if (p->parameter_index < 0) {
        p->parameter_automation_value = v;
        p->automation.increment = 0;
        p->automation.left = 0;
        param_object_timedupdate(p, now, force);
    } else {
        param_hub_setautomationvalue(h, p->parameter_index, v, now, 0, nullptr);
        // The call above reads the clock again; if it has moved past now, that call skips its own
        // update. This one applies the value either way and carries force.
        param_object_timedupdate(p, now, force);
    }
    // For a parameter without an index this only returns an error, which is ignored.
    automationEvent(h, p);
}

void param_hub_addautomationmethods(t_class *c) {
    // The message goes to the wrapper that takes pointers; C++ callers use
    // param_hub_setautomationvalue with plain doubles.
    class_addmethod(c, M(setAutomationValueMessage), "setautomationvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(setModulationValueMessage), "setmodulationvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(tick), "tick", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(setSr), "setsr", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(beginGesture), "begingesture", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(endGesture), "endgesture", ATOMTYPE_CANT, 0);
}

} // namespace tessel::params
