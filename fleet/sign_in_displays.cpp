/*
 * Keeps the open displays by account name and remembers how each account's last one ended. Open
 * creates a display and ties its finished signal to one handler that does all the bookkeeping,
 * whether the display fails at the start or ends later. Relay joins a browser to an open display
 * and makes the display the relay's parent.
 */
#include "sign_in_displays.h"

#include "fleet/vnc_relay.h"

#include <QFile>
#include <QFileInfo>
#include <QWebSocket>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::fleet {

bool ViewerBuiltIn() {
    return QFile::exists(u":/novnc/core/rfb.js"_s);
}

SignInDisplays::SignInDisplays(SignInDisplaySetup setup, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)) {
    // Done before this object can open a display of its own.
    RemoveDisplayLeftovers();
}

SignInDisplays::~SignInDisplays() {
    // Ends the displays while both hashes still exist, since the finished handler writes to them;
    // the base class would delete the children only after the hashes are gone.
    EndAll();
}

bool SignInDisplays::Available() const {
    return m_setup.Complete() && ViewerBuiltIn();
}

SignInDisplays::Opened SignInDisplays::Open(const QString& name, const AccountFolder& account,
                                            QString* why) {
    if (m_displays.contains(name))
        return Opened::AlreadyOpen;
    if (!Available()) {
        *why = u"这台电脑上没有网页登录需要的程序（Xvfb、x11vnc、xingye 和 xingye-signin）"_s;
        return Opened::Unavailable;
    }
    auto* display = new SignInDisplay(m_setup, account, this);
    m_displays.insert(name, display);
    m_outcomes.remove(name);
    // Connected before Begin, so that the End after a failed start reaches this handler too. The
    // entry goes first, so IsOpen is already false when ended is emitted, and deleteLater is used
    // because the display is still emitting.
    connect(display, &SignInDisplay::finished, this,
            [this, name, display](SignInDisplay::Outcome outcome) {
                m_displays.remove(name);
                m_outcomes.insert(name, OutcomeName(outcome));
                std::fprintf(stderr, "%s\n",
                             qUtf8Printable(u"%1：%2"_s.arg(name, OutcomeText(outcome))));
                display->deleteLater();
                Q_EMIT ended(name, outcome);
            });
    // A piece that cannot start ends the display at once, through the same end.
    if (!display->Begin(why)) {
        display->End(SignInDisplay::Outcome::Failed);
        return Opened::Failed;
    }
    std::fprintf(stderr, "%s\n", qUtf8Printable(u"%1：网页登录窗口已打开"_s.arg(name)));
    return Opened::Started;
}

bool SignInDisplays::Relay(const QString& name, std::unique_ptr<QWebSocket> browser) {
    SignInDisplay* display = m_displays.value(name);
    // An entry can be there while its display has already stopped running, so both are checked.
    if (!display || !display->Running()) {
        browser->close(QWebSocketProtocol::CloseCodePolicyViolated);
        browser.release()->deleteLater();
        return false;
    }
    // The relay lives as long as its browser and its display.
    auto* relay = new VncRelay(std::move(browser), display->VncSocket(), display);
    connect(relay, &VncRelay::used, display, &SignInDisplay::Touch);
    connect(relay, &VncRelay::ended, relay, &QObject::deleteLater);
    connect(display, &SignInDisplay::finished, relay, &VncRelay::Close);
    // Opening the viewer counts as use and restarts the idle wait.
    display->Touch();
    relay->Start();
    return true;
}

void SignInDisplays::EndAll() {
    // A copy, because End can lead to the finished handler, which removes entries from m_displays.
    const auto open = m_displays.values();
    for (const QPointer<SignInDisplay>& display : open) {
        if (display)
            display->End(SignInDisplay::Outcome::Ended);
    }
}

} // namespace xy::fleet
