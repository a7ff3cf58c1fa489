// What the patcher document asks of the subsystems built on it: the
// parameter hub, the snapshot lists, box transforms, format attributes,
// object defaults, deferred invocations and the undo history of the
// editing layer and its reset of read boxes to their defaults, the
// dependency lists of projects, reference pages, and the animator that
// morphs curved cords. They are installed before the first start-up step;
// main thread only. With a part not installed the patcher does without it:
// no hub, snapshot list, invocation or dependency list is made (a message
// that needs one does nothing), no transform or format attribute is
// declared, no attribute has a named default, no class has a reference
// page and cords change shape at once.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::patcher {

// A dependency's flags: listed by the patcher itself, found only through a
// folder entry.
enum : int32_t {
    kDependencyExplicit = 1,
    kDependencyFromOnlyFolder = 2,
};

// A file a dependency names, as the dependency list found it.
struct DependencyFile {
    t_pathid folder;   // 0 when the file was not found
    uint64_t modified; // seconds, the file layer's dates
    uint64_t size;
};

struct UpperServices {
    // param_hub_get.
    t_object *(*parameterHub)(t_object *patcher, t_atom_long create) = nullptr;
    // snapshotlist_setup, snapshotlist_appendtodictionary,
    // snapshotlist_devalidate_snapshot.
    t_object *(*snapshotListSetup)(t_object *owner, t_symbol *name, t_symbol *classname, t_atom_long count,
                                   t_symbol **types, t_dictionary *d, t_atom_long defaultAutosave) = nullptr;
    void (*snapshotListAppend)(t_object *list, t_dictionary *d) = nullptr;
    void (*snapshotListDevalidate)(t_object *list) = nullptr;
    // snapshotlist_initial_restore (true when it restored the current
    // snapshot), snapshotlist_saveforpatcher, snapshotlist_clear.
    t_atom_long (*snapshotListRestore)(t_object *list) = nullptr;
    void (*snapshotListSaveFor)(t_object *list, t_symbol *name) = nullptr;
    void (*snapshotListClear)(t_object *list) = nullptr;
    // class_addtransform and the format attributes of the patcher class.
    void (*addTransform)(t_class *c, method m, const char *name, const char *enabler, const char *label) = nullptr;
    // class_addtransform_changedattrs: the object box's transform.
    void (*addChangedAttributesTransform)(t_class *c) = nullptr;
    void (*declareFormatAttributes)(t_class *c) = nullptr;
    // jpatcher_formatattrs_fromdictionary and _todictionary: the object
    // format attributes of a patcher read from and written to its
    // dictionary.
    void (*readFormatAttributes)(t_object *patcher, t_dictionary *d) = nullptr;
    void (*writeFormatAttributes)(t_object *patcher, t_dictionary *d) = nullptr;
    // defaults_get: the global defaults object, which every patcher hears
    // of changed defaults from.
    t_object *(*globalDefaults)() = nullptr;
    // defaults_getattrdefault.
    t_max_err (*attributeDefault)(t_object *x, t_symbol *attr, t_atom_long *argc, t_atom **argv,
                                  char *owned) = nullptr;
    // invocation_new.
    t_object *(*newInvocation)(t_object *target, t_symbol *selector, t_atom_long argc, t_atom *argv) = nullptr;
    // The editing controller's undo history in the workspace: the name of
    // its edit log, taking a log by name, the restore of the log's history
    // (made in the view; true when it acted), and the notice that unsaved
    // changes are back (true when it was posted).
    const char *(*undoLogFileName)(t_object *controller) = nullptr;
    void (*setUndoLogFile)(t_object *controller, const char *name) = nullptr;
    bool (*restoreUndoHistory)(t_object *controller, t_object *view) = nullptr;
    bool (*announceRestored)(t_object *patcher) = nullptr;
    // The history's log is written again (a save moved the saved state).
    void (*undoHistoryChanged)(t_object *controller) = nullptr;
    // jpatchercontroller_setdefaults: the boxes back to their defaults as one
    // step of the controller.
    void *(*setDefaults)(t_object *controller, t_atom_long argc, t_atom *argv) = nullptr;
    // The dependency list of a patcher: made, refreshed, its size, an entry,
    // the collective build, and the file an entry names.
    t_object *(*newDependencyList)(t_object *patcher) = nullptr;
    void (*refreshDependencyList)(t_object *list) = nullptr;
    t_atom_long (*dependencyCount)(t_object *list) = nullptr;
    t_object *(*dependencyAt)(t_object *list, t_atom_long index) = nullptr;
    t_atom_long (*buildCollective)(t_object *list, t_object *container, t_atom_long flags) = nullptr;
    bool (*dependencyFile)(t_object *dependency, DependencyFile *out) = nullptr;
    // The reference page of a class name, or null.
    t_symbol *(*referencePage)(t_symbol *classname) = nullptr;
    // The patcher browser open for a view (patcherbrowser_find), or null.
    t_object *(*patcherBrowser)(t_object *view) = nullptr;
    // jpatcheranimator_get, jpatcheranimator_add, jpatcheranimator_cancel.
    t_object *(*animator)(t_object *patcher) = nullptr;
    void (*animate)(t_object *animator, t_object *object, void *data, double duration) = nullptr;
    void (*cancelAnimation)(t_object *animator, t_object *object) = nullptr;
    // Whether the preset objects' capture buffer is set (a preset store is
    // gathering their records).
    bool (*presetCaptureSet)() = nullptr;
    // jpatchercontroller_setpatcherview: the view the controller's next
    // edits are made in (null: none), where it selects the boxes it makes.
    void (*setControllerView)(t_object *controller, t_object *view) = nullptr;
};

UpperServices &upperServices();

} // namespace tessel::patcher
