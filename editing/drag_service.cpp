// Each new drag gets a random token of its own, which its text carries: the
// text is shown to other programs and may come back from anywhere, so it
// tells nothing of the program's memory, a stale description names no drag
// even though the record is the same, and a made-up one names none either.
#include "editing/drag_service.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "kernel/main_thread.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"

namespace tessel::editing {

namespace {

struct Drag {
    patcher::DragRecord record;
    unsigned long serial = 0; // how many drags there were
    std::string token;
    long screenX = 0, screenY = 0;
    t_symbol *key = nullptr;
    std::vector<t_object *> owned;
};

Drag *s_drag = nullptr;

void *freeDragAtQuit(void *) {
    freeDrag();
    return nullptr;
}

// Made on first use. The last drag's items are objects, freed with the drag
// by the runtime's quit tasks, while every class they may belong to (a
// plug-in's among them) is still loaded.
Drag &theDrag() {
    if (!s_drag) {
        static const bool installed = quittask_install(reinterpret_cast<method>(freeDragAtQuit), nullptr) != nullptr;
        (void)installed;
        s_drag = new Drag;
    }
    return *s_drag;
}

constexpr const char *kPrefix = "tessel-drag:";

} // namespace

patcher::DragRecord &newDrag() {
    TESSEL_ASSERT_MAIN_THREAD();
    Drag &d = theDrag();
    patcher::dragReset(&d.record);
    for (t_object *item : d.owned) object_free(item);
    d.owned.clear();
    d.key = nullptr;
    // The screen point, like the record's drop point, belongs to the last
    // drop rather than to what is dragged, and stays.
    ++d.serial;
    static std::mt19937_64 random{std::random_device{}()};
    char token[40];
    std::snprintf(token, sizeof token, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    d.token = token;
    return d.record;
}

std::string dragToString() { return kPrefix + theDrag().token; }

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

void freeDrag() {
    TESSEL_ASSERT_MAIN_THREAD();
    Drag *d = s_drag;
    s_drag = nullptr;
    if (!d) return;
    for (t_object *item : d->owned) object_free(item);
    delete d;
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
