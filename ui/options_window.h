#pragma once

// The window 选项: the options of unattended play (reconnection, stop conditions, the bubble in
// the notification area, the kept sign-in) on its first page, the push messages on the page 通知.
// 保存 hands them over with saved() and closes the window; 取消 closes it.

#include "util/play_options.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;
class QTabWidget;

namespace xy::ui {

class NotifyPage;

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit OptionsWindow(QWidget* parent = nullptr);

    void SetOptions(const PlayOptions& options);
    // What the controls show; a time of day that is no HH:MM counts as none.
    PlayOptions Options() const;

    QCheckBox* ReconnectBox() const { return m_reconnect; }
    QSpinBox* MaxAttemptsBox() const { return m_maxAttempts; }
    QSpinBox* MaxWaitBox() const { return m_maxWait; }
    QCheckBox* RememberSignInBox() const { return m_rememberSignIn; }
    QSpinBox* LevelBox() const { return m_level; }
    QSpinBox* RunsBox() const { return m_runs; }
    QDoubleSpinBox* HoursBox() const { return m_hours; }
    QLineEdit* AtBox() const { return m_at; }
    QCheckBox* NotifyBox() const { return m_notify; }
    QPushButton* SaveButton() const { return m_save; }
    QTabWidget* Pages() const { return m_pages; }
    NotifyPage* Notify() const { return m_notifyPage; }

Q_SIGNALS:
    void saved(const xy::PlayOptions& options);

private:
    QCheckBox* m_reconnect = nullptr;
    QSpinBox* m_maxAttempts = nullptr;
    QSpinBox* m_maxWait = nullptr;
    QCheckBox* m_rememberSignIn = nullptr;
    QSpinBox* m_level = nullptr;
    QSpinBox* m_runs = nullptr;
    QDoubleSpinBox* m_hours = nullptr;
    QLineEdit* m_at = nullptr;
    QCheckBox* m_notify = nullptr;
    QPushButton* m_save = nullptr;
    QTabWidget* m_pages = nullptr;
    NotifyPage* m_notifyPage = nullptr;
    PlayOptions m_shown;
};

} // namespace xy::ui
