#pragma once

// The fleet's sign-in displays: at most one per account, each ended when its sign-in is kept,
// when it has not been used for a while, and all of them when the fleet ends. The relays of the
// browsers that watch a display end with it.

#include "fleet/sign_in_display.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWebSocket;

namespace xy::fleet {

class SignInDisplays : public QObject {
    Q_OBJECT
public:
    enum class Opened { Started, AlreadyOpen, Unavailable, Failed };

    explicit SignInDisplays(SignInDisplaySetup setup, QObject* parent = nullptr);
    ~SignInDisplays() override;

    void SetSetup(const SignInDisplaySetup& setup) { m_setup = setup; }
    const SignInDisplaySetup& Setup() const { return m_setup; }
    // This machine has every piece: the programs and the viewer built into the fleet.
    bool Available() const;

    // Opens the display of the account called name (its folder's name) unless one is open.
    Opened Open(const QString& name, const AccountFolder& account, QString* why);
    bool IsOpen(const QString& name) const { return m_displays.contains(name); }
    // How the last display of that account ended (OutcomeName); empty while one is open or
    // none was.
    QString LastOutcome(const QString& name) const { return m_outcomes.value(name); }
    // Carries a browser's WebSocket to the open display of that account; false (the socket
    // closed) when none is open.
    bool Relay(const QString& name, std::unique_ptr<QWebSocket> browser);

    void EndAll();

Q_SIGNALS:
    void ended(const QString& name, xy::fleet::SignInDisplay::Outcome outcome);

private:
    SignInDisplaySetup m_setup;
    QHash<QString, QPointer<SignInDisplay>> m_displays;
    QHash<QString, QString> m_outcomes;
};

// The viewer (Debian's noVNC) was found when the fleet was built and is in it.
bool ViewerBuiltIn();

} // namespace xy::fleet
