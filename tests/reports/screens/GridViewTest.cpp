/*
 * Tests how a GridModel filled from a query is shown in a QTableView and how it is exported. The
 * fixture creates a Pupil table with three rows under a temporary document root. It also installs
 * a RecordingOpener through ScopedSystemOpener, so an export records the file it would open
 * instead of launching anything. The first test checks that widths given in twips are converted
 * with the view's logical DPI, that the leading column is hidden and that a width of 0 hides a
 * column. The second drives exportGridWithMessages through its modal message box and its progress
 * bar.
 */
#include "common/DbFixture.h"
#include "reports/GridModel.h"
#include "reports/HtmlDocument.h"
#include "reports/SystemOpener.h"
#include "reports/screens/GridView.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

using namespace school;
using school::test::DbTest;

namespace {

class GridViewTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        setDocumentRoot(m_dir.path());
        // While m_opening lives, files the export opens are recorded in m_opener.opened.
        m_opening = std::make_unique<ScopedSystemOpener>(m_opener);
        db().exec("create table Pupil (StID integer primary key, Name varchar(100), FName varchar(100), "
                  "CellNo varchar(20), Fee bigint)");
        db().execMany("insert into Pupil (StID, Name, FName, CellNo, Fee) values (?, ?, ?, ?, ?)",
                      {{1, "Ayesha Khan", "Imran Khan", "03001234567", 1500},
                       {2, "Bilal O'Brien", "Sean O'Brien", "03219876543", 2500},
                       {3, "Zara Ahmed", "Ahmed Raza", nullOf(QMetaType::QString), 1800}});
    }
    void TearDown() override
    {
        // Teardown runs in the reverse of SetUp's order: the opener scope is released first, then
        // the document root, then the base fixture.
        m_opening.reset();
        setDocumentRoot({});
        DbTest::TearDown();
    }

    QTemporaryDir m_dir;
    RecordingOpener m_opener;
    std::unique_ptr<ScopedSystemOpener> m_opening;
};

TEST_P(GridViewTest, WidthsInPixelsAndSerialHidden)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QTableView;
    view->setObjectName("Grid1");
    layout->addWidget(view);
    GridModel grid;
    FillGrid(db(), "select StID, Name, FName, CellNo, Fee from Pupil order by StID", {}, grid);
    // Only Name and FName get explicit widths. StID and Fee are expected at 600 and 1500 twips.
    grid.setColumnWidthTwips(2, 2500);
    grid.setColumnWidthTwips(3, 2500);
    applyGridModel(view, &grid);
    window.resize(760, 220);
    window.show();

    // Expected widths use the view's own logical DPI, so the checks hold on any screen. At 96 dpi
    // a pixel is 15 twips, so 600 gives 40 and 1500 gives 100.
    const qreal dpi = view->logicalDpiX();
    EXPECT_TRUE(view->isColumnHidden(0));
    EXPECT_EQ(view->columnWidth(1), twipsToPixels(600, dpi));
    EXPECT_EQ(view->columnWidth(2), twipsToPixels(2500, dpi));
    EXPECT_EQ(view->columnWidth(5), twipsToPixels(1500, dpi));
    if (dpi == 96) {
        EXPECT_EQ(view->columnWidth(1), 40);
        EXPECT_EQ(view->columnWidth(5), 100);
    }
    // The hidden leading column shifts each query column one place right: Name is at view column 2
    // and CellNo at 4.
    EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), "Name");
    // Row 2 is Zara, whose null CellNo is shown as "0".
    EXPECT_EQ(view->model()->data(view->model()->index(2, 4)).toString(), "0");

    // A width of 0 hides a column, a width again shows it.
    grid.setColumnWidthTwips(4, 0);
    applyGridWidths(view, grid);
    EXPECT_TRUE(view->isColumnHidden(4));
    grid.setColumnWidthTwips(4, 1500);
    applyGridWidths(view, grid);
    EXPECT_FALSE(view->isColumnHidden(4));

    // SCHOOL_SCREENSHOT_DIR=docs/screenshots keeps a picture of the grid.
    const QString shots = qEnvironmentVariable("SCHOOL_SCREENSHOT_DIR");
    // Only the SQLite run saves the picture, so one run of the suite writes it at most once.
    if (!shots.isEmpty() && db().isSqlite()) {
        EXPECT_TRUE(window.grab().save(QDir(shots).filePath("report-grid.png")));
    }
}

TEST_P(GridViewTest, ExportShowsZeroRecordsAndCountsCells)
{
    QWidget window;
    auto* progress = new QProgressBar(&window);
    progress->setObjectName("ProgressBar1");
    progress->hide();
    window.show();

    GridModel grid;
    // No pupil has StID 42, so the grid is empty.
    FillGrid(db(), "select Name, CellNo from Pupil where StID = ?", {42}, grid);
    QString message;
    // The zero-delay timer fires inside the message box's modal loop. It records the box's text
    // and accepts it, so exportGridWithMessages can return.
    QTimer::singleShot(0, [&message] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    EXPECT_FALSE(exportGridWithMessages(&window, grid, progress));
    EXPECT_EQ(message, "Zero records to export");
    EXPECT_TRUE(m_opener.opened.isEmpty());
    EXPECT_FALSE(progress->isVisible());

    FillGrid(db(), "select Name, CellNo from Pupil order by StID", {}, grid);
    EXPECT_TRUE(exportGridWithMessages(&window, grid, progress, QStringLiteral("Pupils")));
    // The maximum is rows times columns: three pupils by three columns, the two queried plus the
    // leading one. The value reaches it at the end.
    EXPECT_EQ(progress->maximum(), 3 * 3);
    EXPECT_EQ(progress->value(), 3 * 3);
    EXPECT_FALSE(progress->isVisible());
    ASSERT_EQ(m_opener.opened.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(m_opener.opened.first()));
    // The opened file's name starts with the title passed, "Pupils", followed by a space.
    EXPECT_TRUE(QFileInfo(m_opener.opened.first()).fileName().startsWith("Pupils "));
}

INSTANTIATE_DB_TEST_SUITE_P(GridViewTest);

} // namespace
