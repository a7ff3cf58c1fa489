// The text editor windows ("jed") that opened while a test ran: each one
// registers itself in "nobox" under a name of its own, so the new ones are
// those not there before. The test frees what it takes.
#pragma once

#include <algorithm>
#include <vector>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::test {

class OpenedTextEditors {
public:
    OpenedTextEditors() : before_(all()) {}
    // The editors made since, oldest name first.
    std::vector<t_object *> taken() const {
        std::vector<t_object *> fresh;
        for (t_object *e : all())
            if (std::find(before_.begin(), before_.end(), e) == before_.end()) fresh.push_back(e);
        return fresh;
    }

    static std::vector<t_object *> all() {
        std::vector<t_object *> out;
        int32_t count = 0;
        t_symbol **names = nullptr;
        if (object_register_getnames(gensym("nobox"), &count, &names) != KERNEL_ERR_NONE || !names) return out;
        for (int32_t i = 0; i < count; ++i) {
            auto *o = static_cast<t_object *>(object_findregistered(gensym("nobox"), names[i]));
            if (o && object_classname(o) == gensym("jed")) out.push_back(o);
        }
        sysmem_freeptr(names);
        return out;
    }

private:
    std::vector<t_object *> before_;
};

} // namespace tessel::test
