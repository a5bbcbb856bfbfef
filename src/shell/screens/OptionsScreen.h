// frmOptions "Options": the school's images, the signature and SMS switches, the school code,
// the SMS signature, the fee reminder note and the program's printer settings. Closing it
// only hides it.
#pragma once

#include "core/screens/ScreenBase.h"

#include "shell/Commands.h"
#include "core/OptionsSettings.h"
#include "core/PrinterSettings.h"

#include <QHash>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace school::ui {

class PagePreview;

class OptionsScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit OptionsScreen(ScreenContext& ctx, QWidget* parent = nullptr);

    // Browse for image `row` (1 to 6) with an already chosen file: checks it, stores it and
    // shows it; a bad file gives a message and changes nothing. True when stored.
    bool chooseImage(int row, const QString& path);
    // "Save Images From Database".
    void saveImagesFromDatabase();

public slots:
    void showTab(int index);
    void reopen();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildImagesTab();
    QWidget* buildSignaturesTab();
    QWidget* buildGeneralTab();
    QWidget* buildPrinterTab();
    void load();
    void applyRights();
    void showImage(int row);
    void browse(int row);
    void switchToggled(OptionSwitch s, QCheckBox* box, bool on);
    void schoolCodeLeft();
    void noteLeft();
    void saveTag();
    void fillPrinters();
    void showPrinterSettings();
    void setDefaultPrinter();
    void orientationChosen();
    void savePaperAndOrientation();

    ScreenContext& m_ctx;
    QTabWidget* m_tabs = nullptr;
    QHash<int, QLabel*> m_images;
    QHash<int, QPushButton*> m_browse;
    QHash<int, QCheckBox*> m_switches;   // by OptionSwitch
    QLineEdit* m_schoolCode = nullptr;
    QLineEdit* m_tag = nullptr;
    QLineEdit* m_note = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_saveImages = nullptr;
    QListWidget* m_printers = nullptr;
    QPushButton* m_setDefault = nullptr;
    QLabel* m_currentPrinter = nullptr;
    QComboBox* m_paper = nullptr;
    QLabel* m_paperNow = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    PagePreview* m_preview = nullptr;
    QPushButton* m_saveSetting = nullptr;
    bool m_loading = false;
};

} // namespace school::ui
