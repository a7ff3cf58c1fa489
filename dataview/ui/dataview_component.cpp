// The table component of a data view in one patcher view. Until the
// component is built, a data view shown in a patcher view shows nothing
// and its model works without views.
#include "dataview/model/dataview_record.h"

namespace tessel::dataview {

DataViewTable *newTableComponent(t_jdataview *) { return nullptr; }

} // namespace tessel::dataview
