#pragma once

// --capture PNG: starts the client of every listed folder, waits until every account has fought
// a few battles and has been watched long enough for its battles per hour, saves a picture of the
// window, ends the clients it started and reports the program's exit code (0, or 1 with the
// reason on standard error).

#include <QObject>
#include <QString>

class QTimer;

namespace xy::accounts {

class AccountsController;
class AccountsWindow;

class AccountsCapture : public QObject {
    Q_OBJECT
public:
    static constexpr int kBattles = 2;
    static constexpr int kLimitMs = 180'000;

    AccountsCapture(AccountsController* controller, AccountsWindow* window, QString pngFile,
                    bool startWild, QObject* parent = nullptr);

    void Begin(int limitMs = kLimitMs);

Q_SIGNALS:
    void finished(int exitCode);

private:
    bool AllAsked() const;
    bool AllFought() const;
    QString Laggards() const;
    void Check();
    void Save();
    void End(int exitCode);

    AccountsController* m_controller;
    AccountsWindow* m_window;
    QString m_pngFile;
    bool m_startWild;
    QTimer* m_check;
    QTimer* m_limit;
    bool m_launched = false;
    bool m_ending = false;
};

} // namespace xy::accounts
