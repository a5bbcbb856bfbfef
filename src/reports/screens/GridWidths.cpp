/*
 * Sets the widths of columns 1, 2, ... from a list, stopping at the model's last column and
 * leaving column 0 as it is, then shows the model through applyGridModel.
 */
#include "reports/screens/GridWidths.h"

#include "reports/GridModel.h"
#include "reports/screens/GridView.h"

namespace school {

void setGridWidths(QTableView* view, GridModel& model, std::initializer_list<int> twips)
{
    int c = 1;
    for (int w : twips) {
        if (c >= model.columnCount())
            break;
        model.setColumnWidthTwips(c++, w);
    }
    applyGridModel(view, &model);
}

} // namespace school
