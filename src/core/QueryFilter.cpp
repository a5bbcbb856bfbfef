/*
 * Appends optional conditions to a Query's SQL and their values to its binds in the same order, so
 * each ? meets the value pushed with it. Every method returns the filter for chaining and adds
 * nothing for an empty choice.
 */
#include "core/QueryFilter.h"

namespace school {

void QueryFilter::add(const char* column, const char* condition)
{
    // The condition is joined directly after the column, so it must begin with a space.
    m_q.sql += QStringLiteral(" and ") + QString::fromLatin1(column) + QString::fromLatin1(condition);
}

QueryFilter& QueryFilter::id(const char* column, qint64 id)
{
    if (id > 0) {
        add(column, " = ?");
        m_q.binds << id;
    }
    return *this;
}

QueryFilter& QueryFilter::text(const char* column, const QString& value)
{
    const QString t = value.trimmed();
    if (!t.isEmpty()) {
        add(column, " = ?");
        m_q.binds << t;
    }
    return *this;
}

QueryFilter& QueryFilter::contains(const char* column, const QString& value)
{
    const QString t = value.trimmed();
    if (!t.isEmpty()) {
        // Built here rather than through add, because the column is wrapped in lower().
        m_q.sql += QStringLiteral(" and lower(") + QString::fromLatin1(column) + QStringLiteral(") like ? escape '!'");
        m_q.binds << likeContains(t);
    }
    return *this;
}

QueryFilter& QueryFilter::from(const char* column, const QDate& date)
{
    if (date.isValid()) {
        add(column, " >= ?");
        m_q.binds << date;
    }
    return *this;
}

QueryFilter& QueryFilter::to(const char* column, const QDate& date)
{
    if (date.isValid()) {
        add(column, " <= ?");
        m_q.binds << date;
    }
    return *this;
}

QueryFilter& QueryFilter::year(const char* column, int year)
{
    // Two conditions and two binds: on or after 1 January of the year and before 1 January of the
    // next, so 31 December is included.
    if (year > 0) {
        add(column, " >= ?");
        add(column, " < ?");
        m_q.binds << QDate(year, 1, 1) << QDate(year + 1, 1, 1);
    }
    return *this;
}

// Off adds nothing: it means no filter, not "= 0".
QueryFilter& QueryFilter::flag(const char* column, bool on)
{
    if (on)
        add(column, " = 1");
    return *this;
}

} // namespace school
