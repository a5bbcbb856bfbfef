// The base of frmExam and frmTest: the session's examinations (or monthly tests) in a grid, the
// fields of a new one, the active one in its frame with the button that closes it, and the
// buttons Save, Clear, Delete and Close. The two screens differ in their words, in what the
// save does and in one field or bar of their own.
#pragma once

#include "core/screens/ScreenBase.h"
#include "core/screens/ScreenMessages.h"

#include <functional>

class QComboBox;
class QFormLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableView;

namespace school {
class GridModel;
struct Query;
}

namespace school::exams {

class StructureScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    ~StructureScreen() override;

    // The object names and captions of one of the two screens.
    struct Words {
        const char* grid;          // the grid's object name
        const char* idBox;         // the object name of the ID box
        const char* nameBox;       // the object name of the name box
        QString nameHint;          // the name box's placeholder
        const char* activeLabel;   // the object name of the active one's name
        const char* closeButton;   // the object name of the button that closes the active one
        QString closeCaption;
        QString saveCaption;
        QString idRow, snoRow, nameRow;        // the labels of the fields
        QString frameTitle, frameName, frameId; // the active frame's title and labels
        QString heading;
    };

public slots:
    virtual void clear() = 0;
    virtual void rowClicked(int row) = 0;
    virtual void save() = 0;
    virtual void closeActive() = 0;
    virtual void remove() = 0;

protected:
    StructureScreen(ScreenContext& ctx, const Words& words, Section section, QWidget* parent = nullptr);

    // Lays the screen out: `extraRow`, when given, is the last field (labelled `extraLabel`) and `bar`,
    // when given, lies between the grid and the buttons. Then lists the sessions, newest first,
    // and connects the controls. The derived screen calls it once its own controls exist.
    void layOut(const QString& extraLabel, QWidget* extraRow, QLayout* bar);

    QString session() const;
    bool isCurrentSession() const;
    // Fills the grid from `q`, giving the columns from the second on their widths in twips.
    void reloadGrid(const Query& q, std::initializer_list<int> widths);
    // Copies the grid's row (ID, S.No and name) into the fields to be edited; false, with
    // nothing copied, for a row without an ID or when the user may not edit.
    bool takeRow(int row);
    // Shows the active one (or none) and enables the buttons that depend on it: with an active
    // one only its closing, without one Save and Delete, and only in the current session.
    void showActive(bool any, const QString& name, qint64 id);
    // Asks, closes the active one through `close` and forgets it in `activeId`.
    void closeActiveAfterAsking(const QString& title, const QString& question, ui::MessageIcon icon,
                                const std::function<void()>& close, int& activeId);
    // Asks, deletes the one in the fields through `del(sno, id)`, forgets it in `activeId` when
    // it was the active one, clears and says `done`.
    void removeAfterAsking(const QString& question, ui::MessageIcon icon, const std::function<void(qint64, qint64)>& del,
                           int& activeId, const QString& done);

    const Section m_section;
    GridModel* m_model = nullptr;
    QComboBox* m_session = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_sno = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_activeName = nullptr;
    QLabel* m_activeId = nullptr;
    QPushButton* m_closeActive = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
    bool m_editing = false;

private:
    const Words m_words;
};

} // namespace school::exams
