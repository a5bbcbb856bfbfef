/*
 * Builds the Audit Trail window from a panel in Everything mode over the application and a Close
 * button that ends the screen through the screen base, then loads the panel's first lines.
 * Registration makes the screen openable by the name frmAuditTrail.
 */
#include "shell/screens/AuditTrailScreen.h"

#include "core/screens/ScreenKit.h"
#include "fees/screens/AuditTrailPanel.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace school::ui {

AuditTrailScreen::AuditTrailScreen(ScreenContext& ctx, QWidget* parent) : ScreenBase(ctx, parent)
{
    setObjectName(QStringLiteral("frmAuditTrail"));
    setWindowTitle(QStringLiteral("Audit Trail"));
    m_panel = new fees::AuditTrailPanel(app(), fees::AuditTrailPanel::Mode::Everything, this);
    auto* close = button("cmdClose", QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel, 1);
    layout->addLayout(buttonRow({close}));
    resize(1100, 600);
    m_panel->showLines();
}

void registerAuditTrailScreen()
{
    ScreenRegistry::add(QStringLiteral("frmAuditTrail"), [](ScreenContext& c, const OpenRequest&) -> QWidget* {
        // With no open database the factory returns null and no window is made.
        return c.app.db ? new AuditTrailScreen(c) : nullptr;
    });
}

} // namespace school::ui
