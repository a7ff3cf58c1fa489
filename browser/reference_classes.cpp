// The set-up of the reference side's list boxes.
#include "browser/browser_classes.h"
#include "browser/index_strip.h"
#include "browser/query_list.h"
#include "browser/reference_bar.h"

namespace tessel::browser {

void referencelists_initclasses() {
    querykind_initclass();
    querylist_initclass();
    refbar_initclass();
    rolodex_initclass();
}

} // namespace tessel::browser
