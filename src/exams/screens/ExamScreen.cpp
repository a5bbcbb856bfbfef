/*
 * Manages the exams of a session on the shared structure screen, given exam wording and the
 * Examination Basics section, plus a progress bar and percent label. clear reloads the grid and
 * sets the form either to the next new exam or to the active exam of this session. rowClicked
 * loads a row and enables Save and Delete only for an active exam. save runs saveExam with a
 * progress callback, stores the new active exam id in the app state and then resets the form.
 * closeActive and remove use the base screen's confirm-then-act steps with the exam calls.
 */
#include "exams/screens/ExamScreen.h"

#include "core/screens/ScreenMessages.h"
#include "exams/Exams.h"
#include "reports/GridModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace school::exams {

namespace {
constexpr Section kExamScreenSection = Section::ExaminationBasics;

// Brace initialisation, so the entries must stay in the order of StructureScreen::Words.
StructureScreen::Words examWords()
{
    return {"grdExams", "txtEXID", "txtExam", QStringLiteral("Exam Name"), "lblActiveExam", "cmdCloseExam",
            QStringLiteral("Close this Active Examination"), QStringLiteral("Save New Exam"),
            QStringLiteral("Exam ID:"), QStringLiteral("S.No:"), QStringLiteral("Exam Name:"),
            QStringLiteral("Active Examination"), QStringLiteral("Exam:"), QStringLiteral("Exam ID:"),
            QStringLiteral("Manage Examination")};
}
} // namespace

ExamScreen::ExamScreen(ScreenContext& ctx, QWidget* parent) : StructureScreen(ctx, examWords(), kExamScreenSection, parent)
{
    setObjectName(QStringLiteral("frmExam"));
    setWindowTitle(QStringLiteral("Exam Structure"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("prgExam"));
    m_progress->setTextVisible(false);
    m_percent = new QLabel;
    m_percent->setObjectName(QStringLiteral("lblPercent"));
    m_percent->setMinimumWidth(60);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_progress, 1);
    bar->addWidget(m_percent);
    layOut({}, nullptr, bar);
    clear();
}

ExamScreen::~ExamScreen() = default;

void ExamScreen::clear()
{
    m_editing = false;
    reloadGrid(examGrid(session()), {900, 900, 4000, 700});
    std::optional<ExamRow> active;
    // These defaults stand if the lookups fail: id 1, serial 1, previous serial 0.
    qint64 nextId = 1, nextSno = 1, lastSno = 0;
    attempt([&] {
        active = activeExam(db());
        nextId = nextExamId(db(), session());
        nextSno = nextExamSerial(db());
        // lastSno is the serial before the next one, shown when the form holds the active exam.
        lastSno = nextSno - 1;
    });
    // An active exam of another session does not fill the form, which then offers a new exam; the
    // active label still shows it.
    const bool activeHere = active && active->session == session();
    if (!activeHere) {
        m_id->setText(QString::number(nextId));
        m_sno->setText(QString::number(nextSno));
        m_name->clear();
    } else {
        m_id->setText(QString::number(active->exid));
        m_sno->setText(QString::number(lastSno));
        m_name->setText(active->name);
    }
    showActive(active.has_value(), active ? active->name : QString(), active ? active->exid : 0);
    m_progress->setValue(0);
    m_percent->clear();
}

void ExamScreen::rowClicked(int row)
{
    if (!isCurrentSession() || !takeRow(row))
        return;
    // A nonzero column 4 marks the active exam; other rows leave Save and Delete disabled.
    const bool active = m_model->value(row, 4).toLongLong() != 0;
    m_save->setEnabled(active && rights().can(kExamScreenSection, Right::Save));
    m_delete->setEnabled(active && rights().can(kExamScreenSection, Right::Delete));
}

void ExamScreen::save()
{
    // The input is taken before anything changes, including m_editing, which decides between edit
    // and new.
    const ExamInput in{session(), m_id->text(), m_sno->text(), m_name->text(), m_editing};
    m_save->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_progress->setRange(0, 100);
    // failed stays true unless the lambda runs to its end, so ok and failed together cover both a
    // thrown failure and an early stop.
    bool failed = true;
    const bool ok = attempt([&] {
        const ExamSaved saved = saveExam(db(), rights(), in, app().currentSession, [this](int done, int total) {
            // max(total, 1) avoids dividing by zero; done 3 of 8 gives a bar value of 37 and the
            // text 37.5%. processEvents lets the bar repaint during the save.
            m_progress->setValue(done * 100 / std::max(total, 1));
            m_percent->setText(QString::number(done * 100.0 / std::max(total, 1), 'f', 1) + QStringLiteral("%"));
            QApplication::processEvents();
            return true;
        });
        // The saved exam becomes the application's active exam.
        app().activeExamId = int(saved.exid);
        failed = false;
    });
    QApplication::restoreOverrideCursor();
    if (!ok || failed) {
        m_save->setEnabled(true);
        m_percent->setText(QStringLiteral("Not saved"));
        return;
    }
    m_percent->setText(QStringLiteral("100%"));
    // clear empties the percent label and resets the bar, so the final text is kept and shown
    // again after it.
    const QString percent = m_percent->text();
    clear();
    m_progress->setValue(100);
    m_percent->setText(percent);
}

void ExamScreen::closeActive()
{
    closeActiveAfterAsking(QStringLiteral("Close Examination"), QStringLiteral("Are you sure to close the active examination?"),
                           ui::MessageIcon::Question, [this] { closeActiveExam(db(), rights()); }, app().activeExamId);
}

void ExamScreen::remove()
{
    removeAfterAsking(
        QStringLiteral("Are you sure to delete this Examination?"), ui::MessageIcon::Question,
        [this](qint64 sno, qint64 exid) { deleteExam(db(), rights(), session(), sno, exid); }, app().activeExamId,
        QStringLiteral("Exam Deleted"));
}

} // namespace school::exams
