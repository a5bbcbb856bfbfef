// A small school for the backup and exchange tests: pupils with pictures, fee rows and receipts,
// staff with a picture, a long SMS; and a row-by-row picture of a table to compare.
#pragma once

#include "core/Db.h"
#include "store/Schema.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

namespace school::test {

inline QByteArray pictureBytes(int seed)
{
    QByteArray b;
    for (int i = 0; i < 3000; ++i)
        b.append(char((i * 7 + seed * 13) & 0xff));
    return b;
}

// `pupils` pupils in one class and section, each with two fee months, one receipt and a picture.
inline void makeExchangeSchool(Db& db, int pupils = 5)
{
    ensureSchema(db);
    Transaction t(db);
    db.exec(QStringLiteral("insert into Sessions (SNID, SchSession, Act) values (1, '2026-27', 1)"));
    db.exec(QStringLiteral("insert into Classes (ClassID, ELID, Name) values (1, 1, 'One')"));
    db.exec(QStringLiteral("insert into Sect (SecID, ClassID, Name) values (1, 1, 'A')"));
    for (int i = 1; i <= pupils; ++i) {
        db.exec(QStringLiteral("insert into Student (sTID, Name, FName, DoB, ClassID, SecID, SchSession, ACT, GID) "
                               "values (?, ?, ?, ?, 1, 1, '2026-27', 1, 0)"),
                {i, QStringLiteral("Pupil %1").arg(i), QStringLiteral("Father %1").arg(i), QDate(2015, 1 + i % 12, 1 + i % 28)});
        db.exec(QStringLiteral("insert into StdPic (STID, Picture, FileLength) values (?, ?, 3000)"), {i, pictureBytes(i)});
        for (int m = 1; m <= 2; ++m)
            db.exec(QStringLiteral("insert into MonthFee (STID, SNO, Mont, SchSession, TutionF) values (?, ?, ?, '2026-27', ?)"),
                    {i, m, QStringLiteral("%1-2026").arg(m == 1 ? QStringLiteral("Apr") : QStringLiteral("May")),
                     qint64(1000 + i)});
        db.exec(QStringLiteral("insert into RecDetail (SNO, STID, dat, Rec) values (?, ?, ?, ?)"),
                {i, i, QDate(2026, 4, 10), qint64(1000 + i)});
    }
    db.exec(QStringLiteral("insert into Emp (EID, Name) values (1, 'Teacher One')"));
    db.exec(QStringLiteral("insert into EmpPic (EID, Picture, FileLength) values (1, ?, 3000)"), {pictureBytes(99)});
    db.exec(QStringLiteral("insert into StdSMS (SMID, Dat, Typ, TxtMain) values (1, ?, 1, ?)"),
            {QDate(2026, 4, 1), QString(1200, QLatin1Char('x')) + QStringLiteral("end")});
    t.commit();
}

inline QString cellKey(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// Every row of `table` as text, sorted: two databases hold the same rows when these are equal.
inline QStringList tableRows(Db& db, const QString& table)
{
    QStringList out;
    for (const Row& r : db.rows(QStringLiteral("select * from %1").arg(identifier(table)))) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << cellKey(v);
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

} // namespace school::test
