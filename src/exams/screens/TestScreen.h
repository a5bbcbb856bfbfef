// frmTest "Test Structure": the session's monthly tests, the active one, and "Save New Test",
// which makes the marks rows of every pupil and subject.
#pragma once

#include "exams/screens/StructureScreen.h"

namespace school::exams {

class TestScreen : public StructureScreen {
    Q_OBJECT
public:
    explicit TestScreen(ScreenContext& ctx, QWidget* parent = nullptr);
    ~TestScreen() override;

public slots:
    void clear() override;
    void rowClicked(int row) override;
    void save() override;
    void closeActive() override;
    void remove() override;

private:
    void fillMonths();

    QComboBox* m_month = nullptr;
};

} // namespace school::exams
