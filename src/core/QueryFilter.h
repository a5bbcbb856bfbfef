// The conditions a list's filter adds to a query: each one only when the user chose something,
// as " and <column> ..." with its value bound. Columns come from code, never from input.
#pragma once

#include "core/DataHelpers.h"

#include <QDate>
#include <QString>

namespace school {

class QueryFilter {
public:
    // Adds to `q`, whose SQL already ends in a where clause.
    explicit QueryFilter(Query& q) : m_q(q) {}

    // " and column = ?" with the id, when the id is above 0 (0 or less: all).
    QueryFilter& id(const char* column, qint64 id);
    // " and column = ?" with the text trimmed, when it is not blank.
    QueryFilter& text(const char* column, const QString& value);
    // " and lower(column) like ? escape '!'" matching the trimmed text anywhere, when it is not blank.
    QueryFilter& contains(const char* column, const QString& value);
    // " and column >= ?" / " and column <= ?" with the date, when it is valid.
    QueryFilter& from(const char* column, const QDate& date);
    QueryFilter& to(const char* column, const QDate& date);
    // The dates of a calendar year, when the year is above 0.
    QueryFilter& year(const char* column, int year);
    // " and column = 1" when `on`.
    QueryFilter& flag(const char* column, bool on);

private:
    void add(const char* column, const char* condition);
    Query& m_q;
};

} // namespace school
