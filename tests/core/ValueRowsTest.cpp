// Many rows in one statement, on both databases: a list of values updates and inserts exactly the
// rows it names, in chunks, with texts kept as texts, nulls anywhere in the list, and a text too
// long for its column refused instead of cut.
#include "common/DbFixture.h"
#include "core/DataHelpers.h"

#include <vector>

namespace school::test {
namespace {

class ValueRowsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!m_db)
            return;
        db().exec(QStringLiteral("create table ValuePupil (Sess varchar(10) not null, ID integer not null, Marks varchar(10), "
                                 "Total integer, primary key (Sess, ID))"));
        std::vector<QVariantList> rows;
        for (int id = 1; id <= 7; ++id) {
            rows.push_back({QStringLiteral("2024-25"), id, QStringLiteral("old"), 10});
            rows.push_back({QStringLiteral("2023-24"), id, QStringLiteral("old"), 10});
        }
        db().execMany(QStringLiteral("insert into ValuePupil (Sess, ID, Marks, Total) values (?, ?, ?, ?)"), rows);
    }

    qint64 update(const std::vector<QVariantList>& rows, qsizetype maxRows)
    {
        return execValueRows(db(), QStringLiteral("update ValuePupil set Marks = v.column2, Total = v.column3 from (values "),
                             QStringLiteral("(cast(? as integer), cast(? as varchar), cast(? as integer))"),
                             QStringLiteral(") as v where ValuePupil.Sess = ? and ValuePupil.ID = v.column1"), rows,
                             {QStringLiteral("2024-25")}, maxRows);
    }

    // "ID:Marks:Total" of every row of a session, NULL as "-".
    QStringList stored(const QString& session)
    {
        QStringList out;
        for (const Row& r : db().rows(QStringLiteral("select ID, Marks, Total from ValuePupil where Sess = ? order by ID"),
                                      {session}))
            out << QStringLiteral("%1:%2:%3")
                       .arg(r[0].toLongLong())
                       .arg(r[1].isNull() ? QStringLiteral("-") : r[1].toString(),
                            r[2].isNull() ? QStringLiteral("-") : QString::number(r[2].toLongLong()));
        return out;
    }
};

const QVariant kNoText = QVariant(QMetaType(QMetaType::QString));
const QVariant kNoNumber = QVariant(QMetaType(QMetaType::LongLong));

// Chunk sizes around the number of rows: one chunk, an exact fill, a remainder, one row a chunk.
TEST_P(ValueRowsTest, UpdatesExactlyTheNamedRowsInEveryChunkSize)
{
    for (const qsizetype maxRows : {1000, 5, 3, 2, 1}) {
        SCOPED_TRACE(maxRows);
        Transaction t(db());
        const std::vector<QVariantList> rows = {
            {1, QStringLiteral("007"), 20},          // a text of digits stays as typed
            {2, QStringLiteral("A"), kNoNumber},     // a null after the first row
            {3, kNoText, 25},
            {5, QStringLiteral("O'Brien 5%"), 0},
            {6, QStringLiteral(""), 30},
        };
        EXPECT_EQ(update(rows, maxRows), 5);
        EXPECT_EQ(stored(QStringLiteral("2024-25")),
                  QStringList({"1:007:20", "2:A:-", "3:-:25", "4:old:10", "5:O'Brien 5%:0", "6::30", "7:old:10"}));
        EXPECT_EQ(stored(QStringLiteral("2023-24")).join(','),
                  QStringLiteral("1:old:10,2:old:10,3:old:10,4:old:10,5:old:10,6:old:10,7:old:10"));
        // Nulls in the first row, which carries the types.
        EXPECT_EQ(update({{4, kNoText, kNoNumber}, {7, QStringLiteral("9"), 9}}, maxRows), 2);
        EXPECT_EQ(stored(QStringLiteral("2024-25")).at(3), QStringLiteral("4:-:-"));
        EXPECT_EQ(stored(QStringLiteral("2024-25")).at(6), QStringLiteral("7:9:9"));
        // A key with no row changes nothing, and no rows run nothing.
        EXPECT_EQ(update({{99, QStringLiteral("x"), 1}}, maxRows), 0);
        EXPECT_EQ(update({}, maxRows), 0);
        t.rollback();
    }
}

TEST_P(ValueRowsTest, InsertsInChunksAndRefusesWhatTheColumnCannotHold)
{
    std::vector<QVariantList> rows;
    for (int id = 100; id < 111; ++id)
        rows.push_back({QStringLiteral("2025-26"), id, id % 2 ? kNoText : QVariant(QString::number(id)), id});
    EXPECT_EQ(execValueRows(db(), QStringLiteral("insert into ValuePupil (Sess, ID, Marks, Total) values "),
                            QStringLiteral("(?, ?, ?, ?)"), QString(), rows, {}, 4),
              11);
    EXPECT_EQ(stored(QStringLiteral("2025-26")).size(), 11);
    EXPECT_EQ(stored(QStringLiteral("2025-26")).first(), QStringLiteral("100:100:100"));
    EXPECT_EQ(stored(QStringLiteral("2025-26")).at(1), QStringLiteral("101:-:101"));

    // A row of the wrong width is refused before anything runs.
    EXPECT_THROW(update({{1, QStringLiteral("x"), 1}, {2, QStringLiteral("y")}}, 10), DbError);
    EXPECT_EQ(stored(QStringLiteral("2024-25")).first(), QStringLiteral("1:old:10"));
    // PostgreSQL would cut a text cast to the column's length; the list's texts are cast to no
    // length, so the column refuses it as a single update would.
    if (db().isPostgres())
        EXPECT_THROW(update({{1, QStringLiteral("12345678901"), 1}}, 10), DbError);
}

INSTANTIATE_DB_TEST_SUITE_P(ValueRowsTest);

} // namespace
} // namespace school::test
