/*
 * Builds the print-preview window for a finished report document, plus the entry points that run a
 * report behind a progress window and then open it. The constructor lays out a toolbar, a scroll
 * area holding a grey sheet with the page image, and a status line. It then wires the buttons, the
 * zoom combo and the keyboard shortcuts to the paging and zoom slots. Each page or zoom change
 * ends in render(), which rasterises the current page at effectiveDpi(), and in updateControls(),
 * which refreshes the page label and button states. In the two fit modes, viewport resizes
 * re-render through eventFilter, and m_syncing stops syncZoomCombo from re-entering the zoom
 * slots.
 */
#include "reports/screens/ReportPreview.h"

#include "core/FileNames.h"
#include "reports/ReportPainter.h"
#include "reports/screens/ProgressDialog.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace school::report {

namespace {

// Fixed zoom levels in percent, in ascending order. zoomStep walks them, and setZoomPercent clamps
// to the first and last, so a percent zoom always lies between 25 and 400.
const int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
// Used on every side of the sheet layout, and subtracted twice from each viewport dimension in
// effectiveDpi.
constexpr int kPageMargin = 24;   // pixels of grey around the page

// Creates an auto-raised tool button with the parent's standard style icon; textBeside puts the
// text beside the icon, otherwise only the icon shows. The parent must be non-null because its
// style is read.
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& tip,
                        QStyle::StandardPixmap icon, bool textBeside)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(textBeside ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    return b;
}

// A blank or whitespace-only title falls back to "Report"; any other title goes untrimmed through
// safePathPart.
QString safeFileName(const QString& title)
{
    return title.trimmed().isEmpty() ? QStringLiteral("Report") : safePathPart(title);
}

void showError(QWidget* parent, const QString& title, const QString& message)
{
    QMessageBox::critical(parent, title, message);
}

} // namespace

// The window is a top-level Qt::Window that deletes itself on close, so no caller may use the
// pointer after the window is closed. The caption prefers the document title, then its name.
ReportPreview::ReportPreview(ReportDocument doc, QWidget* parent) : QWidget(parent, Qt::Window), m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("frmPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = m_doc.title.isEmpty() ? m_doc.name : m_doc.title;
    // When both title and name are empty, the caption is the plain "Print Preview".
    setWindowTitle(title.isEmpty() ? QStringLiteral("Print Preview") : QStringLiteral("Print Preview - ") + title);

    m_first = makeButton(this, QStringLiteral("cmdFirst"), QStringLiteral("First"), QStringLiteral("First page (Ctrl+Home)"),
                         QStyle::SP_MediaSkipBackward, false);
    m_previous = makeButton(this, QStringLiteral("cmdPrevious"), QStringLiteral("Previous"),
                            QStringLiteral("Previous page (Page Up)"), QStyle::SP_MediaSeekBackward, false);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_next = makeButton(this, QStringLiteral("cmdNext"), QStringLiteral("Next"), QStringLiteral("Next page (Page Down)"),
                        QStyle::SP_MediaSeekForward, false);
    m_last = makeButton(this, QStringLiteral("cmdLast"), QStringLiteral("Last"), QStringLiteral("Last page (Ctrl+End)"),
                        QStyle::SP_MediaSkipForward, false);
    m_zoomOut = makeButton(this, QStringLiteral("cmdZoomOut"), QStringLiteral("-"), QStringLiteral("Zoom out (Ctrl+-)"),
                           QStyle::SP_ArrowDown, false);
    // The zoom buttons show only their "-" and "+" text, which overrides the icon-only style that
    // makeButton set.
    m_zoomOut->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("cboZoom"));
    // Item data encodes the mode: -1 is page width, -2 is whole page, and a positive value is a
    // percent. The change handler and syncZoomCombo both depend on this encoding.
    m_zoom->addItem(QStringLiteral("Page Width"), -1);
    m_zoom->addItem(QStringLiteral("Whole Page"), -2);
    for (int z : kZoomSteps)
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z);
    m_zoomIn = makeButton(this, QStringLiteral("cmdZoomIn"), QStringLiteral("+"), QStringLiteral("Zoom in (Ctrl++)"),
                          QStyle::SP_ArrowUp, false);
    m_zoomIn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_print = makeButton(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print..."), QStringLiteral("Print (Ctrl+P)"),
                         QStyle::SP_FileDialogDetailedView, true);
    m_pdf = makeButton(this, QStringLiteral("cmdSavePdf"), QStringLiteral("Save as P&DF..."),
                       QStringLiteral("Save as PDF (Ctrl+S)"), QStyle::SP_DialogSaveButton, true);
    m_close = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("Cl&ose"), QStringLiteral("Close (Esc)"),
                         QStyle::SP_DialogCloseButton, true);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("fraTools"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(6, 2, 6, 2);
    tools->addWidget(m_first);
    tools->addWidget(m_previous);
    tools->addWidget(m_pageLabel);
    tools->addWidget(m_next);
    tools->addWidget(m_last);
    tools->addSpacing(16);
    tools->addWidget(m_zoomOut);
    tools->addWidget(m_zoom);
    tools->addWidget(m_zoomIn);
    tools->addSpacing(16);
    tools->addWidget(m_print);
    tools->addWidget(m_pdf);
    tools->addStretch();
    tools->addWidget(m_close);

    // Created without a parent; it is reparented when the sheet layout adds it, and the scroll
    // area then owns the sheet.
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("lblPageImage"));
    m_pageView->setFrameShape(QFrame::Box);
    m_pageView->setLineWidth(1);
    m_pageView->setAlignment(Qt::AlignCenter);
    m_pageView->setAutoFillBackground(true);
    m_pageView->setStyleSheet(QStringLiteral("QLabel#lblPageImage { background: white; border: 1px solid #303030; }"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea#scrPage { background: #808080; }"));
    // The page sits on a grey sheet with a margin all round.
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("wgtSheet"));
    auto* sheet = new QVBoxLayout(m_sheet);
    sheet->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    sheet->addWidget(m_pageView, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_sheet);
    // Not resizable, because render() sizes the sheet itself to the page plus margins; the scroll
    // area adds scroll bars when the sheet is larger than the viewport.
    m_scroll->setWidgetResizable(false);
    // Lets eventFilter re-render the fitted zoom modes whenever the viewport changes size.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->viewport()->setStyleSheet(QStringLiteral("background: #808080;"));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);

    connect(m_first, &QToolButton::clicked, this, &ReportPreview::firstPage);
    connect(m_previous, &QToolButton::clicked, this, &ReportPreview::previousPage);
    connect(m_next, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(m_last, &QToolButton::clicked, this, &ReportPreview::lastPage);
    connect(m_zoomIn, &QToolButton::clicked, this, &ReportPreview::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, this, &ReportPreview::zoomOut);
    connect(m_print, &QToolButton::clicked, this, &ReportPreview::printWithDialog);
    connect(m_pdf, &QToolButton::clicked, this, &ReportPreview::saveAsPdf);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    // Ignores changes made by syncZoomCombo (m_syncing is set) and the -1 index a cleared combo
    // reports; any other change dispatches on the selected item's data.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_syncing || i < 0)
            return;
        const int v = m_zoom->itemData(i).toInt();
        if (v == -1)
            fitWidth();
        else if (v == -2)
            fitPage();
        else
            setZoomPercent(v);
    });

    // Each shortcut is parented to the window, so it lives and dies with it; slot is a
    // member-function pointer of ReportPreview.
    auto shortcut = [this](const QKeySequence& k, auto slot) {
        connect(new QShortcut(k, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), &ReportPreview::nextPage);
    shortcut(QKeySequence(Qt::Key_PageUp), &ReportPreview::previousPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), &ReportPreview::firstPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), &ReportPreview::lastPage);
    shortcut(QKeySequence::ZoomIn, &ReportPreview::zoomIn);
    // A second zoom-in binding next to the platform's standard ZoomIn sequence.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &ReportPreview::zoomIn);
    shortcut(QKeySequence::ZoomOut, &ReportPreview::zoomOut);
    shortcut(QKeySequence::Print, &ReportPreview::printWithDialog);
    shortcut(QKeySequence::Save, &ReportPreview::saveAsPdf);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    // The first window size follows the page orientation, landscape meaning wider than tall. The
    // starting mode is page width from the member default, and showPage(0) does the first render.
    const QSize page = m_doc.pageSize;
    const bool landscape = page.width() > page.height();
    resize(landscape ? QSize(1100, 760) : QSize(900, 860));
    syncZoomCombo();
    showPage(0);
}

// The shown scale relative to the screen's logical DPI, rounded to the nearest whole percent. For
// example, an effective 144 dpi on a 96 dpi screen gives 150.
int ReportPreview::zoomPercent() const
{
    return int(std::lround(effectiveDpi() * 100.0 / logicalDpiX()));
}

// Returns the dots per inch at which to render the page. Percent mode, or a page with no size,
// scales the screen's logical DPI. The fit modes derive the DPI from the viewport, never going
// below a tenth of the screen DPI.
double ReportPreview::effectiveDpi() const
{
    const double screen = logicalDpiX();
    const QSize page = m_doc.pageSize;
    if (m_mode == ZoomMode::Percent || page.isEmpty())
        return screen * m_percent / 100.0;
    // The viewport as if it had no scroll bars: a fitted page needs none.
    QSize view = m_scroll->viewport()->size();
    // Adds back any visible scroll bar, so the fit is computed from the same space whether or not
    // bars are currently shown.
    if (m_scroll->verticalScrollBar()->isVisible())
        view.rwidth() += m_scroll->verticalScrollBar()->width();
    if (m_scroll->horizontalScrollBar()->isVisible())
        view.rheight() += m_scroll->horizontalScrollBar()->height();
    // Removes the sheet margin on both sides plus 4 pixels in each dimension.
    view -= QSize(2 * kPageMargin + 4, 2 * kPageMargin + 4);
    if (m_mode == ZoomMode::PageWidth)
        view.rwidth() -= m_scroll->verticalScrollBar()->sizeHint().width();   // a long page scrolls
    // Usable pixels times units per inch, divided by the page width in those units. For example,
    // 800 pixels across a page 10 inches wide gives 80 dpi. At least 50 pixels are assumed, so a
    // tiny viewport still gives a positive scale.
    const double byWidth = std::max(50, view.width() - 4) * double(kTwipsPerInch) / page.width();
    if (m_mode == ZoomMode::PageWidth)
        return std::max(byWidth, screen * 0.1);
    // Whole page takes the smaller of the width and height fits, so the entire page is visible.
    const double byHeight = std::max(50, view.height() - 4) * double(kTwipsPerInch) / page.height();
    return std::max(std::min(byWidth, byHeight), screen * 0.1);
}

// Renders at the effective DPI times the device pixel ratio, so the pixmap is sharp on
// high-density screens. The label is then sized to the logical image size, and the sheet to that
// plus the margins. An empty document only clears the image.
void ReportPreview::render()
{
    if (m_doc.pageCount() == 0) {
        m_pageView->clear();
        return;
    }
    const double ratio = devicePixelRatioF();
    QImage img = renderPage(m_doc, m_page, effectiveDpi() * ratio);
    img.setDevicePixelRatio(ratio);
    m_pageView->setPixmap(QPixmap::fromImage(img));
    // The extra 2 pixels leave room for the label's 1-pixel frame. For example, a 1600x2000 image
    // at ratio 2 gives an 802x1002 label and an 850x1050 sheet.
    const QSize size = img.size() / ratio + QSize(2, 2);
    m_pageView->setFixedSize(size);
    m_sheet->resize(size + QSize(2 * kPageMargin, 2 * kPageMargin));
}

// With no pages the label reads "Page 0 of 0" and all four paging buttons are disabled. The zoom
// buttons are enabled against the first and last fixed steps using the shown scale, so a fitted
// zoom above 400% disables zoom in.
void ReportPreview::updateControls()
{
    const int n = m_doc.pageCount();
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(n ? m_page + 1 : 0).arg(n));
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < n);
    m_last->setEnabled(m_page + 1 < n);
    m_zoomIn->setEnabled(zoomPercent() < kZoomSteps[std::size(kZoomSteps) - 1]);
    m_zoomOut->setEnabled(zoomPercent() > kZoomSteps[0]);
}

// Selects the combo entry that matches the current mode or percent, with m_syncing set so the
// change handler does nothing. A percent that is not listed, for example 110 from a direct
// setZoomPercent call, is appended once; later calls find it with findData.
void ReportPreview::syncZoomCombo()
{
    m_syncing = true;
    int wanted = m_mode == ZoomMode::PageWidth ? -1 : m_mode == ZoomMode::WholePage ? -2 : m_percent;
    int index = m_zoom->findData(wanted);
    if (index < 0) {
        m_zoom->addItem(QStringLiteral("%1%").arg(m_percent), m_percent);
        index = m_zoom->count() - 1;
    }
    m_zoom->setCurrentIndex(index);
    m_syncing = false;
}

// Does nothing on an empty document. Otherwise it clamps the index into range, so requests past
// either end land on the first or last page, and it scrolls back to the top.
void ReportPreview::showPage(int index)
{
    if (m_doc.pageCount() == 0)
        return;
    m_page = std::clamp(index, 0, m_doc.pageCount() - 1);
    render();
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
}

// Paging past either end is harmless because showPage clamps, and lastPage on an empty document
// returns early there.
void ReportPreview::nextPage() { showPage(m_page + 1); }
void ReportPreview::previousPage() { showPage(m_page - 1); }
void ReportPreview::firstPage() { showPage(0); }
void ReportPreview::lastPage() { showPage(m_doc.pageCount() - 1); }

// Switches to percent mode and clamps to 25..400 before syncing the combo and re-rendering.
void ReportPreview::setZoomPercent(int percent)
{
    m_mode = ZoomMode::Percent;
    m_percent = std::clamp(percent, kZoomSteps[0], kZoomSteps[std::size(kZoomSteps) - 1]);
    syncZoomCombo();
    render();
    updateControls();
}

// The fit modes store no percent; each render recomputes the scale from the viewport through
// effectiveDpi.
void ReportPreview::fitWidth()
{
    m_mode = ZoomMode::PageWidth;
    syncZoomCombo();
    render();
    updateControls();
}

void ReportPreview::fitPage()
{
    m_mode = ZoomMode::WholePage;
    syncZoomCombo();
    render();
    updateControls();
}

// Moves from the shown scale, which in a fit mode may lie between steps, to the next fixed step
// above or below. For example, a fitted 137% steps in to 150% or out to 125%. At either end no
// step qualifies, so next keeps the current value; setZoomPercent clamps it and switches to
// percent mode.
void ReportPreview::zoomStep(int direction)
{
    const int current = zoomPercent();
    int next = current;
    if (direction > 0) {
        for (int z : kZoomSteps)
            if (z > current) {
                next = z;
                break;
            }
    } else {
        for (int i = int(std::size(kZoomSteps)) - 1; i >= 0; --i)
            if (kZoomSteps[i] < current) {
                next = kZoomSteps[i];
                break;
            }
    }
    setZoomPercent(next);
}

void ReportPreview::zoomIn() { zoomStep(+1); }
void ReportPreview::zoomOut() { zoomStep(-1); }

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Only the fitted modes depend on the viewport size, so percent mode ignores resizes; the
    // event is always passed on.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_mode != ZoomMode::Percent) {
        render();
        updateControls();
    }
    return QWidget::eventFilter(watched, event);
}

// An empty function restores the standard save dialog, since saveAsPdf tests m_chooser before
// using it.
void ReportPreview::setFileChooser(std::function<QString(QWidget*, const QString&)> chooser)
{
    m_chooser = std::move(chooser);
}

// A cancellation only sets the status line and a ReportError shows a message box; both return
// false, and any other exception propagates. The progress dialog lasts as long as the write. On
// success the status shows the absolute path with native separators.
bool ReportPreview::savePdf(const QString& path)
{
    ProgressDialog progress(this, QStringLiteral("Writing the PDF file..."));
    try {
        writePdf(m_doc, path, progress.callback());
    } catch (const ReportCancelled&) {
        m_status->setText(QStringLiteral("Saving was cancelled."));
        return false;
    } catch (const ReportError& e) {
        showError(this, QStringLiteral("Error"), e.message());
        return false;
    }
    m_status->setText(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return true;
}

// Suggests the title (or else the name) as a file name in the user's documents folder, falling
// back to the home folder. An empty answer means the user gave up. A path without an extension
// gets ".pdf"; a path with any other extension is kept as it is.
void ReportPreview::saveAsPdf()
{
    const QString base = m_doc.title.isEmpty() ? m_doc.name : m_doc.title;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString suggested = QDir(folder).filePath(safeFileName(base) + QStringLiteral(".pdf"));
    QString path = m_chooser ? m_chooser(this, suggested)
                             : QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), suggested,
                                                            QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    savePdf(path);
}

// Errors are handled as in savePdf. The status names the output file when printing to a file,
// otherwise the printer.
bool ReportPreview::printTo(QPrinter& printer)
{
    ProgressDialog progress(this, QStringLiteral("Printing..."));
    try {
        printDocument(m_doc, printer, progress.callback());
    } catch (const ReportCancelled&) {
        m_status->setText(QStringLiteral("Printing was cancelled."));
        return false;
    } catch (const ReportError& e) {
        showError(this, QStringLiteral("Error in Printing"), e.message());
        return false;
    }
    m_status->setText(QStringLiteral("Sent to %1").arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                                         : printer.outputFileName()));
    return true;
}

// Starts from the document's page layout and allows a page range of 1..pageCount, with at least 1
// even for an empty document. A rejected dialog prints nothing.
void ReportPreview::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_doc.page.pageLayout());
    printer.setDocName(m_doc.title.isEmpty() ? m_doc.name : m_doc.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setMinMax(1, std::max(1, m_doc.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTo(printer);
}

// ---- running and showing ----

namespace {

// Builds the document inside a scoped progress dialog, so the dialog is gone before the preview
// opens. A cancellation returns nullptr silently. With showErrors, database, report and standard
// exceptions show "Error in Printing" and return nullptr; without it they are rethrown to the
// caller. Anything else propagates.
template <class Build>
ReportPreview* runAndShow(QWidget* parent, Build build, bool showErrors)
{
    std::optional<ReportDocument> doc;
    {
        ProgressDialog progress(parent, QStringLiteral("Preparing the report..."));
        try {
            doc = build(progress.callback());
        } catch (const ReportCancelled&) {
            return nullptr;
        } catch (const DbError& e) {
            if (!showErrors)
                throw;
            showError(parent, QStringLiteral("Error in Printing"), e.message());
            return nullptr;
        } catch (const ReportError& e) {
            if (!showErrors)
                throw;
            showError(parent, QStringLiteral("Error in Printing"), e.message());
            return nullptr;
        } catch (const std::exception& e) {
            if (!showErrors)
                throw;
            showError(parent, QStringLiteral("Error in Printing"), QString::fromLocal8Bit(e.what()));
            return nullptr;
        }
    }
    // doc is set here, because every failing path above either returns or rethrows.
    return ShowDocument(parent, std::move(*doc));
}

} // namespace

// Shows, raises and activates the new window, which deletes itself when closed.
ReportPreview* ShowDocument(QWidget* parent, ReportDocument doc)
{
    auto* w = new ReportPreview(std::move(doc), parent);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

ReportPreview* ShowReport(QWidget* parent, Db& db, const ReportLayout& layout, const QString& sql,
                          const QVariantList& binds, const ReportFlags& flags)
{
    // The lambda captures by reference, which holds because runAndShow calls build before it
    // returns.
    return runAndShow(
        parent, [&](const ReportProgress& p) { return RunReport(db, layout, sql, binds, flags, p); }, true);
}

ReportPreview* ShowReport(QWidget* parent, Db& db, const ReportLayout& layout, const ReportTable& rows,
                          const ReportFlags& flags)
{
    return runAndShow(
        parent, [&](const ReportProgress& p) { return RunReport(db, layout, rows, flags, p); }, true);
}

ReportPreview* ShowBalanceReport(QWidget* parent, Db& db, const ReportLayout& layout, const QString& sql,
                                 const QVariantList& binds, bool logo, bool header)
{
    // Passes false, so errors reach the caller instead of a message box.
    return runAndShow(
        parent, [&](const ReportProgress& p) { return RunBalanceReport(db, layout, sql, binds, logo, header, p); },
        false);
}

ReportPreview* ShowLayout(QWidget* parent, Db& db, const ReportLayout& layout, const QString& sql,
                          const QVariantList& binds)
{
    return runAndShow(
        parent,
        [&](const ReportProgress& p) { return RunLayout(db, layout, ReportTable::fromQuery(db, sql, binds), p); },
        true);
}

ReportPreview* ShowLayout(QWidget* parent, Db& db, const ReportLayout& layout, const ReportTable& rows)
{
    return runAndShow(
        parent, [&](const ReportProgress& p) { return RunLayout(db, layout, rows, p); }, true);
}

// Runs the report and prints it under one progress dialog, with no print dialog, on a
// default-constructed high-resolution QPrinter. Returns true only when printing finished. A
// cancellation returns false silently; errors show a message and return false.
bool PrintReport(QWidget* parent, Db& db, const ReportLayout& layout, const QString& sql, const QVariantList& binds,
                 const ReportFlags& flags)
{
    ProgressDialog progress(parent, QStringLiteral("Printing..."));
    try {
        const ReportDocument doc = RunReport(db, layout, sql, binds, flags, progress.callback());
        QPrinter printer(QPrinter::HighResolution);
        printDocument(doc, printer, progress.callback());
        return true;
    } catch (const ReportCancelled&) {
        return false;
    } catch (const DbError& e) {
        showError(parent, QStringLiteral("Error in Printing"), e.message());
    } catch (const ReportError& e) {
        showError(parent, QStringLiteral("Error in Printing"), e.message());
    } catch (const std::exception& e) {
        showError(parent, QStringLiteral("Error in Printing"), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace school::report
