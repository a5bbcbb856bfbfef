// frmQuickFee, "Quick Fee Reference": finds a pupil as the name (or father's name, class,
// address, ID, contact) is typed and prints his fee record, fee register, current receipt and
// receipt details for a chosen session. It changes no data except its own search option.
#pragma once

#include "core/screens/ScreenBase.h"

#include "fees/Receipts.h"
#include "reports/screens/ReportPreview.h"
#include "core/AppContext.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace school {
class GridModel;
namespace report {
class ReportPreview;
struct ReportDocument;
}
} // namespace school

namespace school::fees {

class QuickFeeScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    enum class Printout { FeeRecord, FeeRegister, CurrentReceipt, ReceiptDetails };

    explicit QuickFeeScreen(AppContext& ctx, QWidget* parent = nullptr);

    // The pupil of the selected grid row (0 when none).
    qint64 selectedStudent() const;
    report::ReportPreview* lastPreview() const { return m_preview; }

public slots:
    void refill();
    void printout(Printout which);

private:
    QuickSearchField field() const;
    QuickSearchStatus status() const;

    AppContext& m_ctx;
    QComboBox* m_session = nullptr;
    std::map<QuickSearchField, QRadioButton*> m_fields;
    QRadioButton* m_active = nullptr;
    QRadioButton* m_inactive = nullptr;
    QRadioButton* m_all = nullptr;
    QCheckBox* m_firstThree = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QPointer<report::ReportPreview> m_preview;
};

} // namespace school::fees
