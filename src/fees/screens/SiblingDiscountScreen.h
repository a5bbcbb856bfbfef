// frmSibDisc, "Sibling Discount": the tuition concession per position in a sibling group, and
// applying it to the pupils of the current session.
#pragma once

#include "core/screens/ScreenBase.h"

#include "fees/Concessions.h"
#include "core/AppContext.h"

#include <QWidget>
#include <array>

class QComboBox;
class QPushButton;

namespace school::fees {

class SiblingDiscountScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit SiblingDiscountScreen(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* list(int position) const { return m_lists[std::size_t(position - 1)]; }

public slots:
    void save();
    void apply();

private:

    AppContext& m_ctx;
    std::array<QComboBox*, kSiblingPositions> m_lists{};
};

} // namespace school::fees
