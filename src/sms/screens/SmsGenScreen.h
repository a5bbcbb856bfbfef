// frmSMSGen, "SMS Generation": a tab wizard that composes a message for pupils' parents or for
// staff (Main → Target / Staff Target → SMS Text → STD SMS / Staff SMS), saves it with its
// queue and sends the queue through the gateway, one recipient at a time, with a progress view.
#pragma once

#include "core/screens/ScreenBase.h"
#include "sms/SmsMessages.h"
#include "sms/SmsQueue.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;

namespace school::ui {
class RowsTableModel;
}

namespace school::sms {

// The sending side of one audience: the list of unfinished messages, the chosen message's
// queue with each row's state, "Start SMS", "Stop", "Delete Sected Row", "Retry Failed" and the
// progress of the run (sent, failed, pending, time left). Object names carry `suffix` ("" for
// pupils, "Staff" for staff).
class QueuePanel : public QWidget {
    Q_OBJECT
public:
    QueuePanel(ui::ScreenBase& screen, SmsGateway& gateway, Audience who, const QString& suffix, QWidget* parent = nullptr);
    ~QueuePanel() override;

    void refresh(qint64 chooseSmid = 0);
    qint64 chosenMessage() const;
    SmsRun* run() const { return m_run.get(); }
    void setContext(const SmsContext& ctx) { m_ctx = ctx; }
    void setIntervalMs(int ms) { m_interval = ms; }
    void setServerStatus(bool connected);
    // The window is closing: a request on its way is answered and written first.
    void release();

private:
    void showQueue();
    void start();
    void stop();
    void removeMessage();
    void retry();
    void showProgress(const QueueCounts& c);
    void runEnded(bool completed, const QString& message);

    ui::ScreenBase& m_screen;
    SmsGateway& m_gateway;
    Audience m_who;
    SmsContext m_ctx;
    int m_interval = -1;
    QTableView* m_messages;
    ui::RowsTableModel* m_messageModel;
    QTableView* m_queue;
    ui::RowsTableModel* m_queueModel;
    QLabel* m_remaining;
    QLabel* m_server;
    QLabel* m_activity;
    QLabel* m_progressText;
    QProgressBar* m_progress;
    QPushButton* m_start;
    QPushButton* m_stop;
    QPushButton* m_delete;
    QPushButton* m_retry;
    std::unique_ptr<SmsRun> m_run;
};

class SmsGenScreen : public ui::ScreenBase {
    Q_OBJECT
public:
    SmsGenScreen(ScreenContext& ctx, SmsGateway& gateway, QWidget* parent = nullptr);
    ~SmsGenScreen() override;

    QueuePanel* studentPanel() const { return m_studentPanel; }
    QueuePanel* staffPanel() const { return m_staffPanel; }
    void setToday(const QDate& d) { m_today = d; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* mainPage();
    QWidget* targetPage();
    QWidget* staffTargetPage();
    QWidget* textPage();
    bool forStaff() const;
    MessageType type() const;
    SmsContext context() const;
    void goNext();
    void goPrevious();
    void newMessage();
    void fillPupils();
    void fillStaff();
    void fillSections();
    void updateTexts();
    void save();
    void clearTexts();
    void typeChosen();
    void fillPending();

    SmsGateway& m_gateway;
    QDate m_today;
    QTabWidget* m_tabs;
    QLineEdit* m_smid;
    qint64 m_savedSmid = 0;
    QComboBox* m_category;
    QComboBox* m_type;
    QTableView* m_pending;
    ui::RowsTableModel* m_pendingModel;
    QRadioButton* m_general;
    QRadioButton* m_selected;
    QComboBox* m_class;
    QComboBox* m_section;
    QLineEdit* m_minBalance;
    QCheckBox* m_absent;
    QCheckBox* m_leave;
    QCheckBox* m_sick;
    QLineEdit* m_search;
    QTableWidget* m_pupils;
    QRadioButton* m_staffGeneral;
    QRadioButton* m_staffSelected;
    QComboBox* m_staffCategory;
    QComboBox* m_designation;
    QLineEdit* m_staffSearch;
    QTableWidget* m_staff;
    QPlainTextEdit* m_main;
    QPlainTextEdit* m_extra;
    QLabel* m_length;
    QLabel* m_summary;
    QueuePanel* m_studentPanel;
    QueuePanel* m_staffPanel;
};

} // namespace school::sms
