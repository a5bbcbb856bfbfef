// frmImportPupils, "Import Pupils from a Spreadsheet": the office's own register (CSV or .xlsx)
// read, its columns mapped to the register's fields, every row checked in a preview that lists
// each refused row with its reason, and the accepted rows written in one transaction.
#pragma once

#include "core/screens/ScreenBase.h"
#include "shell/PupilImport.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace school::ui {

class PupilImportScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit PupilImportScreen(ScreenContext& ctx);

    // Reads the file named in the file box and guesses the mapping; false (with the message
    // shown) when the file cannot be read.
    bool loadFile();

private:
    void preview();
    void showPreview();
    void import();
    PupilMapping mapping() const;
    void invalidate();

    QLineEdit* m_file = nullptr;
    QTableWidget* m_mapping = nullptr;
    std::vector<std::pair<PupilField, QComboBox*>> m_columns;
    QComboBox* m_session = nullptr;
    QCheckBox* m_refusedOnly = nullptr;
    QTableWidget* m_preview = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_importButton = nullptr;
    SheetTable m_sheet;
    std::optional<PupilPreview> m_result;
};

} // namespace school::ui
