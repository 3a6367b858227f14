#pragma once

// A client that needs a sign-in where nobody can make one waits for it: it watches its working
// folder, and a new sign-in.cookies put there (copied from a desktop sign-in) is checked and used
// at once, without a restart; xingye-ctl sign-in hands one over the channel through the same
// checks. A file refused is said (status log, push message) and the client goes on waiting with
// what it had. Plain Qt Core: the windowed client and one without a display share it.
//
//   SignInWait wait(kept, folder, log, news);
//   connect(&wait, &SignInWait::signedIn, …);   // queued: KeptSignInController::TakeLogin()
//   wait.Begin(QStringLiteral("保存的登录已失效"));
//   const QString refusal = wait.Offer(content); // empty: taken

#include "play/kept_sign_in_controller.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

namespace xy {
class PlayerNewsSink;
class StatusLog;
} // namespace xy

namespace xy::play {

class SignInWait : public QObject {
    Q_OBJECT
public:
    SignInWait(KeptSignInController& kept, const QString& folder, StatusLog& log,
               std::atomic<PlayerNewsSink*>& news, QObject* parent = nullptr);

    // Says why and what to do (status log, stderr, the push message sign-in-needed) and watches
    // the folder. The file there now has been looked at already: only a new one counts.
    void Begin(const QString& why);
    bool Waiting() const { return m_waiting; }
    // Off: what the wait says goes to the status log only (a client whose stderr repeats it).
    void SayOnStderr(bool on) { m_sayOnStderr = on; }

    // A sign-in handed over the channel: empty when it was taken (signedIn follows), else the
    // refusal in words for the one who handed it in (also in the status log and a push message).
    QString Offer(const QByteArray& content);

    // What a person does so that this client can sign in: where the file goes, or the command.
    QString WhatToDo() const;

Q_SIGNALS:
    // A sign-in has been taken. gameOpen false: it holds, but the game is closed or its site
    // does not answer, as line says.
    void signedIn(bool gameOpen, const QString& line);

private:
    // The folder or the file changed, or the slow look came round: a new file is tried once.
    void Look();
    void LookSoon();
    QString Try(const QByteArray& content);
    void Refused(const QString& line);
    QByteArray FileSignature() const;

    KeptSignInController& m_kept;
    QString m_folder;
    QString m_file;
    StatusLog& m_log;
    std::atomic<PlayerNewsSink*>& m_news;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;   // a file being copied is looked at once it has stopped changing
    QTimer m_recheck;  // in case the folder cannot be watched (a network file system)
    QByteArray m_seen; // the file as it was last looked at
    bool m_waiting = false;
    bool m_sayOnStderr = true;
};

} // namespace xy::play
