// The context a new box is made in: "#P" bound to its patcher for the
// duration of the creation and restored afterwards (also when creation
// fails), so that creations nest (a box that makes a subpatcher, which
// binds "#P" to itself while its own boxes are made).
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

class CreationContext {
public:
    explicit CreationContext(t_jpatcher *p);
    ~CreationContext();
    CreationContext(const CreationContext &) = delete;
    CreationContext &operator=(const CreationContext &) = delete;

private:
    void *previousPatcher_;
};

} // namespace tessel::patcher
