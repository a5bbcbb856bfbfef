// The long runs' own paths to the database (rows written through a compiled statement or in
// column arrays, reads with bound values straight from SQLite) store and return exactly what
// Db::exec and Qt's reading do, fail the same way, and keep nothing stale.
#include "common/DbFixture.h"
#include "core/RowWriter.h"

#include <QDate>

namespace school::test {
namespace {

// Each test starts with a Bulk table holding integer, numeric, double, text and date columns.
class BulkWritesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!m_db)
            return;
        db().exec(QStringLiteral("create table Bulk (ID integer not null primary key, Whole bigint, Amount numeric(12,0), "
                                 "Ratio double precision, Name varchar(60), Dat date)"));
    }

    // In the order of the insert statements and of each row from sampleRows.
    static QStringList columns()
    {
        return {QStringLiteral("ID"), QStringLiteral("Whole"), QStringLiteral("Amount"), QStringLiteral("Ratio"),
                QStringLiteral("Name"), QStringLiteral("Dat")};
    }

    // The awkward values: quotes, backslashes, array punctuation, the word NULL, blanks, nulls of
    // every kind, large and negative numbers.
    static std::vector<QVariantList> sampleRows(int firstId)
    {
        // Nine names; row i gets id firstId + i.
        const QStringList names{QStringLiteral("O'Brien"), QStringLiteral("say \"hi\""), QStringLiteral("back\\slash"),
                                QStringLiteral("{a,b}"), QStringLiteral("NULL"), QString(QLatin1String("")),
                                QString(), QStringLiteral("Zoë, Ahmad & Ñoño"), QStringLiteral("  padded  ")};
        std::vector<QVariantList> rows;
        for (int i = 0; i < names.size(); ++i) {
            const int id = firstId + i;
            // Whole is null for i = 0, 3, 6, else -1 shifted left by 8+4i (i=1 gives -4096).
            // Amount is a typed null qint64 at i=4, else 1500i-4000 (i=0 gives -4000, i=8 gives
            // 8000). Ratio is set only for odd i, as 2.5i. Dat is an invalid date at i=2, else
            // 2016-(1+i)-(1+3i), so i=8 gives 25 September.
            rows.push_back({id, i % 3 == 0 ? QVariant() : QVariant(qint64(-1) << (8 + i * 4)),
                            i == 4 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(qint64(1500 * i - 4000)),
                            i % 2 ? QVariant(2.5 * i) : QVariant(), names.at(i),
                            i == 2 ? QVariant(QDate()) : QVariant(QDate(2016, 1 + i, 1 + i * 3))});
        }
        return rows;
    }

    // bound picks ? parameters or values formatted into the SQL text, so both read paths can be
    // compared.
    std::vector<Row> readBack(int from, int to, bool bound)
    {
        if (bound)
            return db().rows(QStringLiteral("select ID, Whole, Amount, Ratio, Name, Dat from Bulk where ID >= ? and ID < ? order by ID"),
                             {from, to});
        return db().rows(QStringLiteral("select ID, Whole, Amount, Ratio, Name, Dat from Bulk where ID >= %1 and ID < %2 order by ID")
                             .arg(from)
                             .arg(to));
    }

    qint64 count() { return db().scalar(QStringLiteral("select count(*) from Bulk")).toLongLong(); }
};

// Two rows hold the same thing when every value reads the same: same nullness, same text.
void expectSameRows(const std::vector<Row>& a, const std::vector<Row>& b, int idShift, const char* what)
{
    // Ids must differ by idShift; every other column must match in nullness and in text, which
    // avoids differences in value types between paths.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t r = 0; r < a.size(); ++r) {
        ASSERT_EQ(a[r].size(), b[r].size());
        EXPECT_EQ(a[r][0].toLongLong() + idShift, b[r][0].toLongLong()) << what;
        for (int c = 1; c < a[r].size(); ++c) {
            EXPECT_EQ(a[r][c].isNull(), b[r][c].isNull()) << what << " row " << r << " column " << c;
            EXPECT_EQ(a[r][c].toString(), b[r][c].toString()) << what << " row " << r << " column " << c;
        }
    }
}

TEST_P(BulkWritesTest, EveryPathStoresWhatExecStores)
{
    // The same nine rows are written four times: by exec at ids 0–8 (the reference), by RowWriter
    // at 100, by BulkInsert at 200 and by writeRows at 300.
    const auto rows = sampleRows(0);
    const int n = int(rows.size());
    Transaction tx(db());
    for (const QVariantList& r : rows)
        db().exec(QStringLiteral("insert into Bulk (ID, Whole, Amount, Ratio, Name, Dat) values (?, ?, ?, ?, ?, ?)"), r);
    {
        RowWriter w(db(), QStringLiteral("insert into Bulk (ID, Whole, Amount, Ratio, Name, Dat) values (?, ?, ?, ?, ?, ?)"));
        for (QVariantList r : sampleRows(100))
            w.write(r);
        // After the last write, one row was changed.
        EXPECT_EQ(w.changes(), 1);
    }
    {
        BulkInsert bulk(db(), QStringLiteral("Bulk"), columns());
        for (const QVariantList& r : sampleRows(200))
            bulk.add(r);
        bulk.flush();
    }
    {
        // A slice of a longer list, as a run passes its gathered values.
        QVariantList flat;
        for (const QVariantList& r : sampleRows(300))
            flat += r;
        RowWriter w(db(), QStringLiteral("insert into Bulk (ID, Whole, Amount, Ratio, Name, Dat) values (?, ?, ?, ?, ?, ?)"));
        // 54 flat values, split into 9 rows of 6.
        w.writeRows(flat, 6);
    }
    tx.commit();

    const std::vector<Row> reference = readBack(0, n, false);
    ASSERT_EQ(int(reference.size()), n);
    // Row 6 holds QString() and row 5 an empty string; row 2 holds an invalid date.
    EXPECT_TRUE(reference[6][4].isNull()) << "a null string is stored as NULL";
    EXPECT_FALSE(reference[5][4].isNull()) << "an empty string is not NULL";
    EXPECT_TRUE(reference[2][5].isNull()) << "a null date is stored as NULL";
    EXPECT_EQ(reference[0][4].toString(), QStringLiteral("O'Brien"));
    // Each copy, shifted by its first id, is checked through both unbound and bound reads.
    for (int first : {100, 200, 300}) {
        expectSameRows(reference, readBack(first, first + n, false), first, "written");
        expectSameRows(reference, readBack(first, first + n, true), first, "written, read with bound values");
    }
}

TEST_P(BulkWritesTest, BoundReadsReturnTheSameTypesAsUnboundOnes)
{
    Transaction tx(db());
    for (const QVariantList& r : sampleRows(0))
        db().exec(QStringLiteral("insert into Bulk (ID, Whole, Amount, Ratio, Name, Dat) values (?, ?, ?, ?, ?, ?)"), r);
    tx.commit();
    const auto unbound = readBack(0, 100, false);
    const auto bound = readBack(0, 100, true);
    ASSERT_EQ(unbound.size(), bound.size());
    for (size_t r = 0; r < bound.size(); ++r)
        for (int c = 0; c < bound[r].size(); ++c) {
            // Bound reads must also keep each value's type, not just its text.
            EXPECT_EQ(unbound[r][c].metaType(), bound[r][c].metaType()) << "row " << r << " column " << c;
            EXPECT_EQ(unbound[r][c], bound[r][c]) << "row " << r << " column " << c;
        }

    // The one-value readers agree too.
    const QString one = QStringLiteral("select Name from Bulk where ID = ?");
    // lookup tells apart a null value (row 6), a value (row 0) and no row at all; scalar returns
    // an invalid QVariant when there is no row.
    EXPECT_EQ(db().lookup(one, {6}).state, Lookup::State::Null);
    EXPECT_EQ(db().lookup(one, {0}).state, Lookup::State::Value);
    EXPECT_EQ(db().lookup(one, {999}).state, Lookup::State::NoRow);
    EXPECT_FALSE(db().scalar(one, {999}).isValid());
    EXPECT_EQ(db().scalar(one, {1}).toString(), QStringLiteral("say \"hi\""));
    // Rows 0–2 come back as a list; the update touches ids 0–3, so 4 rows are affected.
    EXPECT_EQ(db().column(QStringLiteral("select ID from Bulk where ID < ? order by ID"), {3}), (QVariantList{0, 1, 2}));
    EXPECT_EQ(db().execAffected(QStringLiteral("update Bulk set Ratio = ? where ID < ?"), {1.5, 4}), 4);
}

TEST_P(BulkWritesTest, ManyRowsGoInWholeAcrossStatements)
{
    Transaction tx(db());
    BulkInsert bulk(db(), QStringLiteral("Bulk"), columns());
    // 2345 rows; Whole sums to 7 × 2345 × 2346 / 2 = 19,254,795.
    for (int id = 1; id <= 2345; ++id)
        bulk.add({id, id * 7, id, QVariant(), QStringLiteral("P%1").arg(id), QDate(2016, 4, 1)});
    bulk.flush();
    // The buffer is empty, so a second flush must add nothing; any extra row would change the
    // count and the sum.
    bulk.flush();   // nothing left: writes nothing twice
    tx.commit();
    EXPECT_EQ(count(), 2345);
    EXPECT_EQ(db().scalar(QStringLiteral("select sum(Whole) from Bulk")).toLongLong(), 7LL * 2345 * 2346 / 2);
}

TEST_P(BulkWritesTest, ConflictClauseUpdatesRowsThatAreThere)
{
    db().exec(QStringLiteral("insert into Bulk (ID, Whole, Name) values (1, 10, 'old')"));
    Transaction tx(db());
    // The clause goes after the insert: row 1 becomes 11/"new", and row 2 is inserted.
    BulkInsert bulk(db(), QStringLiteral("Bulk"), {QStringLiteral("ID"), QStringLiteral("Whole"), QStringLiteral("Name")},
                    QStringLiteral("on conflict (ID) do update set Whole = excluded.Whole, Name = excluded.Name"));
    bulk.add({1, 11, QStringLiteral("new")});
    bulk.add({2, 20, QStringLiteral("added")});
    bulk.flush();
    tx.commit();
    const auto rows = db().rows(QStringLiteral("select ID, Whole, Name from Bulk order by ID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toLongLong(), 11);
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("new"));
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("added"));
}

TEST_P(BulkWritesTest, FailuresAreClassifiedAndLeaveNothing)
{
    // Row 5 already exists; each path writes 4 and then a duplicate 5, the error skips commit, and
    // 4 is rolled back, so the count stays 1.
    db().exec(QStringLiteral("insert into Bulk (ID, Name) values (5, 'there')"));
    // A duplicate key from either path is a Duplicate, and the run's transaction keeps nothing.
    for (int path = 0; path < 2; ++path) {
        SCOPED_TRACE(path == 0 ? "RowWriter" : "BulkInsert");
        try {
            Transaction tx(db());
            if (path == 0) {
                RowWriter w(db(), QStringLiteral("insert into Bulk (ID, Name) values (?, ?)"));
                w.write({4, QStringLiteral("four")});
                w.write({5, QStringLiteral("again")});
            } else {
                BulkInsert bulk(db(), QStringLiteral("Bulk"), {QStringLiteral("ID"), QStringLiteral("Name")});
                bulk.add({4, QStringLiteral("four")});
                bulk.add({5, QStringLiteral("again")});
                bulk.flush();
            }
            tx.commit();
            ADD_FAILURE() << "a duplicate key was accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbErrorKind::Duplicate) << e.what();
        }
        EXPECT_EQ(count(), 1);
    }
    // Too few values, a missing column, a failing read: errors, not silence.
    EXPECT_THROW(RowWriter(db(), QStringLiteral("insert into Bulk (ID, Name) values (?, ?)")).write({9}), DbError);
    EXPECT_THROW(
        {
            BulkInsert bulk(db(), QStringLiteral("Bulk"), {QStringLiteral("ID"), QStringLiteral("NoSuchColumn")});
            bulk.add({9, 1});
            bulk.flush();
        },
        DbError);
    // A table name holding a statement separator is rejected when the BulkInsert is built.
    EXPECT_THROW(BulkInsert(db(), QStringLiteral("Bulk; drop table Bulk"), columns()), DbError);
    EXPECT_THROW(db().rows(QStringLiteral("select ID from NoSuchTable where ID = ?"), {1}), DbError);
    EXPECT_EQ(count(), 1);
    // The connection is still usable for bound reads after the failures.
    EXPECT_EQ(db().scalar(QStringLiteral("select Name from Bulk where ID = ?"), {5}).toString(), QStringLiteral("there"));
}

// The same read text, run after the table is recreated, must return the new 2-column shape, not
// the old 6 columns.
TEST_P(BulkWritesTest, KeptReadsFollowAChangedTable)
{
    db().exec(QStringLiteral("insert into Bulk (ID, Name) values (1, 'one')"));
    const QString read = QStringLiteral("select * from Bulk where ID = ?");
    ASSERT_EQ(db().rows(read, {1}).front().size(), 6);
    db().exec(QStringLiteral("drop table Bulk"));
    db().exec(QStringLiteral("create table Bulk (ID integer not null primary key, Name varchar(60))"));
    db().exec(QStringLiteral("insert into Bulk (ID, Name) values (1, 'anew')"));
    const auto rows = db().rows(read, {1});
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows.front().size(), 2);
    EXPECT_EQ(rows.front()[1].toString(), QStringLiteral("anew"));
}

INSTANTIATE_DB_TEST_SUITE_P(BulkWritesTest);

} // namespace
} // namespace school::test
