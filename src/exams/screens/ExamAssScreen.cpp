/*
 * Builds a form for choosing a session, two exams, a class, a section, a roll number, a heading
 * and a spacing value, and turns those choices into HTML result sheets and certificates. Choosing
 * a session refills both exam lists and sets which buttons are enabled. Each button reads the
 * current choices through selection() and passes a document-building lambda to write(). write
 * checks the View right, builds the page, saves it in the student images folder and opens it. An
 * empty saved path is raised as a Refusal inside attempt, which reports it.
 */
#include "exams/screens/ExamAssScreen.h"

#include "academics/AcademicStructure.h"
#include "academics/Sessions.h"
#include "core/Options.h"
#include "core/Refusal.h"
#include "core/screens/FormRows.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"
#include "exams/Exams.h"
#include "exams/ResultCards.h"
#include "exams/screens/ExamScreenKit.h"

#include <QComboBox>
#include <QLabel>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace school::exams {

namespace {
// One section guards every report here: its View right is tested both when sessionChosen enables
// buttons and again inside write when a button is pressed.
constexpr Section kAssSection = Section::ExamResults;
} // namespace

ExamAssScreen::ExamAssScreen(ScreenContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmExamAss"));
    setWindowTitle(QStringLiteral("Exam Assessment"));
    m_session = ui::pickList("cboSession");
    m_exam1 = ui::pickList("cboExam1");
    m_exam2 = ui::pickList("cboExam2");
    m_class = ui::pickList("cboClass");
    m_section = ui::pickList("cboSection");
    m_roll = ui::digitsEdit("txtRollNo");
    m_heading = ui::lineEdit("txtHeading");
    m_heading->setMaxLength(100);
    m_spacing = new QSpinBox;
    m_spacing->setObjectName(QStringLiteral("spnSpacing"));
    // QSpinBox clamps setValue to this range, so a stored option outside 0..50 shows as the
    // nearest bound.
    m_spacing->setRange(0, 50);
    m_result1 = ui::button("cmdResult1", QStringLiteral("Result (Exam 1)"));
    m_result2 = ui::button("cmdResult2", QStringLiteral("Result (Exam 2)"));
    m_resultAgg = ui::button("cmdResultAgg", QStringLiteral("Result (Aggregate)"));
    m_dmc2 = ui::button("cmdDMC2", QStringLiteral("DMC (Exam2)"));
    m_dmcAgg = ui::button("cmdDMCAgg", QStringLiteral("DMC (Aggregate)"));
    m_close = ui::button("cmdClose", QStringLiteral("Close"));

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Session:"), m_session);
    f->addRow(QStringLiteral("Exam 1:"), m_exam1);
    f->addRow(QStringLiteral("Exam 2:"), m_exam2);
    f->addRow(QStringLiteral("Class:"), m_class);
    f->addRow(QStringLiteral("Section:"), m_section);
    f->addRow(QStringLiteral("Roll #"), m_roll);
    f->addRow(QStringLiteral("Report Heading:"), m_heading);
    f->addRow(QStringLiteral("Adjustment Height for DMCs:"), m_spacing);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::heading(QStringLiteral("Exam Assessment")));
    outer->addLayout(f);
    outer->addStretch(1);
    outer->addLayout(ui::buttonRow({m_result1, m_result2, m_resultAgg}));
    outer->addLayout(ui::buttonRow({m_dmc2, m_dmcAgg, m_close}));
    resize(620, 460);

    // The section list, the heading (option 20, falling back to "Final Term Exam") and the spacing
    // (option 19) are loaded only when the session list was filled.
    if (fillSessionList(*this, m_session, SessionOrder::NewestFirst, m_class))
        attempt([&] {
            ui::fillPickList(m_section, academics::sectionItems(db(), ui::chosenId(m_class)));
            m_heading->setText(Options::text(db(), 20, Options::Column::Valu2, QStringLiteral("Final Term Exam")).trimmed());
            m_spacing->setValue(int(Options::text(db(), 19, Options::Column::Valu2).toInt()));
        });
    connect(m_session, &QComboBox::currentIndexChanged, this, &ExamAssScreen::sessionChosen);
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { fillSectionList(*this, m_section, m_class); });
    connect(m_result1, &QPushButton::clicked, this, &ExamAssScreen::resultExam1);
    connect(m_result2, &QPushButton::clicked, this, &ExamAssScreen::resultExam2);
    connect(m_resultAgg, &QPushButton::clicked, this, &ExamAssScreen::resultAggregate);
    connect(m_dmc2, &QPushButton::clicked, this, &ExamAssScreen::dmcExam2);
    connect(m_dmcAgg, &QPushButton::clicked, this, &ExamAssScreen::dmcAggregate);
    connect(m_close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // Called by hand because the signal was connected after the session list was filled, so the
    // exam lists and buttons would otherwise not match the first session.
    sessionChosen();
}

ExamAssScreen::~ExamAssScreen() = default;

void ExamAssScreen::sessionChosen()
{
    std::vector<ListItem> exams;
    // If the query fails, attempt reports it and exams stays empty, so every report button is
    // disabled below.
    attempt([&] { exams = examItems(db(), m_session->currentText()); });
    {
        // Blocks currentIndexChanged on both exam lists while they are refilled and their current
        // entries are set.
        const QSignalBlocker b1(m_exam1), b2(m_exam2);
        ui::fillPickList(m_exam1, exams);
        ui::fillPickList(m_exam2, exams);
        // Exam 2 the newest, Exam 1 the one before it.
        m_exam2->setCurrentIndex(exams.empty() ? -1 : 0);
        // With exams [E3, E2, E1], Exam 2 gets index 0 (E3) and Exam 1 gets index 1 (E2); with one
        // exam both get index 0; with none both get -1.
        m_exam1->setCurrentIndex(exams.size() > 1 ? 1 : (exams.empty() ? -1 : 0));
    }
    const bool may = rights().can(kAssSection, Right::View);
    m_result1->setEnabled(may && !exams.empty());
    // Only the Exam 1 result works with a single exam; the other four buttons need at least two
    // list entries.
    for (QPushButton* b : {m_result2, m_resultAgg, m_dmc2, m_dmcAgg})
        b->setEnabled(may && exams.size() > 1);
}

AssessmentSelection ExamAssScreen::selection() const
{
    // Brace initialisation, so the field order must match AssessmentSelection's members; missing
    // ids and a blank roll number all become 0 through toLongLong.
    return {m_session->currentText(),
            ui::chosenId(m_exam1).toLongLong(),
            ui::chosenId(m_exam2).toLongLong(),
            ui::chosenId(m_class).toLongLong(),
            ui::chosenId(m_section).toLongLong(),
            m_roll->text().trimmed().toLongLong(),
            m_heading->text().trimmed()};
}

// Returns false without building anything when the View right is missing; otherwise returns what
// attempt returns.
bool ExamAssScreen::write(const std::function<HtmlDocument()>& make, const QString& fileName)
{
    if (!allowed(kAssSection, Right::View))
        return false;
    return attempt([&] {
        HtmlDocument doc = make();
        if (doc.saveInAndOpen(DocumentFolder::StudentImages, fileName).isEmpty())
            throw Refusal(QStringLiteral("Exam Assessment"), doc.errorString());
    });
}

void ExamAssScreen::resultExam1()
{
    const AssessmentSelection s = selection();
    // The lambda captures s by reference, which is sound because write calls it before returning.
    write([&] { return resultSheetHtml(db(), s, s.exam1); }, QStringLiteral("Result1.htm"));
}

void ExamAssScreen::resultExam2()
{
    const AssessmentSelection s = selection();
    write([&] { return resultSheetHtml(db(), s, s.exam2); }, QStringLiteral("Result2.htm"));
}

void ExamAssScreen::resultAggregate()
{
    const AssessmentSelection s = selection();
    write([&] { return aggregateSheetHtml(db(), s); }, QStringLiteral("ResultAgg.htm"));
}

void ExamAssScreen::dmcExam2()
{
    const AssessmentSelection s = selection();
    write(
        [&] {
            qint64 stid = 0;
            // stid stays 0 unless a roll number above 0 is given; then it is looked up for that
            // session, exam 2 and roll number.
            if (s.rollNo > 0)
                stid = db().lookup(QStringLiteral("select STID from StdExamSummary where SchSession = ? and EXID = ? and RollNo = ?"),
                                   {s.session, s.exam2, s.rollNo})
                           .toInt(-1);
            // These certificates use exam 2 only; exam 1 is not passed.
            return dmcHtml(db(), {s.session, s.exam2, s.classId, s.secId, stid}, m_spacing->value());
        },
        QStringLiteral("DMC1.htm"));
}

void ExamAssScreen::dmcAggregate()
{
    const AssessmentSelection s = selection();
    // Unlike the other builders, the aggregate certificates also receive the user's rights.
    write([&] { return aggregateDmcHtml(db(), rights(), s, m_spacing->value()); }, QStringLiteral("DMCAgg.htm"));
}

} // namespace school::exams
