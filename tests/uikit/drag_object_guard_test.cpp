// The drag object guard: restoring puts the recipient's previous drag
// object back and frees the temporary one, a null slot frees nothing, the
// guard's own object is freed without restoring, and an object already
// freed is never freed again (the live-object registry tells, no memory of
// it is read).
#include <gtest/gtest.h>

#include "object/liveness.h"
#include "support/console_capture.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "uikit/drag_object_guard.h"

namespace {

using tessel::object::isLiveObject;
using tessel::uikit::DragObjectGuard;

t_object *newObject() { return reinterpret_cast<t_object *>(dictionary_new()); }

TEST(DragObjectGuard, RestoringPutsThePreviousObjectBackAndFreesTheTemporaryOne) {
    t_object *previous = newObject(), *temporary = newObject();
    t_object *slot = temporary;
    { DragObjectGuard guard(&slot, true, previous); }
    EXPECT_EQ(slot, previous);
    EXPECT_FALSE(isLiveObject(temporary));
    EXPECT_TRUE(isLiveObject(previous));
    freeobject(previous);
}

TEST(DragObjectGuard, ANullSlotFreesNothingAndStillTakesTheObject) {
    t_object *previous = newObject();
    t_object *slot = nullptr;
    { DragObjectGuard guard(&slot, true, previous); }
    EXPECT_EQ(slot, previous);
    EXPECT_TRUE(isLiveObject(previous));
    t_object *nothing = previous;
    { DragObjectGuard guard(&nothing, true, nullptr); }
    EXPECT_EQ(nothing, nullptr) << "a null object is stored too";
    EXPECT_FALSE(isLiveObject(previous));
}

TEST(DragObjectGuard, WithoutRestoringItsObjectIsFreedAndTheSlotLeftAlone) {
    t_object *held = newObject(), *current = newObject();
    t_object *slot = current;
    { DragObjectGuard guard(&slot, false, held); }
    EXPECT_FALSE(isLiveObject(held));
    EXPECT_EQ(slot, current);
    EXPECT_TRUE(isLiveObject(current));
    freeobject(current);
}

TEST(DragObjectGuard, AnObjectAlreadyFreedIsNotFreedAgain) {
    tessel::test::ConsoleCapture console;
    t_object *gone = newObject();
    freeobject(gone);
    t_object *slot = gone;
    { DragObjectGuard guard(&slot, true, nullptr); }
    { DragObjectGuard guard(nullptr, false, gone); }
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(console.mentions("bad object")) << "no second free";
}

} // namespace
