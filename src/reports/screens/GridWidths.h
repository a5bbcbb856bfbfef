// The widths of a grid's columns given as a list.
#pragma once

#include <initializer_list>

class QTableView;

namespace school {

class GridModel;

// Gives the columns from the second on (the first holds the serial number) the widths `twips`,
// as far as the model has columns, and puts the model into the view with them.
void setGridWidths(QTableView* view, GridModel& model, std::initializer_list<int> twips);

} // namespace school
