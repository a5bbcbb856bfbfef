// frmInfo "Institution Iformation": the school's name, head, contact numbers, address, type,
// web site, e-mail, city and logo.
#pragma once

#include "core/screens/ScreenBase.h"

#include "shell/Commands.h"
#include "core/InstitutionInfo.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace school::ui {

class InfoScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit InfoScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    InstitutionFields fields() const;
    void setFields(const InstitutionFields& f);
    // "Browse for logo..." with a chosen file; a bad file gives a message and changes nothing.
    bool chooseLogo(const QString& path);

public slots:
    void save();
    void clear();
    void reopen();

private:
    void load();
    void showLogo();
    void browseLogo();

    ScreenContext& m_ctx;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_head = nullptr;
    QLineEdit* m_contact = nullptr;
    QLineEdit* m_headContact = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_type = nullptr;
    QLineEdit* m_website = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_city = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace school::ui
