// The table of what the data view's components need from above.
#include "dataview/ui/dataview_services.h"

namespace tessel::dataview {

DataViewServices &dataViewServices() {
    static DataViewServices services;
    return services;
}

} // namespace tessel::dataview
