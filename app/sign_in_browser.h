#pragma once

// The client's side of the sign-in helper (xingye-signin), the separate program that shows the
// sign-in window with the embedded browser. The client tells it the window's caption, size,
// opacity and position and the address to open, and hears of every finished navigation and every
// cookie the pages set, over the helper's standard input and output only. Closing the helper ends
// it with all of its browser processes; if the client dies, the helper sees its input close and
// ends too.

#include "web/sign_in_messages.h"

#include <QNetworkCookie>
#include <QObject>
#include <QProcess>
#include <QUrl>

namespace xy::app {

class SignInBrowser : public QObject {
    Q_OBJECT
public:
    explicit SignInBrowser(QString program, QObject* parent = nullptr);
    // Asks a running helper to end and waits a moment for it; then it is killed.
    ~SignInBrowser() override;

    // The helper beside the running program.
    static QString DefaultProgram();

    // Why the helper's browser cannot run for a process of that user with that environment, in
    // the player's words; empty when it can. Its engine will not run as root inside its sandbox,
    // and the sandbox is what keeps a web page from the machine: as root it runs only when the
    // player has switched the sandbox off (QTWEBENGINE_DISABLE_SANDBOX=1, or --no-sandbox in
    // QTWEBENGINE_CHROMIUM_FLAGS).
    static QString RefusalFor(bool runsAsRoot, const QProcessEnvironment& environment);
    // The same for this process.
    static QString Refusal();

    // Starts the helper, shows the window and opens the address. profileFolder: where its
    // browser keeps its profile between runs (empty: nothing is kept).
    void Start(const signin::ShowWindow& window, const QString& address,
               const QString& profileFolder = {});
    void HideBrowser();
    // Saves a PNG picture of the window into file.
    void Capture(const QString& file);
    // Closes the window: the helper ends.
    void Close();

    bool IsRunning() const;
    qint64 ProcessId() const;

Q_SIGNALS:
    void navigated(const QString& address);
    void cookieReceived(const QNetworkCookie& cookie, const QUrl& origin);
    // The helper has ended: asked to, closed by the player, crashed or never started. Once only.
    void ended();

private:
    void Send(const signin::Command& command);
    void OnOutput();
    void OnEnded();

    QString m_program;
    QProcess m_process;
    signin::LineReader m_reader;
    bool m_ended = false;
};

} // namespace xy::app
