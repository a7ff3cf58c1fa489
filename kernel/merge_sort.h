// The kernel's merge sort over an array: bottom-up, runs of 1, 2, 4 ...
// elements from the start merged pairwise, taking the left run's element
// whenever compare(left, right) says so and the right run's otherwise. That
// is linklist_sort's merge rule, so both give the same order for the same
// comparison, strict or not: a comparison that says "first" for equal
// elements keeps them in their order, one that says "not first" swaps them.
// For the runtime's own arrays, where walking list nodes would cost more
// than the comparisons; the elements themselves move, so a comparison reads
// them from runs that lie in order.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tessel::kernel {

template <typename T, typename Compare> void mergeSortRuns(T *items, size_t n, Compare compare) {
    if (n < 2) return;
    std::vector<T> scratch(n);
    T *from = items, *to = scratch.data();
    for (size_t run = 1; run < n; run *= 2) {
        for (size_t left = 0; left < n; left += 2 * run) {
            const size_t middle = left + run < n ? left + run : n;
            const size_t end = left + 2 * run < n ? left + 2 * run : n;
            size_t p = left, q = middle, out = left;
            while (p < middle && q < end) to[out++] = std::move(compare(from[p], from[q]) ? from[p++] : from[q++]);
            while (p < middle) to[out++] = std::move(from[p++]);
            while (q < end) to[out++] = std::move(from[q++]);
        }
        T *done = to;
        to = from;
        from = done;
    }
    if (from != items)
        for (size_t i = 0; i < n; ++i) items[i] = std::move(from[i]);
}

} // namespace tessel::kernel
