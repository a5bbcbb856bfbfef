// frmFee, "Fee Structure": the amount of every fee head per class and session.
#pragma once

#include "core/screens/ScreenBase.h"

#include "fees/FeeHeads.h"
#include "core/AppContext.h"

#include <QWidget>
#include <functional>
#include <array>
#include <optional>

// The screen keeps one session chooser, one class chooser, a read-only ID box, one edit box per
// fee column and a grid backed by a RowsTableModel.
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school::ui {
class RowsTableModel;
}

namespace school::fees {


class FeeStructureScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit FeeStructureScreen(AppContext& ctx, QWidget* parent = nullptr);

    // Replaces what Print does (tests); by default the structure is shown as a report.
    void setPrintHandler(std::function<void(const QString& session)> handler) { m_print = std::move(handler); }

    // Indexes m_boxes by the numeric value of the column, so every FeeColumn passed here must be
    // below kFeeColumnCount.
    QLineEdit* box(FeeColumn c) const { return m_boxes[std::size_t(c)]; }
    // Returns a copy of the optional, so a caller does not see later changes to the id.
    std::optional<qint64> editingId() const { return m_editingId; }

public slots:
    void newStructure();
    void save();
    void deleteStructure();
    void print();
    void loadRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString chosenSession() const;
    void sessionChanged();
    void refreshGrid();
    void showStructure(qint64 id);
    void selectClass(qint64 classId);

    AppContext& m_ctx;
    // Empty until setPrintHandler stores a handler; the handler receives the session text.
    std::function<void(const QString&)> m_print;
    std::optional<qint64> m_editingId;

    QComboBox* m_session = nullptr;
    QLineEdit* m_id = nullptr;
    QComboBox* m_class = nullptr;
    // The {} initialiser leaves every slot null until the boxes are created, and kFeeColumnCount
    // fixes how many there are.
    std::array<QLineEdit*, kFeeColumnCount> m_boxes{};
    QTableView* m_grid = nullptr;
    ui::RowsTableModel* m_model = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace school::fees
