/*
 * Prints roll number slips, either for one pupil identified by STID or for a class and optional
 * section. selection turns the radio choice and the inputs into a SlipSelection that is shared by
 * the count of selected pupils, the HTML slips and the designed slip report. A name search fills a
 * grid, and clicking a row there copies the pupil's STID and switches to student mode. The number
 * of blank lines after each slip is read from storage at start and written back on every change.
 */
#include "exams/screens/RollNoSlipScreen.h"

#include "academics/AcademicStructure.h"
#include "core/Refusal.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ExamSlips.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"
#include "reports/screens/ReportPreview.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

RollNoSlipScreen::RollNoSlipScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmRollNoSlip"));
    setWindowTitle(QStringLiteral("Roll Number Slip Printing"));
    m_model = new GridModel(this);
    m_byStudent = new QRadioButton(QStringLiteral("Student ID"));
    m_byStudent->setObjectName(QStringLiteral("optStudent"));
    m_general = new QRadioButton(QStringLiteral("General"));
    m_general->setObjectName(QStringLiteral("optGeneral"));
    m_general->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(m_byStudent);
    group->addButton(m_general);
    m_stid = ui::digitsEdit("txtSTID");
    m_search = ui::lineEdit("txtSearch");
    m_grid = ui::gridView("grdSearch");
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_selected = new QLabel;
    m_selected->setObjectName(QStringLiteral("lblSelected"));
    m_lines = new QSpinBox;
    m_lines->setObjectName(QStringLiteral("txtLines"));
    // Between 0 and 50 blank lines follow each slip; 4 is the starting value when the stored count
    // cannot be read.
    m_lines->setRange(0, 50);
    m_html = ui::button("cmdHtml", QStringLiteral("Roll No. Slips (HTML)"));
    m_slips = ui::button("cmdSlips", QStringLiteral("Roll No. Slips"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* student = new QGroupBox;
    auto* sv = new QFormLayout(student);
    sv->addRow(m_byStudent, m_stid);
    sv->addRow(QStringLiteral("Search by Name:"), m_search);
    auto* general = new QGroupBox;
    auto* gv = new QFormLayout(general);
    gv->addRow(m_general);
    gv->addRow(QStringLiteral("Class:"), m_class);
    gv->addRow(QStringLiteral("Section:"), m_section);
    auto* top = new QHBoxLayout;
    top->addWidget(student, 1);
    top->addWidget(general, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_selected);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("Blank lines after each slip:")));
    bar->addWidget(m_lines);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Roll Number Slips")));
    outer->addLayout(top);
    outer->addWidget(m_grid, 1);
    outer->addLayout(bar);
    outer->addLayout(ui::buttonRow({m_html, m_slips, m_close}));
    resize(900, 560);

    int lines = 4;
    attempt([&] {
        ui::fillPickList(m_class, academics::classItems(db()), {});
        lines = slipBlankLines(db());
    });
    // The blank first entry has no id, so with it chosen selection sends classId 0.
    m_class->insertItem(0, QString());
    m_class->setCurrentIndex(0);
    {
        // Sets the stored value without emitting valueChanged, so loading it does not write the
        // same value back.
        const QSignalBlocker block(m_lines);
        m_lines->setValue(lines);
    }
    connect(m_lines, &QSpinBox::valueChanged, this, [this](int v) { attempt([&] { setSlipBlankLines(db(), rights(), v); }); });
    connect(m_search, &QLineEdit::textChanged, this, &RollNoSlipScreen::search);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // Column 1 of the search result is copied into the STID field; checking Student ID and the
        // changed text then recount the selection through their own connections.
        m_stid->setText(m_grid->model()->index(i.row(), 1).data().toString());
        m_byStudent->setChecked(true);
    });
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] {
        {
            // Blocked while the sections are refilled, so countSelected runs once below instead of
            // once for each change to the list.
            const QSignalBlocker block(m_section);
            attempt([&] {
                if (ui::chosenId(m_class).isValid())
                    ui::fillPickList(m_section, academics::sectionItems(db(), ui::chosenId(m_class)));
                else
                    m_section->clear();
            });
            // A blank first section entry is added in both cases, and with it chosen secId becomes
            // 0.
            m_section->insertItem(0, QString());
            m_section->setCurrentIndex(0);
        }
        countSelected();
    });
    connect(m_section, &QComboBox::currentIndexChanged, this, &RollNoSlipScreen::countSelected);
    connect(m_stid, &QLineEdit::textChanged, this, &RollNoSlipScreen::countSelected);
    connect(group, &QButtonGroup::buttonToggled, this, &RollNoSlipScreen::countSelected);
    connect(m_html, &QPushButton::clicked, this, &RollNoSlipScreen::htmlSlips);
    connect(m_slips, &QPushButton::clicked, this, &RollNoSlipScreen::designedSlips);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    countSelected();
}

SlipSelection RollNoSlipScreen::selection() const
{
    SlipSelection s;
    if (m_byStudent->isChecked()) {
        s.stid = m_stid->text().toLongLong();
        if (s.stid <= 0)
            s.stid = -1;   // nobody until a STID is typed
    } else {
        s.classId = ui::chosenId(m_class).toLongLong();
        s.secId = ui::chosenId(m_section).toLongLong();
    }
    return s;
}

void RollNoSlipScreen::search()
{
    if (m_search->text().trimmed().isEmpty()) {
        // An empty or blank search clears the grid instead of listing every pupil.
        m_model->clear();
        return;
    }
    fillGrid(this, db(), pupilSearch(m_search->text()), *m_model, m_grid);
}

void RollNoSlipScreen::countSelected()
{
    qint64 n = 0;
    const SlipSelection s = selection();
    // A STID of -1 skips the query and shows "Selected : 0".
    if (s.stid >= 0)
        attempt([&] { n = selectedPupils(db(), s); });
    m_selected->setText(QStringLiteral("Selected : ") + QString::number(n));
}

void RollNoSlipScreen::htmlSlips()
{
    attempt([&] {
        HtmlDocument html = rollNumberSlipsHtml(db(), selection(), app().currentSession, app().currentFeeMonth, m_lines->value());
        // An empty path from saveInAndOpen means the file was not written; the Refusal carries the
        // document's error text to attempt, which reports it.
        if (html.saveInAndOpen(DocumentFolder::StudentImages, QStringLiteral("RNSlip1.htm")).isEmpty())
            throw Refusal(QStringLiteral("Roll Number Slip"), html.errorString());
    });
}

void RollNoSlipScreen::designedSlips()
{
    ExamReportJob job;
    // The report is built from the same selection as the count, and it is shown only when building
    // it succeeded.
    if (!attempt([&] { job = rollNumberSlipReport(db(), selection(), app().currentSession, app().currentFeeMonth); }))
        return;
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

} // namespace school::exams
