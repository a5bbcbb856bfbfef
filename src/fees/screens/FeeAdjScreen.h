// frmFeeAdj, "Fee Adjustment": the cashier's window. Shows one pupil's month, takes a payment
// against it, lets authorised users correct the month (Update), takes one payment for a sibling
// group and prints receipts and statements. The work is done by fees/Receipts.h; this window
// gathers the boxes and shows the results.
#pragma once

#include "core/screens/ScreenBase.h"

#include "fees/Receipts.h"
#include "reports/ReportDocument.h"
#include "reports/screens/ReportPreview.h"
#include "core/AppContext.h"
#include "core/Refusal.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
namespace school::ui { class DateBox; }
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QTabWidget;

namespace school {
class GridModel;
namespace report {
class ReportPreview;
}
} // namespace school

namespace school::fees {

class AuditTrailPanel;

// Prints pages on the program's printer without a preview ("Print Directly"), or opens the
// preview. Without a printer the preview opens instead. Returns the preview when one opened.
report::ReportPreview* printOrPreview(QWidget* parent, report::ReportDocument doc, bool direct);
// Replaces direct printing (tests); an empty function restores the printer.
void setDirectPrintHook(std::function<void(const report::ReportDocument&)> hook);
// "Print Directly" as the options keep it (row 16 Valu = 1).
bool printDirectlyOption(Db& db);

// Registers frmFeeAdj and frmQuickFee with the main window's screen registry.
void registerReceiptScreens();

class FeeAdjScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    // The printouts of the "Receipts" frame, in its order.
    enum class Printout { FeeReceipt, ShortReceipt, PreviousRecord, FeeDetails, FeeRegister, SiblingReceipt, AdmissionReceipt };

    explicit FeeAdjScreen(AppContext& ctx, QWidget* parent = nullptr);

    // Loads a pupil as Enter in "Student ID:" does with his number.
    bool loadStudent(qint64 stid);
    const std::optional<MonthAccount>& account() const { return m_account; }
    QLineEdit* box(MonthBox b) const { return m_boxes.at(b); }
    // The preview opened last (null when printing went to the printer).
    report::ReportPreview* lastPreview() const { return m_preview; }
    FeeContext feeContext() const;

public slots:
    void studentIdEntered();
    void previousStudent();
    void nextStudent();
    void searchEntered();
    void save();
    void updateMonth();
    void siblingAmountChanged();
    void saveSiblings();
    void printSiblings();
    void print();
    void recompute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The previous or next pupil on roll, loaded.
    void stepStudent(bool forward);
    void buildUi();
    void applyRights();
    void showAccount();
    void clearAccount();
    void fillLists();
    void fillSiblings();
    void chooseSearchResult(int row);
    void viewMonth(int row);
    void reprintReceipt(int row);
    void present(report::ReportDocument doc);
    void handleSms(const SmsOutcome& sms);
    void proposeReceiptNumber(qint64 refusedNo);
    void refuse(const Refusal& r);
    bool reloadIfChangedElsewhere(const QString& refusalTitle);
    bool canView();
    qint64 number(QLineEdit* e) const;
    MonthCharges chargesFromBoxes() const;

    AppContext& m_ctx;
    QDate m_dueDate;
    std::optional<MonthAccount> m_account;
    std::vector<SiblingMember> m_siblings;
    QPointer<report::ReportPreview> m_preview;

    QLineEdit* m_stid = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_father = nullptr;
    QLabel* m_class = nullptr;
    QLabel* m_section = nullptr;
    QLabel* m_contact = nullptr;
    QLabel* m_status = nullptr;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_byFather = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_searchGrid = nullptr;
    GridModel* m_searchModel = nullptr;
    QLabel* m_month = nullptr;
    QLabel* m_due = nullptr;
    std::map<MonthBox, QLineEdit*> m_boxes;
    QLineEdit* m_receiptNos = nullptr;
    QLineEdit* m_remarks = nullptr;
    QLineEdit* m_netTotal = nullptr;
    QLineEdit* m_totalRec = nullptr;
    QLineEdit* m_netBal = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_balance = nullptr;
    QLineEdit* m_receiptNo = nullptr;
    ui::DateBox* m_date = nullptr;
    QCheckBox* m_asAdmission = nullptr;
    QCheckBox* m_sendSms = nullptr;
    QCheckBox* m_printDirect = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_update = nullptr;
    QTabWidget* m_tabs = nullptr;
    AuditTrailPanel* m_trail = nullptr;   // the "Audit Trail" tab (Fee Collection Edit right)
    QCheckBox* m_showAll = nullptr;
    QTableView* m_monthGrid = nullptr;
    GridModel* m_monthModel = nullptr;
    QTableView* m_receiptGrid = nullptr;
    GridModel* m_receiptModel = nullptr;
    QLabel* m_group = nullptr;
    QTableWidget* m_siblingGrid = nullptr;
    QLabel* m_siblingLatest = nullptr;
    QLineEdit* m_sibReceiptNo = nullptr;
    ui::DateBox* m_sibDate = nullptr;
    QLabel* m_sibTotal = nullptr;
    QLineEdit* m_sibAmount = nullptr;
    QLabel* m_sibNet = nullptr;
    QPushButton* m_sibSave = nullptr;
    QPushButton* m_sibPrint = nullptr;
    std::map<Printout, QRadioButton*> m_printouts;
    QPushButton* m_print = nullptr;
    qint64 m_proposedReceiptNo = 0;   // the number the window proposed last
    bool m_saved = false;     // Save and the sibling save stay off until the next pupil is loaded
};

} // namespace school::fees
