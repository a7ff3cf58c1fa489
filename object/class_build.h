// Inside view of the pending-class builder: the record a plug-in load (or
// the kernel, for its own older classes) pushes before classes are
// declared, which the older declaration calls fill and class_build_end
// turns into a class. Main thread only.
#pragma once

#include "object/class_record.h"
#include "tessel/kernel/memory.h"

struct ClassAlias {
    t_symbol *name;
    ClassAlias *next;
};

struct _classbuild {
    t_handle messages; // t_messlist entries, room for `capacity`
    t_class image;     // the class being prepared; its tables stay null
    int32_t capacity;
    int32_t used;
    ClassAlias *aliases; // pushed at the head
    t_messlist *constructor;
    t_pathid path;      // the plug-in's folder; 0 for built-in classes
    t_messlist **ident; // where setup was asked to store the class handle
    _classbuild *next;
    int32_t refused;
    t_class *early; // made before the end, for newobject during the declaration
};
typedef struct _classbuild t_classbuild;

namespace tessel::object {

// The record at the top of the stack, or null when no class is pending.
t_classbuild *pendingClass();
// The class being declared by setup, made now when it does not exist yet
// (newobject with no class during the declaration); null when none is.
t_class *pendingClassForInstances();

// The plug-in suffix cut from a name, or null when it has none.
t_symbol *withoutPluginSuffix(t_symbol *name);

// The namespace insert of registration, without its other steps.
t_max_err classNamespaceInsert(t_symbol *ns, t_class *c);

} // namespace tessel::object
