// frmFeeRep, "Fee Report": the fee received, arrears, concession and tuition/discount tabs.
// Each tab shows its list in a grid (exported to .xlsx) and prints it through the preview.
#pragma once

#include "core/screens/ScreenBase.h"
#include "fees/FeeReports.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace school::ui {
class DateBox;
class RowsTableModel;
}

namespace school::fees {

class FeeRepScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    enum Tab { Received = 0, Arrears = 1, Concession = 2, Tuition = 3 };
    explicit FeeRepScreen(AppContext& app, int tab = 0, QWidget* parent = nullptr);

    // The job of each tab as its boxes stand.
    FeeReportJob receivedJob() const;
    FeeReportJob collectionJob() const;
    FeeReportJob arrearsJob() const;
    FeeReportJob concessionJob() const;
    FeeReportJob tuitionJob() const;
    FeeReportJob discountJob() const;
    int rowsShown() const;

public slots:
    void showReceived();
    void showCollection();
    void showArrears();
    void showConcession();
    void showTuition();
    void showDiscounts();
    void printCurrent();
    void exportCurrent();

private:
    QWidget* receivedTab();
    QWidget* arrearsTab();
    QWidget* concessionTab();
    QWidget* tuitionTab();
    void loadLists();
    void show(const FeeReportJob& job);
    void fillSections(QComboBox* classes, QComboBox* sections);

    QTabWidget* m_tabs;
    QTableView* m_grid;
    ui::RowsTableModel* m_model;
    QLabel* m_records;
    std::optional<FeeReportJob> m_last;
    // fee received
    QComboBox* m_month;
    QComboBox* m_class;
    QComboBox* m_section;
    QComboBox* m_gender;
    QComboBox* m_kind;
    ui::DateBox* m_from;
    ui::DateBox* m_to;
    // arrears
    QComboBox* m_arClass;
    QComboBox* m_arSection;
    QComboBox* m_arGender;
    QCheckBox* m_arUseBalance;
    QComboBox* m_arComparison;
    QLineEdit* m_arAmount;
    // concession
    QComboBox* m_concKind;
    QComboBox* m_concMonth;
    QComboBox* m_group;
    // tuition and discounts
    QComboBox* m_tuMonth;
    QComboBox* m_tuClass;
    QComboBox* m_tuSection;
    QComboBox* m_tuGroup;
    QCheckBox* m_tuActive;
    ui::DateBox* m_discFrom;
    ui::DateBox* m_discTo;
};

} // namespace school::fees
