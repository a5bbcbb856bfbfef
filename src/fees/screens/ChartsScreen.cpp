/*
 * Draws one of five bar charts of fee figures for a session or a fee month, and can save it as a
 * PNG or print it. The Kind list picks the data. Recovery, Balances and Both use
 * collectionByMonth() for the session, Dues by Class uses duesByClass() for the month, and
 * Concessions uses concessionsByMonth() for the session. Each draw builds a fresh chart and
 * deletes the one it replaces. Saving and printing take the view as it is drawn on screen.
 */
#include "fees/screens/ChartsScreen.h"

#include "core/screens/Messages.h"
#include "core/screens/ScreenKit.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace school::fees {

ChartsScreen::ChartsScreen(AppContext& ctx, QWidget* parent) : ui::ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmCharts"));
    setWindowTitle(QStringLiteral("Charts"));
    m_session = ui::pickList("cmbSession");
    m_month = ui::pickList("cmbMonth");
    m_kind = ui::pickList("cmbKind");
    // The order of these items must match the Kind enum, because draw() casts the list index
    // straight to Kind and the constructor selects Both by its enum value.
    m_kind->addItems({QStringLiteral("Recovery"), QStringLiteral("Balances"), QStringLiteral("Both"),
                      QStringLiteral("Dues by Class"), QStringLiteral("Concessions")});
    // This runs before the currentIndexChanged connection below, so it draws nothing; the single
    // draw happens at the end of the constructor.
    m_kind->setCurrentIndex(int(Kind::Both));
    m_view = new QChartView;
    m_view->setObjectName(QStringLiteral("chtFee"));
    m_view->setRenderHint(QPainter::Antialiasing);
    QPushButton* show = ui::button("cmdShow", QStringLiteral("Show"));
    QPushButton* save = ui::button("cmdSave", QStringLiteral("Save as PNG"));
    QPushButton* print = ui::button("cmdPrint", QStringLiteral("Print"));
    QPushButton* close = ui::button("cmdClose", QStringLiteral("Close"));
    auto* form = new QHBoxLayout;
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Session:"), m_session);
    f->addRow(QStringLiteral("Month:"), m_month);
    f->addRow(QStringLiteral("Chart:"), m_kind);
    form->addLayout(f);
    form->addWidget(show);
    form->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(m_view, 1);
    main->addLayout(ui::buttonRow({save, print, close}));
    connect(show, &QPushButton::clicked, this, &ChartsScreen::draw);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ChartsScreen::draw);
    connect(save, &QPushButton::clicked, this, &ChartsScreen::saveAs);
    connect(print, &QPushButton::clicked, this, &ChartsScreen::printChart);
    connect(close, &QPushButton::clicked, this, &ChartsScreen::closeScreen);
    if (hasDb()) {
        ui::attempt(this, [&] {
            // Both lists are newest first, so with no current session the first entry is the
            // latest.
            for (const QVariant& s : db().column(QStringLiteral("select SchSession from Sessions order by SNID desc")))
                m_session->addItem(s.toString());
            for (const QVariant& m : db().column(QStringLiteral("select Mont from FeeMonthCrt order by SNO desc")))
                m_month->addItem(m.toString());
        });
        // setCurrentText on a list that cannot be edited selects only an entry that already
        // exists; an unknown session leaves the first entry chosen.
        if (!app().currentSession.isEmpty())
            m_session->setCurrentText(app().currentSession);
    }
    resize(900, 600);
    draw();
}

void ChartsScreen::setKind(Kind k)
{
    // When k is already selected no index change is signalled, so the explicit draw() makes sure
    // the chart is redrawn.
    m_kind->setCurrentIndex(int(k));
    draw();
}

void ChartsScreen::draw()
{
    if (!hasDb())
        return;
    attempt([&] {
        const Kind kind = Kind(m_kind->currentIndex());
        std::vector<ChartPoint> points;
        QString title;
        if (kind == Kind::DuesByClass) {
            points = duesByClass(db(), m_month->currentText());
            title = QStringLiteral("Dues by Class, ") + m_month->currentText();
        } else if (kind == Kind::Concessions) {
            points = concessionsByMonth(db(), m_session->currentText());
            title = QStringLiteral("Concessions, ") + m_session->currentText();
        } else {
            points = collectionByMonth(db(), m_session->currentText());
            title = QStringLiteral("Fee Recovery and Balances, ") + m_session->currentText();
        }
        auto* chart = new QChart;
        chart->setTitle(title);
        auto* series = new QBarSeries;
        auto* first = new QBarSet(kind == Kind::Balances || kind == Kind::DuesByClass ? QStringLiteral("Balance")
                                  : kind == Kind::Concessions                        ? QStringLiteral("Concession")
                                                                                     : QStringLiteral("Recovery"));
        QBarSet* second = kind == Kind::Both ? new QBarSet(QStringLiteral("Balance")) : nullptr;
        m_categories.clear();
        double top = 0;
        for (const ChartPoint& p : points) {
            m_categories << p.label;
            // Balances plots each point's second figure; every other kind uses its first figure,
            // with Both also adding the second as a separate Balance set.
            const double a = kind == Kind::Balances ? p.second.toDouble() : p.first.toDouble();   // drawing only
            *first << a;
            top = std::max(top, a);
            if (second) {
                *second << p.second.toDouble();
                top = std::max(top, p.second.toDouble());
            }
        }
        series->append(first);
        if (second)
            series->append(second);
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(m_categories);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        auto* y = new QValueAxis;
        // The axis is given 10% headroom, so a tallest bar of 5000 makes the range 0 to 5500. With
        // no points, or all at 0, the range is 0 to 1 so the axis is never empty.
        y->setRange(0, top > 0 ? top * 1.1 : 1);
        y->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        // The legend is shown only for Both, the one kind with two sets to tell apart.
        chart->legend()->setVisible(second != nullptr);
        QChart* old = m_view->chart();
        m_view->setChart(chart);
        // The view gives up the old chart without freeing it, so it is deleted here once the new
        // one is in place.
        delete old;
    });
}

bool ChartsScreen::savePng(const QString& path)
{
    // The picture is the view's on-screen size, so resizing the window changes the PNG's
    // dimensions.
    return m_view->grab().save(path, "PNG");
}

void ChartsScreen::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chart"), QStringLiteral("Chart.png"),
                                                      QStringLiteral("PNG pictures (*.png)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    if (!savePng(path))
        ui::error(this, QStringLiteral("Error"), QStringLiteral("The chart could not be saved as %1.").arg(path));
}

void ChartsScreen::printChart()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    // The view is rendered into the printer's page area in landscape, scaled from its on-screen
    // contents.
    m_view->render(&painter);
}

} // namespace school::fees
