/*
 * Waits for a sign-in that comes either as a file in the working folder or as content given to
 * Offer(); both ways end in Try(). Change notices restart a short settle timer, a slower timer
 * repeats, and both run Look(), which reads the file only when its signature differs from m_seen.
 * A sign-in that is taken ends the wait and emits signedIn, while a refusal is said and the wait
 * goes on. Begin() has to come first: until then Look() does nothing and Offer() refuses.
 */
#include "sign_in_wait.h"

#include "game/player_news.h"
#include "session/status_log.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "util/private_file.h"
#include "web/kept_sign_in.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <sys/stat.h>

namespace xy::play {

namespace {

// A copy (scp, a file manager) writes the file in pieces: it is looked at once it has rested.
constexpr int kSettleMs = 1000;
// A folder that cannot be watched is still looked at now and then.
constexpr int kRecheckMs = 30 * 1000;

} // namespace

SignInWait::SignInWait(KeptSignInController& kept, const QString& folder, StatusLog& log,
                       std::atomic<PlayerNewsSink*>& news, QObject* parent)
    : QObject(parent), m_kept(kept), m_folder(folder),
      m_file(QDir(folder).filePath(KeptSignIn::FileName())), m_log(log), m_news(news) {
    // Single shot, and each start() begins the delay anew: with an unscaled delay, changes at 0,
    // 400 and 900 ms give one look, at 1900 ms.
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &SignInWait::Look);
    connect(&m_recheck, &QTimer::timeout, this, &SignInWait::Look);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SignInWait::LookSoon);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SignInWait::LookSoon);
}

// Both paths go into one arg() call, which fills the places in a single pass, so a path that
// itself contains "%2" stays as it is.
QString SignInWait::WhatToDo() const {
    const QString folder = QDir::toNativeSeparators(m_folder);
    return QStringLiteral("请在有桌面的电脑上运行 xingye --sign-in-only --workdir 文件夹 登录一次"
                          "（勾选“记住我”），把那个文件夹里的 sign-in.cookies 复制到 %1"
                          "（chmod 600），或用 xingye-ctl sign-in %2 --cookies 文件 交给它；"
                          "客户端一直等着，收到后立即继续，不用重启")
        .arg(QDir::toNativeSeparators(m_file), folder);
}

void SignInWait::Begin(const QString& why) {
    const QString line = why + QStringLiteral("。") + WhatToDo();
    m_log.AppendLog(GbkFromQString(line));
    if (m_sayOnStderr)
        std::fprintf(stderr, "xingye: %s\n", line.toLocal8Bit().constData());
    if (PlayerNewsSink* sink = m_news.load())
        sink->Tell({QStringLiteral("sign-in-needed"), QStringLiteral("waiting"), line});
    // A second call while waiting says its reason but keeps m_seen, so a file that arrived in
    // between still counts as new.
    if (m_waiting)
        return;
    m_waiting = true;
    m_seen = FileSignature();
    m_watcher.addPath(m_folder);
    // Only an existing path can be watched; a file made later is added by LookSoon().
    if (QFile::exists(m_file))
        m_watcher.addPath(m_file);
    m_recheck.start(ScaledMs(kRecheckMs));
}

// QFileSystemWatcher drops a file that is deleted or replaced by a rename, so the file is added
// again here whenever it exists but is not watched.
void SignInWait::LookSoon() {
    // The file may have been made just now: its own changes (chmod, a rewrite) count too.
    if (m_waiting && QFile::exists(m_file) && !m_watcher.files().contains(m_file))
        m_watcher.addPath(m_file);
    if (m_waiting)
        m_settle.start(ScaledMs(kSettleMs));
}

// Empty when lstat fails, as it does with no file there. A link is described itself, not its
// target. A chmod after a refusal alters the mode and the change time, so the same content is
// tried once more.
QByteArray SignInWait::FileSignature() const {
    struct stat info {};
    if (::lstat(QFile::encodeName(m_file).constData(), &info) != 0)
        return {};
    // What a copy, a chmod or a chown changes.
    return QByteArray::number(quint64(info.st_ino)) + ' ' +
           QByteArray::number(qint64(info.st_size)) + ' ' +
           QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(info.st_ctim.tv_nsec)) + ' ' +
           QByteArray::number(uint(info.st_mode)) + ' ' + QByteArray::number(uint(info.st_uid));
}

void SignInWait::Look() {
    if (!m_waiting)
        return;
    const QByteArray signature = FileSignature();
    if (signature == m_seen)
        return;
    // Remembered before the read: a refused file is not tried and reported again at each recheck,
    // and a change made during the read still differs at the next look. An empty signature is kept
    // too, so a file put back after a removal counts as new.
    m_seen = signature;
    if (signature.isEmpty())
        return; // gone: nothing to try
    const PrivateFileRead read = ReadPrivateFile(m_file, KeptSignIn::kReadLimit);
    if (read.outcome == PrivateFileRead::Missing)
        return;
    if (read.outcome == PrivateFileRead::Refused) {
        Refused(QStringLiteral("新的登录未使用：%1 %2")
                    .arg(QDir::toNativeSeparators(m_file), read.problem));
        return;
    }
    // The returned refusal can be dropped here, since Refused() has already said it.
    Try(read.bytes);
}

QString SignInWait::Offer(const QByteArray& content) {
    if (!m_waiting)
        return QStringLiteral("客户端现在不需要登录");
    return Try(content);
}

QString SignInWait::Try(const QByteArray& content) {
    const KeptSignInController::StartResult result = m_kept.TakeOffered(content);
    if (result.outcome == KeptSignInController::Start::Refused) {
        Refused(result.line);
        return result.line;
    }
    // Everything is put to rest before signedIn is emitted, so a slot called directly may start a
    // new wait with Begin().
    m_waiting = false;
    m_settle.stop();
    m_recheck.stop();
    // removePaths() warns about an empty list, hence the two checks.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_seen = FileSignature();
    m_log.AppendLog(GBK("已收到新的登录，继续"));
    Q_EMIT signedIn(result.outcome == KeptSignInController::Start::SignedIn, result.line);
    return {};
}

void SignInWait::Refused(const QString& line) {
    // Still waiting, with what was there before.
    const QString said = line + QStringLiteral("。仍在等待新的登录");
    m_log.AppendLog(GbkFromQString(said));
    if (m_sayOnStderr)
        std::fprintf(stderr, "xingye: %s\n", said.toLocal8Bit().constData());
    if (PlayerNewsSink* sink = m_news.load())
        sink->Tell({QStringLiteral("sign-in-needed"), QStringLiteral("refused"),
                    said + QStringLiteral("。") + WhatToDo()});
}

} // namespace xy::play
