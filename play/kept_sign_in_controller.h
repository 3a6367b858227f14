#pragma once

// The kept sign-in's use in a run: whether a start can go to the main window without the sign-in
// helper, when the file is written again, and what 退出登录 and 记住登录 off delete. It owns the
// file (KeptSignIn), its renewal, the zone login answer of the start and the masking of the kept
// values in the packet log; the windows and the end of the program stay with the caller. Plain
// Qt Core: nothing here needs a window.
//
//   KeptSignInController kept({folder, hosts, webApiHost, pages}, packetLog, log);
//   kept.SetRemember(options.rememberSignIn);
//   switch (kept.SignInAtStart().outcome) { … }
//   kept.SignedIn();      // the player signed in through the window
//   kept.Renew();         // whenever the cookies may have changed

#include "util/text.h"
#include "web/sign_in_pages.h"
#include "web/zone_login.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace xy {
class KeptSignIn;
class PacketLog;
class StatusLog;
} // namespace xy

namespace xy::play {

class KeptSignInController : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString folder;    // the working folder
        QStringList hosts; // the game's hosts, whose cookies are kept
        Text webApiHost;   // where the zone login is asked
        SignInPages pages; // the login page tells an expired sign-in from a closed game
    };

    KeptSignInController(Settings settings, PacketLog& packetLog, StatusLog& log,
                         QObject* parent = nullptr);
    // What the last web answers changed is kept for the next start.
    ~KeptSignInController() override;

    // 记住登录 as the options say it now.
    void SetRemember(bool on) { m_remember = on; }
    bool Remember() const { return m_remember; }
    // The options were saved: on, the sign-in is kept from now on; off, what was kept goes.
    void OptionsApplied(bool remember);

    enum class Start {
        None,     // nothing kept (or 记住登录 off): the sign-in window as always
        SignedIn, // the kept cookies gave a login key: TakeLogin() holds the answer
        NotNow,   // the kept sign-in holds, but the game is closed or the network is down:
                  // TakeLogin() holds the key-less answer, which says so
        Expired,  // the server no longer knows the kept sign-in: a person must sign in
        Refused,  // the kept file is not used (line says why): a person must sign in
    };
    struct StartResult {
        Start outcome = Start::None;
        QString line; // for the status log and stderr; empty when there is nothing to say
    };
    // Restores the kept cookies and asks the zone login with them once (and the login page when
    // it gives no key). Blocks for the web calls.
    StartResult SignInAtStart();
    // A sign-in handed in while one is needed (a new file in the folder, xingye-ctl sign-in):
    // checked (the game's hosts only, not expired), put into the jar and tried with the zone
    // login at once. SignedIn or NotNow: taken, kept and TakeLogin() holds the answer; Refused:
    // line says why in words for the status log and the push message, and the jar is as before.
    StartResult TakeOffered(const QByteArray& content);
    // The zone login's answer of the start, once.
    std::optional<LoginValues> TakeLogin() { return std::exchange(m_login, std::nullopt); }
    // This run began with the kept sign-in, without the sign-in helper.
    bool Used() const { return m_used; }

    // The player has signed in through the sign-in window: kept again (also after 退出登录).
    void SignedIn();
    // The web session was lost: nothing is written until the next sign-in.
    void SignInLost() { m_signedIn = false; }
    // Writes the file anew when the cookies have changed (记住登录 on, signed in, not forgotten);
    // from the first call on also once a minute.
    void Renew();
    // 退出登录: the file, its leftovers and the browser profile go; this run keeps nothing until
    // a new sign-in. False with the reason when something could not go.
    bool Forget(QString* why = nullptr);
    // The sign-in helper has ended after 退出登录: what its browser wrote last goes as well.
    void ForgetAgainIfForgotten();
    bool Forgotten() const { return m_forgotten; }

    // The browser profile's folder for the sign-in helper (empty: it keeps nothing).
    QString PrepareBrowserProfile(QString* why = nullptr) const;
    QString FilePath() const;

private:
    void UpdateMasking();
    // The zone login with the jar as it is now, and the login page when it gives no key.
    StartResult LoginWithJar();

    Settings m_settings;
    PacketLog& m_packetLog;
    StatusLog& m_log;
    std::unique_ptr<KeptSignIn> m_kept;
    QTimer m_renewTimer;
    std::optional<LoginValues> m_login;
    bool m_remember = true;
    bool m_used = false;
    bool m_signedIn = false;
    bool m_forgotten = false;   // 退出登录 in this run: nothing is kept until a new sign-in
    bool m_renewFailed = false; // the last renewal could not write the file (said once)
    bool m_checkSessionOnly = false; // a new sign-in whose cookies have not been looked at yet
};

} // namespace xy::play
