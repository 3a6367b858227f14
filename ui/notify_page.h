#pragma once

// The page 通知 of the window 选项: the push channels (added and removed, each with its fields
// and the events it carries), quiet hours, the digest's time, and a button 测试 per channel that
// shows the service's answer. A kept secret is never shown: its box stays empty with a note,
// and what the player types replaces it.

#include "push/push_settings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace xy::ui {

class NotifyPage : public QWidget {
    Q_OBJECT
public:
    explicit NotifyPage(QWidget* parent = nullptr);

    void SetSettings(const push::PushSettings& settings);
    // What the page shows; bad quiet hours or digest time keep the ones shown before.
    push::PushSettings Settings() const;

    // The answer to a test of the channel with this id.
    void ShowTestAnswer(const QString& channelId, const QString& answer);

    QListWidget* ChannelList() const { return m_list; }
    QComboBox* ServiceBox() const { return m_service; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QLineEdit* AddressBox() const { return m_address; }
    QLineEdit* KeyBox() const { return m_key; }
    QLineEdit* SignBox() const { return m_sign; }
    QLineEdit* ToBox() const { return m_to; }
    QLineEdit* UserBox() const { return m_user; }
    QComboBox* EventsBox() const { return m_events; }
    QPushButton* TestButton() const { return m_test; }
    QLabel* AnswerLabel() const { return m_answer; }
    QLineEdit* QuietBox() const { return m_quiet; }
    QLineEdit* DigestBox() const { return m_digest; }
    QCheckBox* LevelUpBox() const { return m_levelUp; }
    QLineEdit* ProxyBox() const { return m_proxy; }

Q_SIGNALS:
    // The button 测试: send test to this channel as the page shows it.
    void testRequested(const xy::push::PushChannel& channel);

private:
    void AddChannel();
    void RemoveChannel();
    void ShowChannel(int row);
    void TakeFields();
    void RefreshList();
    push::PushChannel* Current();

    push::PushSettings m_settings;
    QString m_currentId; // the channel the fields show
    bool m_showing = false;

    QListWidget* m_list = nullptr;
    QComboBox* m_service = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QGroupBox* m_details = nullptr;
    QFormLayout* m_form = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_key = nullptr;
    QLineEdit* m_sign = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_user = nullptr;
    QComboBox* m_events = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_answer = nullptr;
    QLineEdit* m_quiet = nullptr;
    QLineEdit* m_digest = nullptr;
    QCheckBox* m_levelUp = nullptr;
    QLineEdit* m_proxy = nullptr;
};

} // namespace xy::ui
