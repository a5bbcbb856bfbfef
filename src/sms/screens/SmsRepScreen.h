// frmSMSRep, "SMS Reporting": the messages sent to pupils' parents in a period, listed in the
// grid ("List") or printed as rptSMSRep ("Report"), with a pupil search at the top.
#pragma once

#include "core/screens/ScreenBase.h"
#include "sms/SmsReports.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
}
namespace school::ui {
class DateBox;
class RowsTableModel;
}

namespace school::sms {

class SmsRepScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit SmsRepScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    // The criteria as the boxes stand now.
    SmsReportFilter filter() const;
    void list();
    void showReport();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fillSections();
    void search();
    void pickMatch(int row);
    void hideMatches();

    ui::DateBox* m_from;
    ui::DateBox* m_to;
    QComboBox* m_class;
    QComboBox* m_section;
    QLineEdit* m_stid;
    QLabel* m_pupilName;
    QLabel* m_pupilClass;
    std::vector<std::pair<QRadioButton*, ReportType>> m_types;
    QLineEdit* m_search;
    QRadioButton* m_byName;
    QRadioButton* m_byFather;
    QRadioButton* m_byMobile;
    QTableView* m_matches;
    ui::RowsTableModel* m_matchModel;
    QTableView* m_grid;
    GridModel* m_model;
};

} // namespace school::sms
