// The preview window driven offscreen: paging, zoom, Save as PDF, errors of a report run, and
// the progress window of long runs.
#include "ReportTestSupport.h"

#include "common/DbFixture.h"
#include "common/ScreenTest.h"
#include "reports/ReportPaginator.h"
#include "reports/screens/ProgressDialog.h"
#include "reports/screens/ReportPreview.h"
#include "core/Options.h"
#include "store/Schema.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace school;
using namespace school::report;
using namespace school::report::test;
using school::test::DbTest;

namespace {

// Draws a 160-pixel round badge on a transparent background and returns it PNG-encoded. SetUp
// stores it as the picture, so the previews have a logo to draw.
QByteArray crest()
{
    QImage img(160, 160, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 90, 50));
    p.setPen(QPen(QColor(200, 160, 40), 8));
    p.drawEllipse(8, 8, 144, 144);
    p.setPen(QColor(240, 220, 120));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("GV"));
    // Ends the painter so that all drawing is finished before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Answers the next message box with OK and tells what it said.
class MessageCatcher : public QObject {
public:
    // A message box runs its own event loop, and the timer keeps firing inside it. Every 10 ms the
    // catcher checks the active modal widget. At the first message box it records title, text and
    // icon, accepts the box and stops polling. It must be created before the call that shows the
    // box, or that call would block.
    MessageCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                box->accept();
                m_timer.stop();
            }
        });
        m_timer.start(10);
    }
    QString title;
    QString text;
    // Stays NoIcon when no box appeared, so the icon checks then fail.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
private:
    // A member of the catcher, so polling ends at the latest when the catcher is destroyed.
    QTimer m_timer;
};

using school::test::child;

class ReportPreviewTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped fixture has no database to prepare.
        if (IsSkipped())
            return;
        ensureSchema(db());
        Options::write(db(), 2, Options::Column::Valu, "Green Valley Public School");
        Options::write(db(), 6, Options::Column::Valu, "12 Canal Road, Lahore");
        Options::write(db(), 4, Options::Column::Valu, "Phone: 042-1234567");
        Options::setPicture(db(), 1, crest());
    }
};

} // namespace

TEST_P(ReportPreviewTest, PagingZoomAndSaveAsPdf)
{
    ReportPreview* w = ShowReport(nullptr, db(), pupilList(), pupils(110));
    ASSERT_NE(w, nullptr);
    // The test owns the window through unique_ptr. Delete-on-close is turned off so that closing
    // cannot delete the window a second time.
    std::unique_ptr<ReportPreview> owner(w);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w->objectName(), "frmPreview");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Print Preview - Pupil List");

    auto* page = child<QLabel>(w, "lblPage");
    auto* next = child<QToolButton>(w, "cmdNext");
    auto* previous = child<QToolButton>(w, "cmdPrevious");
    auto* last = child<QToolButton>(w, "cmdLast");
    auto* first = child<QToolButton>(w, "cmdFirst");
    // The label counts pages from 1, while currentPage() counts from 0.
    EXPECT_EQ(page->text(), "Page 1 of 3");
    EXPECT_FALSE(previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_EQ(page->text(), "Page 2 of 3");
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(page->text(), "Page 3 of 3");
    EXPECT_FALSE(next->isEnabled());
    // A disabled button ignores the click, so the window stays on the last page (index 2).
    QTest::mouseClick(next, Qt::LeftButton);   // disabled: stays
    EXPECT_EQ(w->currentPage(), 2);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 0);
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, Qt::Key_PageDown);
    EXPECT_EQ(w->currentPage(), 1);

    // Zoom: a fixed percentage, one step in and out, the whole page in the window.
    auto* zoom = child<QComboBox>(w, "cboZoom");
    auto* image = child<QLabel>(w, "lblPageImage");
    // Starting from 100%, one zoom-in step gives 125%, and two zoom-out steps give 100% and then
    // 75%. That is 25 points a step in this range.
    zoom->setCurrentIndex(zoom->findText("100%"));
    EXPECT_EQ(w->zoomPercent(), 100);
    const int width100 = image->width();
    QTest::mouseClick(child<QToolButton>(w, "cmdZoomIn"), Qt::LeftButton);
    EXPECT_EQ(w->zoomPercent(), 125);
    EXPECT_EQ(zoom->currentText(), "125%");
    // The tolerance of 3 pixels allows for rounding the scaled page width.
    EXPECT_NEAR(image->width(), width100 * 1.25, 3);
    QTest::mouseClick(child<QToolButton>(w, "cmdZoomOut"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(w, "cmdZoomOut"), Qt::LeftButton);
    EXPECT_EQ(w->zoomPercent(), 75);
    // Whole Page must fit the page image inside the scroll area's viewport in both directions.
    zoom->setCurrentIndex(zoom->findText("Whole Page"));
    auto* scroll = child<QScrollArea>(w, "scrPage");
    EXPECT_LE(image->height(), scroll->viewport()->height());
    EXPECT_LE(image->width(), scroll->viewport()->width());

    // Save as PDF through the button, the file name chosen by the (replaced) file dialog.
    QTemporaryDir dir;
    QString suggested;
    // Replaces the file dialog. The lambda records the suggested name and returns a path without
    // an extension. The file checked below ends in ".pdf", so saving adds it.
    w->setFileChooser([&](QWidget*, const QString& s) {
        suggested = s;
        return dir.filePath("pupils");
    });
    QTest::mouseClick(child<QToolButton>(w, "cmdSavePdf"), Qt::LeftButton);
    EXPECT_TRUE(suggested.endsWith("Pupil List.pdf")) << suggested.toStdString();
    QFile pdf(dir.filePath("pupils.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_TRUE(child<QLabel>(w, "lblStatus")->text().startsWith("Saved to"));

    // A folder that cannot be written: the message, and the preview stays.
    MessageCatcher catcher;
    EXPECT_FALSE(w->savePdf(dir.filePath("missing/folder/x.pdf")));
    EXPECT_EQ(catcher.title, "Error");
    EXPECT_EQ(catcher.icon, QMessageBox::Critical);
}

TEST_P(ReportPreviewTest, ScreenshotOfTheFirstPage)
{
    ReportLayout r = pupilList();
    r.reportHeader.textRow("Label10", "Class : All   Gender : Both");
    // 110 pupils, 40 to a class, give classes 1 to 3 for the picture.
    ReportPreview* w = ShowReport(nullptr, db(), r, pupils(110, 40));
    ASSERT_NE(w, nullptr);
    std::unique_ptr<ReportPreview> owner(w);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(900, 860);
    // Handles the resize and layout events, so that the grab shows the window at 900 by 860.
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(900, 860));
    // Pictures go to the folder named by the environment variable. Without it they go to a
    // temporary folder that is removed at the end of the test.
    QString folder = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
    QTemporaryDir tmp;
    if (folder.isEmpty())
        folder = tmp.path();
    QDir().mkpath(folder);
    // The suffix keeps the pictures from the SQLite and PostgreSQL runs apart.
    const QString suffix = GetParam() == Dialect::SQLite ? "" : "-pg";
    EXPECT_TRUE(shot.save(QDir(folder).filePath("report-preview" + suffix + ".png")));
    // The last page whole: rows, the total and the page footer.
    child<QComboBox>(w, "cboZoom")->setCurrentIndex(child<QComboBox>(w, "cboZoom")->findText("Whole Page"));
    w->lastPage();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(folder).filePath("report-preview-last" + suffix + ".png")));
}

TEST_P(ReportPreviewTest, AFailingRunSaysErrorInPrintingAndOpensNothing)
{
    const int before = int(QApplication::topLevelWidgets().size());
    MessageCatcher catcher;
    // A query that cannot run must show the "Error in Printing" box and return no window.
    ReportPreview* w = ShowReport(nullptr, db(), pupilList(), "select NoSuchColumn from NoSuchTable");
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(catcher.title, "Error in Printing");
    EXPECT_FALSE(catcher.text.isEmpty());
    EXPECT_EQ(catcher.icon, QMessageBox::Critical);
    // Lets pending events run before the visible preview windows are counted.
    QApplication::processEvents();
    int previews = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        previews += t->objectName() == "frmPreview" && t->isVisible();
    EXPECT_EQ(previews, 0);
    (void)before;
}

TEST_P(ReportPreviewTest, BalanceReportLeavesItsErrorsToTheCaller)
{
    db().exec("create table RptBal (StID integer, Name varchar(40), Bal numeric(12,2))");
    db().execMany("insert into RptBal (StID, Name, Bal) values (?, ?, ?)", {{1, "Ali", 5.0}, {2, "Sara", 0.0}});
    ReportLayout r("rptArrears", "Arrears");
    r.columns({{"ID", 700}, {"Name", 2000}, {"Balance", 1200, FieldFormat::money()}});
    // Sara's balance is 0.0, so only Ali's row reaches the Name column (Text2).
    ReportPreview* w = ShowBalanceReport(nullptr, db(), r, "select StID, Name, Bal from RptBal order by StID");
    ASSERT_NE(w, nullptr);
    std::unique_ptr<ReportPreview> owner(w);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w->document().textsNamed(0, "Text2"), QStringList{"Ali"});
    // Unlike ShowReport, a failing query here throws DbError to the caller and shows no message
    // box.
    EXPECT_THROW(ShowBalanceReport(nullptr, db(), r, "select StID from NoSuchTable"), DbError);
}

INSTANTIATE_DB_TEST_SUITE_P(ReportPreviewTest);

TEST(ProgressDialog, ShowsProgressAndCancels)
{
    ProgressDialog dlg(nullptr, "Preparing the report...");
    // A zero delay makes the first step show the dialog at once; step() returns true while the run
    // is not cancelled.
    dlg.setShowDelay(0);
    EXPECT_TRUE(dlg.step(10, 100));
    EXPECT_TRUE(dlg.isVisible());
    auto* bar = child<QProgressBar>(&dlg, "pbProgress");
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 10);
    EXPECT_EQ(child<QLabel>(&dlg, "lblStatus")->text(), "Preparing the report...");

    // A click on Cancel, delivered while the work calls step(), stops the run.
    QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(child<QPushButton>(&dlg, "cmdCancel"), Qt::LeftButton); });
    PaginateOptions o;
    o.progress = dlg.callback();
    bool cancelled = false;
    try {
        for (int i = 0; i < 200 && !cancelled; ++i) {
            QTest::qWait(5);
            paginate(pupilList(), pupils(300), o);
        }
    } catch (const ReportCancelled&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(dlg.wasCancelled());
    // Once cancelled, every later step returns false.
    EXPECT_FALSE(dlg.step(50, 100));
}

TEST(ProgressDialog, StaysHiddenForShortWork)
{
    // With the default show delay, an early step does not show the dialog.
    ProgressDialog dlg;
    EXPECT_TRUE(dlg.step(1, 2));
    EXPECT_FALSE(dlg.isVisible());
}
