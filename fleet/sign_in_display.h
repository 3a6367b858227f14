#pragma once

// One account's sign-in on a private display, for a player who signs in from a browser: an X
// server of its own (Xvfb on a free display number, no TCP, a cookie in an auth file of the
// user's alone), the sign-in program on it (xingye --sign-in-only in a private working folder,
// with the account's config.ini) and a VNC server on it that listens only on a unix socket in
// a folder of the user's alone. The fleet's relay carries that socket to the page.
//
// Once the sign-in program has kept the sign-in, the file is put into the account's folder (the
// waiting client takes it from there) and everything ends. It ends too when the sign-in program
// ends without one, when a piece fails, when the player has not used it for idleMs (no key, no
// pointer), and on End().

#include "fleet/account_folders.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;
class QProcess;
class QTemporaryDir;
class QTimer;

namespace xy::fleet {

struct SignInDisplaySetup {
    QString xvfb;      // the X server
    QString vncServer; // x11vnc
    QString signIn;    // xingye, run with --sign-in-only
    int idleMs = 10 * 60 * 1000;
    int width = 800;
    int height = 600;

    // Every program is there.
    bool Complete() const;
};

// Xvfb and x11vnc from PATH, xingye beside the fleet when xingye-signin is beside it too.
SignInDisplaySetup FindSignInDisplaySetup(const QString& besideFolder);

class SignInDisplay : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Kept,    // the sign-in is in the account's folder
        NotKept, // the sign-in program ended without one
        Failed,  // a piece could not start or ended early
        Unused,  // nobody used it for idleMs
        Ended,   // End() was called
    };
    Q_ENUM(Outcome)

    SignInDisplay(SignInDisplaySetup setup, AccountFolder account, QObject* parent = nullptr);
    ~SignInDisplay() override;

    // Starts the X server; the rest follows once it has told its display number.
    bool Begin(QString* why);
    // Stops every process and removes the private folder; finished follows once.
    void End(Outcome outcome = Outcome::Ended);

    bool Running() const { return !m_ended; }
    // The VNC server's socket; connectable once it exists.
    QString VncSocket() const;
    const AccountFolder& Account() const { return m_account; }
    // The player used it now (a key or the pointer through the relay): the idle close waits
    // again.
    void Touch();

Q_SIGNALS:
    void finished(xy::fleet::SignInDisplay::Outcome outcome);

private:
    QProcess* Child(const QString& what);
    void OnDisplayNumber();
    void OnSignInEnded(int exitCode);
    void StopChildren();

    SignInDisplaySetup m_setup;
    AccountFolder m_account;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QProcess* m_xvfb = nullptr;
    QProcess* m_vnc = nullptr;
    QProcess* m_signIn = nullptr;
    QTimer* m_idle = nullptr;
    QByteArray m_displayDigits;
    QByteArray m_signInErrors; // the end of the sign-in program's standard error
    bool m_ended = false;
};

// The outcome as the API names it ("kept", …) and as a player reads it.
QString OutcomeName(SignInDisplay::Outcome outcome);
QString OutcomeText(SignInDisplay::Outcome outcome);

// The private folders of displays whose fleet was killed outright (their pieces ended with it):
// removed, with the sign-in they may hold. The folders of displays that run are left alone.
void RemoveDisplayLeftovers();

} // namespace xy::fleet
