// What the owners whose filter tabs are collections share (images, videos,
// snippets): tab lists gathered from base-query rows through the
// collections cache, gathered again after a collection change (at once
// once the owner was closed, else when it closes), and the results view
// class kept in the simple preferences. Main thread only.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::browser {

class CollectionTabs {
public:
    explicit CollectionTabs(int lists);
    ~CollectionTabs();
    CollectionTabs(const CollectionTabs &) = delete;
    CollectionTabs &operator=(const CollectionTabs &) = delete;

    bool finalized() const { return finalized_; }
    // Adds to list every cached collection that holds the file.
    void gather(int list, const char *filename);
    // Sorts the lists by name; the base queries are over.
    void finalize();
    std::vector<t_symbol *> names(int list) const;
    // A change reported by the collection manager.
    void collectionChanged();
    // The owner's "close".
    void closing();

private:
    void regather();
    std::vector<t_linklist *> lists_;
    bool finalized_ = false, closed_ = false, changed_ = false;
};

// The results view class stored under key in the simple preferences, else
// "photogrid"; and storing it.
t_symbol *savedResultsClass(const char *key);
void saveResultsClass(const char *key, t_symbol *cls);

} // namespace tessel::browser
