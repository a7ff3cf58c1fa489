// The parameter hub's record, shared by its files: the hub and its sets
// (param_hub.cpp), save and restore (param_hub_storage.cpp), and the
// automation traffic of a host (param_hub_automation.cpp).
#pragma once

#include <mutex>
#include <vector>

#include "params/param_object.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

namespace tessel::params {

// One set of the hub's parameters: every parameter of the tree sorted by
// order and long name, and the automation table (slot i holds the
// parameter whose index is i). The hub never owns the parameters.
struct ParamSet {
    std::vector<t_param_object *> list;
    bool hasList = false;
    std::vector<t_param_object *> table;
    int32_t count = -1; // -1: the table was never built
    std::vector<t_param_object *> filerefs;
    // The patcher's remote objects by their "lastindex"; a remote freed
    // while the set is current leaves a null slot.
    std::vector<t_object *> remotes;
    int32_t remote_count = -1;
    bool attached = false;
};

// Parameters whose ramps a tick advances, each in the slot of its position
// in the gathered list, with the notify flag it was entered with.
struct PendingBuffer {
    struct Slot {
        t_param_object *parameter = nullptr;
        char notify = 0;
    };
    std::vector<Slot> slots;
    int32_t count = 0;
};

// The record of a "param_modify" notification.
struct ParamModify {
    t_param_object *parameter;
    t_symbol *attribute;
    t_object *attr;
};

// The 32 bytes of an automation event as the host's automation output
// takes them.
struct ParamAutomationEvent {
    double time;
    int32_t index;
    float value;
    char zero[16];
};
static_assert(sizeof(ParamAutomationEvent) == 32, "the host reads 32 bytes");

// The index of a gesture mark's event.
constexpr int32_t kGestureIndex = 999999;

} // namespace tessel::params

struct t_param_hub {
    t_object ob;
    void *obex;
    t_object *owner; // the hub holder; null after it was freed
    t_object *window;
    tessel::params::ParamSet set_a, set_b;
    tessel::params::ParamSet *current;
    t_object *plug_interface;
    t_object *plug_device;
    t_hashtab *restore_table;  // long name -> atom array, inside the restore bracket
    t_hashtab *applying_table; // the same while "endrestore" applies it
    char *last_blob;
    char *restore_blob;
    double samplerate;
    double ms_per_sample;
    t_dictionary *cached_parameters;
    t_param_object *focused;
    char in_setblob;
    int32_t devicestate;
    // The host's timing thread enters parameters into `pending` while the
    // main thread's "gather" remakes both buffers: every use of the two
    // buffers and of `pending` holds this lock.
    std::mutex pendingLock;
    tessel::params::PendingBuffer pending_a, pending_b;
    tessel::params::PendingBuffer *pending;
    t_qelem *blobchanged_qelem;
    t_qelem *valuechanged_qelem;
    char valuechanged_flag;
    char deferred_cleanup; // made outside class loading: the cleanup was deferred
};

namespace tessel::params {

t_hashtab *param_hub_names(t_param_hub *h);
std::vector<t_param_object *> param_hub_list(t_param_hub *h);
void param_hub_gather(t_param_hub *h, t_atom_long flag);
void param_hub_swap(t_param_hub *h);

// The Parameters window (parameters_window.cpp): made on first demand,
// brought to the front; its classes are registered on first use.
void param_hub_window_initclass();
t_object *param_hub_show_window(t_param_hub *h);

// Blobs and file references (param_hub_blobs.cpp): the dictionary of the
// stored parameters' values (null when none has one), and its restore into
// the restore table (or at once outside a restore).
void param_hub_addblobmethods(t_class *c);
t_dictionary *param_hub_blobdictionary(t_param_hub *h);
void param_hub_blobrestore(t_param_hub *h, t_dictionary *d);

// Remote objects (param_hub_remotes.cpp): the gathered set's remotes from
// the holder's remote table, and the swap's attaching and numbering.
void param_hub_addremotemethods(t_class *c);
void param_hub_gather_remotes(t_param_hub *h, ParamSet &target, t_atom_long flag);
void param_hub_attach_remotes(t_param_hub *h, ParamSet &s);
void param_hub_detach_remotes(t_param_hub *h, ParamSet &s);
bool param_hub_forget_remote(t_param_hub *h, t_object *remote);
// Subpatchers' hubs, made while they loaded on their own, go once they sit
// below a hub holder.
void param_hub_subpatcher_cleanup(t_param_hub *h);

// Storage (param_hub_storage.cpp).
void param_hub_addstoragemethods(t_class *c);
// Fills a fresh dictionary with `fill` and hands it back as JSON text in
// the caller's empty handle.
t_max_err param_hub_save_json(t_param_hub *h, t_max_err (*fill)(t_param_hub *, t_dictionary *), t_handle *out);
// Reads a JSON text and gives its dictionary to `restore`; a text that is
// no dictionary restores nothing.
t_max_err param_hub_restore_json(t_param_hub *h, t_max_err (*restore)(t_param_hub *, t_dictionary *),
                                 const char *text);

// Automation (param_hub_automation.cpp).
void param_hub_addautomationmethods(t_class *c);
void param_hub_resize_pending(t_param_hub *h, const std::vector<t_param_object *> &list);
void param_hub_forget_pending(t_param_hub *h, t_param_object *p);
void param_hub_valuechanged(t_param_hub *h, t_param_object *p);
void param_hub_valuechanged_task(t_param_hub *h);
void param_hub_blobchanged_task(t_param_hub *h);
t_max_err param_hub_setautomationvalue(t_param_hub *h, t_atom_long index, double value, double time, double ramp,
                                       void *tag);
bool param_hub_restoring(const t_param_hub *h);
// A parameter the hub keeps a stored value of.
bool param_is_stored(t_param_object *p);

} // namespace tessel::params
