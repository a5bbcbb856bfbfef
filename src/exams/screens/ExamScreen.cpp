#include "exams/screens/ExamScreen.h"

#include "academics/Sessions.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/Exams.h"
#include "exams/screens/ExamScreenKit.h"
#include "reports/GridModel.h"
#include "reports/screens/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace school::exams {

namespace {
constexpr Section kExamScreenSection = Section::ExaminationBasics;
} // namespace

ExamScreen::ExamScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmExam"));
    setWindowTitle(QStringLiteral("Exam Structure"));
    m_model = new GridModel(this);

    m_session = ui::pickList("cboSession");
    m_grid = ui::gridView("grdExams");
    m_exid = ui::digitsEdit("txtEXID");
    m_exid->setReadOnly(true);
    m_sno = ui::digitsEdit("txtSNO");
    m_sno->setReadOnly(true);
    m_name = ui::lineEdit("txtExam");
    m_name->setMaxLength(100);
    m_name->setPlaceholderText(QStringLiteral("Exam Name"));
    m_activeName = new QLabel;
    m_activeName->setObjectName(QStringLiteral("lblActiveExam"));
    m_activeId = new QLabel;
    m_activeId->setObjectName(QStringLiteral("lblActiveID"));
    m_closeExam = ui::button("cmdCloseExam", QStringLiteral("Close this Active Examination"));
    m_save = ui::button("cmdSave", QStringLiteral("Save New Exam"));
    m_clear = ui::button("cmdClear", QStringLiteral("Clear"));
    m_delete = ui::button("cmdDelete", QStringLiteral("Delete"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("prgExam"));
    m_progress->setTextVisible(false);
    m_percent = new QLabel;
    m_percent->setObjectName(QStringLiteral("lblPercent"));
    m_percent->setMinimumWidth(60);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Session:"), m_session);
    form->addRow(QStringLiteral("Exam ID:"), m_exid);
    form->addRow(QStringLiteral("S.No:"), m_sno);
    form->addRow(QStringLiteral("Exam Name:"), m_name);

    auto* active = new QGroupBox(QStringLiteral("Active Examination"));
    active->setObjectName(QStringLiteral("fraActive"));
    auto* af = new QFormLayout(active);
    af->addRow(QStringLiteral("Exam:"), m_activeName);
    af->addRow(QStringLiteral("Exam ID:"), m_activeId);
    af->addRow(m_closeExam);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addWidget(active, 2);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_progress, 1);
    bar->addWidget(m_percent);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(examHeading(QStringLiteral("Manage Examination")));
    outer->addLayout(top);
    outer->addWidget(m_grid, 1);
    outer->addLayout(bar);
    outer->addLayout(ui::buttonRow({m_save, m_clear, m_delete, m_close}));
    resize(760, 520);

    QStringList sessions;
    attempt([&] { sessions = academics::sessionTexts(db(), true); });
    m_session->addItems(sessions);
    m_session->setCurrentIndex(sessions.isEmpty() ? -1 : 0);

    connect(m_session, &QComboBox::currentIndexChanged, this, &ExamScreen::clear);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { rowClicked(i.row()); });
    connect(m_save, &QPushButton::clicked, this, &ExamScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &ExamScreen::clear);
    connect(m_delete, &QPushButton::clicked, this, &ExamScreen::remove);
    connect(m_closeExam, &QPushButton::clicked, this, &ExamScreen::closeExam);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    clear();
}

ExamScreen::~ExamScreen() = default;

QString ExamScreen::session() const
{
    return m_session->currentText();
}

bool ExamScreen::isCurrentSession() const
{
    return !session().isEmpty() && session() == app().currentSession;
}

void ExamScreen::reloadGrid()
{
    fillGrid(this, db(), examGrid(session()), *m_model, m_grid);
    const int widths[] = {900, 900, 4000, 700};
    for (int c = 0; c < 4 && c + 1 < m_model->columnCount(); ++c)
        m_model->setColumnWidthTwips(c + 1, widths[c]);
    applyGridModel(m_grid, m_model);
}

void ExamScreen::clear()
{
    m_editing = false;
    reloadGrid();
    std::optional<ExamRow> active;
    qint64 nextId = 1, nextSno = 1, lastSno = 0;
    attempt([&] {
        active = activeExam(db());
        nextId = nextExamId(db(), session());
        nextSno = nextExamSerial(db());
        lastSno = nextSno - 1;
    });
    const bool activeHere = active && active->session == session();
    if (!activeHere) {
        m_exid->setText(QString::number(nextId));
        m_sno->setText(QString::number(nextSno));
        m_name->clear();
    } else {
        m_exid->setText(QString::number(active->exid));
        m_sno->setText(QString::number(lastSno));
        m_name->setText(active->name);
    }
    m_activeName->setText(active ? active->name : QString());
    m_activeId->setText(active ? QString::number(active->exid) : QString());
    const bool current = isCurrentSession();
    m_closeExam->setEnabled(current && active.has_value() && rights().can(kExamScreenSection, Right::Save));
    m_save->setEnabled(current && !active && rights().can(kExamScreenSection, Right::Save));
    m_delete->setEnabled(current && !active && rights().can(kExamScreenSection, Right::Delete));
    m_progress->setValue(0);
    m_percent->clear();
}

void ExamScreen::rowClicked(int row)
{
    if (!isCurrentSession() || row < 0 || row >= m_model->rowCount())
        return;
    bool ok = false;
    m_model->value(row, 1).toString().toLongLong(&ok);
    if (!ok)
        return;
    if (!allowed(kExamScreenSection, Right::Edit))
        return;
    m_exid->setText(m_model->value(row, 1).toString());
    m_sno->setText(m_model->value(row, 2).toString());
    m_name->setText(m_model->value(row, 3).toString());
    const bool active = m_model->value(row, 4).toLongLong() != 0;
    m_save->setEnabled(active && rights().can(kExamScreenSection, Right::Save));
    m_delete->setEnabled(active && rights().can(kExamScreenSection, Right::Delete));
    m_editing = true;
}

void ExamScreen::save()
{
    const ExamInput in{session(), m_exid->text(), m_sno->text(), m_name->text(), m_editing};
    m_save->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_progress->setRange(0, 100);
    bool failed = true;
    const bool ok = attempt([&] {
        const ExamSaved saved = saveExam(db(), rights(), in, app().currentSession, [this](int done, int total) {
            m_progress->setValue(done * 100 / std::max(total, 1));
            m_percent->setText(QString::number(done * 100.0 / std::max(total, 1), 'f', 1) + QStringLiteral("%"));
            QApplication::processEvents();
            return true;
        });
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
    const QString percent = m_percent->text();
    clear();
    m_progress->setValue(100);
    m_percent->setText(percent);
}

void ExamScreen::closeExam()
{
    if (!ui::askYesNo(this, QStringLiteral("Close Examination"), QStringLiteral("Are you sure to close the active examination?")))
        return;
    if (attempt([&] { closeActiveExam(db(), rights()); }))
        app().activeExamId = 0;
    clear();
}

void ExamScreen::remove()
{
    const qint64 sno = m_sno->text().toLongLong();
    const qint64 exid = m_exid->text().toLongLong();
    if (!ui::askYesNo(this, QStringLiteral("Delete"), QStringLiteral("Are you sure to delete this Examination?")))
        return;
    if (!attempt([&] { deleteExam(db(), rights(), session(), sno, exid); }))
        return;
    if (app().activeExamId == exid)
        app().activeExamId = 0;
    clear();
    ui::showMessage(this, ui::MessageIcon::Information, QStringLiteral("Delete"), QStringLiteral("Exam Deleted"));
}

} // namespace school::exams
