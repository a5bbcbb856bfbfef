// "Audit Trail" of the Database menu (the administrator): who changed money or rights, when and
// from which workstation, filtered, printed and exported (see fees/screens/AuditTrailPanel.h).
#pragma once

#include "core/screens/ScreenBase.h"
#include "core/screens/ScreenHost.h"

namespace school::fees {
class AuditTrailPanel;
}

namespace school::ui {

class AuditTrailScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit AuditTrailScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    fees::AuditTrailPanel* panel() const { return m_panel; }
private:
    fees::AuditTrailPanel* m_panel = nullptr;
};

// Registers frmAuditTrail.
void registerAuditTrailScreen();

} // namespace school::ui
