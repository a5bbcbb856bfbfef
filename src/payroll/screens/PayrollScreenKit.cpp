/*
 * Shared widget and data helpers for the payroll screens: right-aligned amount entry boxes, grey
 * read-only figure boxes, amounts as text without a zero fraction, a framed photograph label, the
 * staff subquery, and bounds-checked access to grid cells. The photograph label and showPhotograph
 * work as a pair: the label's fixed size is the size the picture is scaled to. fillStaffGrid and
 * showPayrollReport pass their work on to the general grid and report code.
 */
#include "payroll/screens/PayrollScreenKit.h"

#include "core/InUse.h"
#include "core/Money.h"
#include "core/screens/ScreenKit.h"
#include "payroll/PayrollReports.h"
#include "reports/GridModel.h"
#include "reports/screens/ReportPreview.h"
#include "reports/screens/GridView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace school::payroll {

QLineEdit* amountBox(const char* name)
{
    // Digit filtering comes from digitsEdit; this only adds the width limit and right alignment.
    QLineEdit* e = ui::digitsEdit(name);
    e->setMaximumWidth(140);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLineEdit* shownBox(const char* name)
{
    QLineEdit* e = ui::lineEdit(name);
    e->setReadOnly(true);
    // ClickFocus leaves the box out of the Tab chain, so tabbing moves between the editable boxes
    // only.
    e->setFocusPolicy(Qt::ClickFocus);
    e->setMaximumWidth(140);
    e->setAlignment(Qt::AlignRight);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
    return e;
}

qint64 boxNumber(const QLineEdit* box)
{
    // Blank or unparseable text counts as 0.
    return parseWholeNumber(box->text()).value_or(0);
}

QString amountText(qint64 units)
{
    QString t = Money::units(units).text();
    // Only a zero fraction is dropped: "12,500.00" becomes "12,500", while a text ending in ".50"
    // keeps its decimals.
    if (t.endsWith(QLatin1String(".00")))
        t.chop(3);
    return t;
}

QLabel* photographLabel(const char* name)
{
    auto* l = new QLabel(QStringLiteral("No Picture"));
    l->setObjectName(QString::fromLatin1(name));
    // Fixed at 120 by 140, which is also the size showPhotograph scales the picture to.
    l->setFixedSize(120, 140);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    return l;
}

void showPhotograph(QLabel* label, const QByteArray& bytes)
{
    QPixmap p;
    // Empty bytes skip decoding; bytes that fail to decode also fall back to the text, and setText
    // replaces any picture shown before.
    if (!bytes.isEmpty() && p.loadFromData(bytes))
        label->setPixmap(p.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        label->setText(QStringLiteral("No Picture"));
}

// Inner joins: an employee whose designation or category row is missing does not appear in this
// table.
QString staffTable()
{
    return QStringLiteral("(select Emp.EID, Emp.Name, Emp.FName, Emp.BPS, Emp.ACT, Designations.Designation, "
                          "StaffCateg.CategName from Emp inner join Designations on Designations.DgID = Emp.Dgid "
                          "inner join StaffCateg on StaffCateg.CID = Emp.CID) Staff");
}

void fillStaffGrid(QWidget* screen, Db& db, const Query& q, GridModel& model, QTableView* view)
{
    fillGrid(screen, db, q, model, view);
}

void showPayrollReport(QWidget* screen, Db& db, const PayrollReport& r)
{
    report::ReportFlags flags;
    flags.landscape = r.landscape;
    report::ShowReport(screen, db, r.layout, r.query.sql, r.query.binds, flags);
}

QVariant gridValue(const GridModel& model, int row, int column)
{
    // Out-of-range rows or columns, including any row of an empty model, give an invalid QVariant
    // instead of reaching the model.
    if (row < 0 || row >= model.rowCount() || column < 0 || column >= model.columnCount())
        return {};
    return model.value(row, column);
}

} // namespace school::payroll
