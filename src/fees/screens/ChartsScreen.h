// frmCharts, "Charts": a session's recovery and balances per month, the dues of each class and
// the concessions per month, drawn with Qt Charts; the chart is saved as PNG or printed.
#pragma once

#include "core/screens/ScreenBase.h"
#include "fees/FeeCharts.h"

class QComboBox;
class QRadioButton;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace school::fees {

class ChartsScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    enum class Kind { Recovery, Balances, Both, DuesByClass, Concessions };
    explicit ChartsScreen(AppContext& app, QWidget* parent = nullptr);

    void setKind(Kind k);
    // The categories drawn (months or classes), in order.
    QStringList categories() const { return m_categories; }
    QChartView* chartView() const { return m_view; }
    // Writes the chart as PNG; false when the file cannot be written.
    bool savePng(const QString& path);

public slots:
    void draw();
    void saveAs();
    void printChart();

private:
    QComboBox* m_session;
    QComboBox* m_month;
    QComboBox* m_kind;
    QChartView* m_view;
    QStringList m_categories;
};

} // namespace school::fees
