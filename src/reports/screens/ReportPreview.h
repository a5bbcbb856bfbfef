// The report preview window (`frmPreview`) and the calls that run a report and show it:
// ShowReport, ShowBalanceReport, ShowLayout. From the preview the user pages through the
// report, zooms, prints (printer chosen in the print dialog, the default one preselected)
// and saves it as PDF.
#pragma once

#include "reports/ReportDocument.h"
#include "reports/ReportRun.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace school::report {

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(ReportDocument doc, QWidget* parent = nullptr);

    const ReportDocument& document() const { return m_doc; }
    int currentPage() const { return m_page; }     // from 0
    int zoomPercent() const;                       // the scale shown, 100 = life size

    // Writes the PDF; a failure shows its message and returns false.
    bool savePdf(const QString& path);
    // Prints on a printer already set up; a failure shows its message and returns false.
    bool printTo(QPrinter& printer);
    // Replaces the file dialog of "Save as PDF" (tests, and screens that name the file).
    void setFileChooser(std::function<QString(QWidget*, const QString& suggested)> chooser);

public slots:
    void showPage(int index);
    void nextPage();
    void previousPage();
    void firstPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void setZoomPercent(int percent);
    void fitWidth();
    void fitPage();
    void printWithDialog();
    void saveAsPdf();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ZoomMode { Percent, PageWidth, WholePage };
    void render();
    void updateControls();
    void syncZoomCombo();
    double effectiveDpi() const;
    void zoomStep(int direction);

    ReportDocument m_doc;
    int m_page = 0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    bool m_syncing = false;
    std::function<QString(QWidget*, const QString&)> m_chooser;

    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
    QLabel* m_pageLabel;
    QToolButton* m_zoomOut;
    QComboBox* m_zoom;
    QToolButton* m_zoomIn;
    QToolButton* m_print;
    QToolButton* m_pdf;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QWidget* m_sheet;
    QLabel* m_pageView;
    QLabel* m_status;
};

// Runs the query with its bound values, fills the school header as the flags ask, binds the
// detail fields to the columns by position and opens the preview. The orientation is this
// job's only. Errors show "Error in Printing" with their own description and return nullptr;
// a run the user cancels returns nullptr. Long runs show a progress window.
ReportPreview* ShowReport(QWidget* parent, Db& db, const ReportLayout& layout, const QString& sql,
                          const QVariantList& binds = {}, const ReportFlags& flags = {});
// The same over rows already read (or made in memory).
ReportPreview* ShowReport(QWidget* parent, Db& db, const ReportLayout& layout, const ReportTable& rows,
                          const ReportFlags& flags = {});

// ShowReport for the arrears list: only rows whose `Bal` is above 0, never landscape. It
// shows no message of its own: DbError and ReportError go to the caller, who reports them.
ReportPreview* ShowBalanceReport(QWidget* parent, Db& db, const ReportLayout& layout, const QString& sql,
                                 const QVariantList& binds = {}, bool logo = true, bool header = true);

// For layouts the caller prepared (SetReportHeader, captions, nested queries): shows it as
// it is, margins from the options. Errors as ShowReport.
ReportPreview* ShowLayout(QWidget* parent, Db& db, const ReportLayout& layout, const QString& sql,
                          const QVariantList& binds = {});
ReportPreview* ShowLayout(QWidget* parent, Db& db, const ReportLayout& layout, const ReportTable& rows);

// Prints straight on the default printer, without the preview (receipts printed at once).
// Errors show "Error in Printing"; returns whether the pages went to the printer.
bool PrintReport(QWidget* parent, Db& db, const ReportLayout& layout, const QString& sql,
                 const QVariantList& binds = {}, const ReportFlags& flags = {});

// Opens the preview of pages already made.
ReportPreview* ShowDocument(QWidget* parent, ReportDocument doc);

} // namespace school::report
