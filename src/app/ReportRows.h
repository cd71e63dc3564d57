#pragma once
// The rows a print run reports: the TEXT of every record the detail rows table currently
// shows (the current folder's rows that pass the search filter, when it is on), in the
// table's own record order rather than the grid's sorted order.

#include <QStringList>

namespace scrivello {

class TDataSet;

// Settles a pending edit of orbMemos as moving to its first row would, then reads the TEXT
// of each record it shows without moving its cursor. A null text reads as an empty one.
// REQUIRES: orbMemos is open and has a TEXT field.
QStringList ReportRows(TDataSet& orbMemos);

}  // namespace scrivello
