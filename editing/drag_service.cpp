// Each new drag gets the next number, which its text carries: a stale
// description names no drag even though the record is the same.
#include "editing/drag_service.h"

#include <vector>

#include "kernel/main_thread.h"
#include "tessel/object/object.h"

namespace tessel::editing {

namespace {

struct Drag {
    patcher::DragRecord record;
    unsigned long serial = 0;
    long screenX = 0, screenY = 0;
    t_symbol *key = nullptr;
    std::vector<t_object *> owned;
};

Drag &theDrag() {
    static Drag d;
    return d;
}

constexpr const char *kPrefix = "tessel-drag:";

} // namespace

patcher::DragRecord &newDrag() {
    TESSEL_ASSERT_MAIN_THREAD();
    Drag &d = theDrag();
    d.record = patcher::DragRecord{};
    for (t_object *item : d.owned) object_free(item);
    d.owned.clear();
    d.key = nullptr;
    d.screenX = d.screenY = 0;
    ++d.serial;
    return d.record;
}

std::string dragToString() { return kPrefix + std::to_string(theDrag().serial); }

patcher::DragRecord *dragFromString(const std::string &description) {
    Drag &d = theDrag();
    if (d.serial == 0 || description != dragToString()) return nullptr;
    return &d.record;
}

patcher::DragRecord *currentDrag() { return theDrag().serial ? &theDrag().record : nullptr; }

t_symbol *dragKey() { return theDrag().key; }

void setDragKey(t_symbol *key) {
    TESSEL_ASSERT_MAIN_THREAD();
    theDrag().key = key;
}

void dragOwnItem(t_object *item) {
    if (!item) return;
    theDrag().owned.push_back(item);
    theDrag().record.items.push_back(item);
}

void dragSetGlobalCoords(long x, long y) {
    theDrag().screenX = x;
    theDrag().screenY = y;
}

void dragGetGlobalCoords(long &x, long &y) {
    x = theDrag().screenX;
    y = theDrag().screenY;
}

} // namespace tessel::editing
