// frmSubject "Subject Structure": the subjects of a class in a session, with their totals and
// passing marks; subjects of earlier sessions are read-only.
#pragma once

#include "core/screens/ScreenBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
}

namespace school::exams {

class SubjectScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    explicit SubjectScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~SubjectScreen() override;

public slots:
    // Refills the grid for the chosen session and class, empties it when either is missing, and
    // updates the buttons.
    void reload();
    // Copies one grid row's eight columns into the fields and sets m_editing.
    void editRow(int row);
    // Resets the marks to 0, empties the names, clears m_editing and fills in the next free
    // subject ID.
    void clear();
    void save();
    void remove();
    // Asks first, then copies the subjects of the class listed before this one.
    void copyFromClassBelow();
    void report();
    void synchronize();

private:
    QString session() const;
    qint64 classId() const;
    bool isCurrentSession() const;
    // Enables the buttons from the session, the row count (fewer than 16) and the rights.
    void updateButtons();

    GridModel* m_model = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_class = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_sbid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_shortName = nullptr;
    QLineEdit* m_total = nullptr;
    QLineEdit* m_passing = nullptr;
    QCheckBox* m_practical = nullptr;
    QLineEdit* m_pTotal = nullptr;
    QLineEdit* m_pPassing = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_synch = nullptr;
    // True only between editRow and the next clear; save passes it on.
    bool m_editing = false;
};

} // namespace school::exams
