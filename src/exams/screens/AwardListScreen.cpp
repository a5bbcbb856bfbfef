/*
 * Screen for printing a section's award list for one subject. Choosing a class refills the section
 * and subject lists, and subjects always come from the application's current session. Choosing a
 * section recounts the selected pupils. Print needs a class, a section and a subject, and heads
 * the report with the active exam's name.
 */
#include "exams/screens/AwardListScreen.h"

#include "academics/AcademicStructure.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/ExamSlips.h"
#include "exams/Exams.h"
#include "exams/Marks.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/screens/ReportPreview.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace school::exams {

AwardListScreen::AwardListScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmAwardList"));
    setWindowTitle(QStringLiteral("Award List Printing"));
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_subject = ui::pickList("cboSubject");
    m_selected = new QLabel;
    m_selected->setObjectName(QStringLiteral("lblSelected"));
    m_print = ui::button("cmdPrint", QStringLiteral("Print"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Class:"), m_class);
    form->addRow(QStringLiteral("Section:"), m_section);
    form->addRow(QStringLiteral("Subject:"), m_subject);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Award List")));
    outer->addLayout(form);
    outer->addWidget(m_selected);
    outer->addStretch(1);
    outer->addLayout(ui::buttonRow({m_print, m_close}));
    resize(520, 300);
    // The class list fills first. The closing classChosen call then brings the section list, the
    // subject list and the count in line with whatever class is shown.
    attempt([&] { ui::fillPickList(m_class, academics::classItems(db())); });
    connect(m_class, &QComboBox::currentIndexChanged, this, &AwardListScreen::classChosen);
    connect(m_section, &QComboBox::currentIndexChanged, this, &AwardListScreen::countSelected);
    connect(m_print, &QPushButton::clicked, this, &AwardListScreen::print);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    classChosen();
}

void AwardListScreen::classChosen()
{
    {
        // Blocking the section list stops each refill from firing countSelected on its own; the
        // count runs once, after both lists are filled.
        const QSignalBlocker b1(m_section);
        const QSignalBlocker b2(m_subject);
        attempt([&] {
            ui::fillPickList(m_section, academics::sectionItems(db(), ui::chosenId(m_class)));
            // Subjects are read for app().currentSession, since this screen has no session list.
            ui::fillPickList(m_subject, subjectItems(db(), app().currentSession, ui::chosenId(m_class).toLongLong()));
        });
    }
    countSelected();
}

void AwardListScreen::countSelected()
{
    qint64 n = 0;
    // Pupils are counted only when both class and section ids are positive; otherwise the label
    // reads "Selected : 0".
    const SlipSelection s{0, ui::chosenId(m_class).toLongLong(), ui::chosenId(m_section).toLongLong()};
    if (s.classId > 0 && s.secId > 0)
        attempt([&] { n = selectedPupils(db(), s); });
    m_selected->setText(QStringLiteral("Selected : ") + QString::number(n));
}

void AwardListScreen::print()
{
    const QVariant cls = ui::chosenId(m_class), sec = ui::chosenId(m_section);
    // A missing class, section or subject all give the same "Select a Class Please" message.
    if (!cls.isValid() || !sec.isValid() || !ui::chosenId(m_subject).isValid()) {
        ui::showMessage(this, ui::MessageIcon::Error, QStringLiteral("Class"), QStringLiteral("Select a Class Please"));
        return;
    }
    QString exam;
    // When there is no active exam, or the read fails, the exam name stays empty and printing
    // still goes ahead.
    attempt([&] {
        const std::optional<ExamRow> active = activeExam(db());
        exam = active ? active->name : QString();
    });
    const ExamReportJob job = awardListReport(cls.toLongLong(), sec.toLongLong(), ui::chosenName(m_class),
                                              ui::chosenName(m_section), ui::chosenName(m_subject), exam);
    report::ShowReport(this, db(), job.layout, job.query.sql, job.query.binds);
}

} // namespace school::exams
