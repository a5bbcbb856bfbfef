// The table descriptions of each subsystem, and a small builder that keeps them short.
// Schema.cpp joins the lists in an order that satisfies the foreign keys.
#pragma once

#include "store/SchemaDef.h"

#include <initializer_list>

namespace school {

class TableBuilder {
public:
    explicit TableBuilder(const char* name) { m_t.name = QString::fromLatin1(name); }

    // Columns; each modifier below applies to the column added last.
    TableBuilder& integer(const char* name) { return add(name, ColType::Int); }
    TableBuilder& bigint(const char* name) { return add(name, ColType::BigInt); }
    TableBuilder& money(const char* name) { return add(name, ColType::BigInt); }
    TableBuilder& flag(const char* name) { return add(name, ColType::SmallInt); }
    TableBuilder& real(const char* name) { return add(name, ColType::Real); }
    TableBuilder& text(const char* name) { return add(name, ColType::Text); }
    TableBuilder& varchar(const char* name, int size) { return add(name, ColType::VarChar, size); }
    TableBuilder& date(const char* name) { return add(name, ColType::Date); }
    TableBuilder& blob(const char* name) { return add(name, ColType::Blob); }

    TableBuilder& notNull()
    {
        m_t.columns.back().notNull = true;
        return *this;
    }
    TableBuilder& def(const char* sqlLiteral)
    {
        m_t.columns.back().defaultSql = QString::fromLatin1(sqlLiteral);
        return *this;
    }

    // Keys and constraints.
    TableBuilder& primaryKey(std::initializer_list<const char*> cols)
    {
        m_t.primaryKey = list(cols);
        return *this;
    }
    TableBuilder& unique(std::initializer_list<const char*> cols)
    {
        m_t.uniqueKeys.push_back(list(cols));
        return *this;
    }
    TableBuilder& index(std::initializer_list<const char*> cols)
    {
        m_t.indexes.push_back(list(cols));
        return *this;
    }
    // Unique among the rows that match `where` only (e.g. at most one open month).
    TableBuilder& uniqueWhere(const char* name, std::initializer_list<const char*> cols, const char* where)
    {
        m_t.partialIndexes.push_back(PartialIndexDef{QString::fromLatin1(name), list(cols), QString::fromLatin1(where), true});
        return *this;
    }
    // An index of the rows that match `where` only.
    TableBuilder& indexWhere(const char* name, std::initializer_list<const char*> cols, const char* where)
    {
        m_t.partialIndexes.push_back(PartialIndexDef{QString::fromLatin1(name), list(cols), QString::fromLatin1(where), false});
        return *this;
    }
    TableBuilder& check(const char* expr)
    {
        m_t.checks << QString::fromLatin1(expr);
        return *this;
    }
    TableBuilder& foreignKey(std::initializer_list<const char*> cols, const char* refTable,
                             std::initializer_list<const char*> refCols, const char* onDelete,
                             const char* onUpdate = "CASCADE")
    {
        m_t.foreignKeys.push_back(ForeignKeyDef{list(cols), QString::fromLatin1(refTable), list(refCols),
                                                QString::fromLatin1(onDelete), QString::fromLatin1(onUpdate)});
        return *this;
    }

    TableDef build() const { return m_t; }

private:
    TableBuilder& add(const char* name, ColType type, int size = 0)
    {
        m_t.columns.push_back(ColumnDef{QString::fromLatin1(name), type, size, false, QString()});
        return *this;
    }
    static QStringList list(std::initializer_list<const char*> cols)
    {
        QStringList out;
        for (const char* c : cols)
            out << QString::fromLatin1(c);
        return out;
    }
    TableDef m_t;
};

// Each appends its subsystem's tables, parents before children.
void addAcademicsTables(std::vector<TableDef>& out);   // sessions, classes, transport, holidays, groups
void addStudentTables(std::vector<TableDef>& out);     // register, pictures, siblings, withdrawals, contacts
void addFeeTables(std::vector<TableDef>& out);         // structure, concessions, month rows, receipts
void addPayrollTables(std::vector<TableDef>& out);     // staff register and salaries
void addAttendanceTables(std::vector<TableDef>& out);  // pupils' and staff attendance
void addAccountsTables(std::vector<TableDef>& out);    // cash book, bank, expenses, store
void addExamTables(std::vector<TableDef>& out);        // subjects, exams, marks, results, tests
void addMessagingTables(std::vector<TableDef>& out);   // SMS queues, card pick lists, scratch
void addAuditTables(std::vector<TableDef>& out);       // the audit trail
// The audit trail's number sequence (PostgreSQL) and the triggers that refuse changing or
// removing a line (SQLite); adds only what is missing.
void ensureAuditGuards(Db& db);

} // namespace school
