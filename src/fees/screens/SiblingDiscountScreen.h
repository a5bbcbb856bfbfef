// frmSibDisc, "Sibling Discount": the tuition concession per position in a sibling group, and
// applying it to the pupils of the current session.
#pragma once

#include "fees/Concessions.h"
#include "fees/screens/FeePrompts.h"
#include "shell/AppContext.h"

#include <QWidget>
#include <array>

class QComboBox;
class QPushButton;

namespace school::fees {

class SiblingDiscountScreen : public QWidget {
    Q_OBJECT
public:
    explicit SiblingDiscountScreen(AppContext& ctx, QWidget* parent = nullptr);

    void setPrompts(FeePrompts prompts) { m_prompts = std::move(prompts); }
    QComboBox* list(int position) const { return m_lists[std::size_t(position - 1)]; }

public slots:
    void save();
    void apply();

private:
    void inform(QMessageBox::Icon icon, const QString& title, const QString& text);

    AppContext& m_ctx;
    FeePrompts m_prompts = FeePrompts::standard();
    std::array<QComboBox*, kSiblingPositions> m_lists{};
};

} // namespace school::fees
