// The array merge sort and the list sort give one order for one comparison,
// strict or not.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kernel/merge_sort.h"
#include "tessel/kernel/linklist.h"
#include "tessel/object/object.h"

namespace {

// Elements are small integers carried as pointers; equal keys are told
// apart by their position, which the order must keep or swap the same way.
struct Element {
    int key;
    int position;
};

t_atom_long notAfter(void *a, void *b) { return static_cast<Element *>(a)->key <= static_cast<Element *>(b)->key; }
t_atom_long before(void *a, void *b) { return static_cast<Element *>(a)->key < static_cast<Element *>(b)->key; }
t_atom_long notBefore(void *a, void *b) { return !(static_cast<Element *>(a)->key < static_cast<Element *>(b)->key); }

TEST(MergeSortRuns, OrdersAsTheListSortDoesForEveryKindOfComparison) {
    std::mt19937 random(7);
    for (t_cmpfn compare : {notAfter, before, notBefore})
        for (size_t n : {0u, 1u, 2u, 3u, 5u, 8u, 13u, 64u, 100u, 1000u}) {
            std::vector<Element> elements(n);
            for (size_t i = 0; i < n; ++i) elements[i] = {int(random() % 7), int(i)};
            std::vector<void *> array;
            t_linklist *list = linklist_new();
            linklist_flags(list, COLLFLAG_DATA);
            for (Element &e : elements) {
                array.push_back(&e);
                linklist_append(list, &e);
            }
            tessel::kernel::mergeSortRuns(array.data(), array.size(), compare);
            linklist_sort(list, compare);
            std::vector<void *> listed(n);
            linklist_makearray(list, listed.data(), t_atom_long(n));
            EXPECT_EQ(array, listed) << n;
            object_free(list);
        }
}

} // namespace
