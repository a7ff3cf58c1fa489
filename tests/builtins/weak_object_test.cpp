#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "builtins/weak_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::builtins::WeakObject;

namespace {

t_class *targetClass() {
    static t_class *c = [] {
        t_class *k = class_new("weak_object_target", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_object *target() { return static_cast<t_object *>(object_alloc(targetClass())); }

} // namespace

// Enough objects that many share the buckets freeing looks in first, with
// references moved, dropped and held twice: every reference to a freed
// object is lost, and every other one still holds its object.
TEST(WeakObject, EveryReferenceOfAFreedObjectIsLostAndNoOtherOne) {
    constexpr int kObjects = 3000;
    std::vector<t_object *> objects;
    std::vector<std::unique_ptr<WeakObject>> refs;
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(target());
        refs.push_back(std::make_unique<WeakObject>(objects.back()));
    }
    // A second reference to every third object; every fifth reference moved
    // to its neighbour; every seventh dropped.
    std::vector<std::unique_ptr<WeakObject>> seconds;
    for (int i = 0; i < kObjects; i += 3) seconds.push_back(std::make_unique<WeakObject>(objects[size_t(i)]));
    for (int i = 0; i + 1 < kObjects; i += 5) refs[size_t(i)]->reset(objects[size_t(i) + 1]);
    for (int i = 0; i < kObjects; i += 7) refs[size_t(i)]->reset(nullptr);

    std::vector<bool> freed(size_t(kObjects), false);
    for (int i = 0; i < kObjects; i += 2) {
        freeobject(objects[size_t(i)]);
        freed[size_t(i)] = true;
    }
    auto indexOf = [&](int refIndex) {
        if (refIndex % 7 == 0) return -1;
        return refIndex % 5 == 0 && refIndex + 1 < kObjects ? refIndex + 1 : refIndex;
    };
    for (int i = 0; i < kObjects; ++i) {
        int held = indexOf(i);
        if (held < 0) {
            EXPECT_EQ(refs[size_t(i)]->get(), nullptr) << i;
            continue;
        }
        if (freed[size_t(held)]) {
            EXPECT_EQ(refs[size_t(i)]->get(), nullptr) << i;
            EXPECT_TRUE(refs[size_t(i)]->lost()) << i;
        } else {
            EXPECT_EQ(refs[size_t(i)]->get(), objects[size_t(held)]) << i;
            EXPECT_FALSE(refs[size_t(i)]->lost()) << i;
        }
    }
    for (size_t k = 0; k < seconds.size(); ++k) {
        size_t i = k * 3;
        EXPECT_EQ(seconds[k]->get(), freed[i] ? nullptr : objects[i]) << i;
    }
    seconds.clear();
    refs.clear();
    for (int i = 1; i < kObjects; i += 2) freeobject(objects[size_t(i)]);
}
