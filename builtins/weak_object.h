// Weak references to objects: a reference that freeing its object clears,
// so that code holding it never calls, nor mistakes for live, an object
// that went meanwhile (a later object at the same address included). The
// references are listed under one lock; freeing an object clears those of
// it before its memory is released.
//
// The object layer calls the installed forgetWeakReferences. Error
// subscribers and a pvar's target are held so; error subscribers keep the
// newest first, may hold one object twice, and the error delivery allocates
// its atoms to fit the text.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::builtins {

class WeakObject {
public:
    explicit WeakObject(t_object *x = nullptr);
    ~WeakObject();
    WeakObject(const WeakObject &) = delete;
    WeakObject &operator=(const WeakObject &) = delete;

    void reset(t_object *x);
    // The object, or null once it was freed (or never set).
    t_object *get() const;
    // Whether an object was set and has been freed since.
    bool lost() const;

private:
    t_object *object_ = nullptr;
    bool lost_ = false;
    friend void forgetWeakReferencesTo(t_object *x);
};

// Installed into the object layer's free path at start-up.
void forgetWeakReferencesTo(t_object *x);
void installWeakReferences();

} // namespace tessel::builtins
