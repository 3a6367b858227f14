#include "sign_in_display.h"

#include "util/delay.h"
#include "util/private_file.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iterator>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

constexpr int kStopWaitMs = 3000;
constexpr qint64 kKeptSignInLimit = 64 * 1024;
constexpr qsizetype kErrorTail = 4096;
const QString kKeptSignIn = u"sign-in.cookies"_s;
const QString kFolderPattern = u"xingye-sign-in-"_s;

// An X authority entry for any display (family "wild", no number), so that the cookie is known
// before the server has chosen its display number: the server reads every entry of its -auth
// file, and a client takes an entry without a number for whatever display it opens.
QByteArray AuthorityEntry(const QByteArray& cookie) {
    QByteArray entry;
    const auto put16 = [&entry](int value) {
        entry.append(static_cast<char>((value >> 8) & 0xff));
        entry.append(static_cast<char>(value & 0xff));
    };
    const auto putText = [&](const QByteArray& text) {
        put16(static_cast<int>(text.size()));
        entry.append(text);
    };
    put16(0xffff);
    putText({});
    putText({});
    putText("MIT-MAGIC-COOKIE-1");
    putText(cookie);
    return entry;
}

QByteArray RandomBytes(int count) {
    QByteArray bytes(count, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

} // namespace

void RemoveDisplayLeftovers() {
    const QFileInfoList folders =
        QDir::temp().entryInfoList({kFolderPattern + u"*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        // One just made may not hold its lock yet.
        if (folder.isSymLink() || folder.ownerId() != ::geteuid() ||
            folder.lastModified().secsTo(QDateTime::currentDateTime()) < 60)
            continue;
        QLockFile lock(QDir(folder.filePath()).filePath(u"lock"_s));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        QDir(folder.filePath()).removeRecursively();
    }
}

bool SignInDisplaySetup::Complete() const {
    for (const QString& program : {xvfb, vncServer, signIn}) {
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            return false;
    }
    return true;
}

SignInDisplaySetup FindSignInDisplaySetup(const QString& besideFolder) {
    SignInDisplaySetup setup;
    setup.xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
    setup.vncServer = QStandardPaths::findExecutable(u"x11vnc"_s);
    const QDir beside(besideFolder);
    if (QFileInfo(beside.filePath(u"xingye-signin"_s)).isExecutable())
        setup.signIn = beside.filePath(u"xingye"_s);
    return setup;
}

namespace {

struct OutcomeWords {
    SignInDisplay::Outcome outcome;
    QString name;
    QString shown;
};

const OutcomeWords& WordsOf(SignInDisplay::Outcome outcome) {
    using Outcome = SignInDisplay::Outcome;
    static const OutcomeWords kWords[] = {
        {Outcome::Kept, u"kept"_s, u"登录已保存，账号会接着玩"_s},
        {Outcome::NotKept, u"not-kept"_s, u"登录窗口已关闭，登录没有保存"_s},
        {Outcome::Failed, u"failed"_s, u"登录窗口无法运行"_s},
        {Outcome::Unused, u"unused"_s, u"登录窗口 10 分钟没有使用，已关闭"_s},
        {Outcome::Ended, u"ended"_s, u"登录窗口已关闭"_s},
    };
    for (const OutcomeWords& words : kWords) {
        if (words.outcome == outcome)
            return words;
    }
    return kWords[std::size(kWords) - 1];
}

} // namespace

QString OutcomeName(SignInDisplay::Outcome outcome) {
    return WordsOf(outcome).name;
}

QString OutcomeText(SignInDisplay::Outcome outcome) {
    return WordsOf(outcome).shown;
}

SignInDisplay::SignInDisplay(SignInDisplaySetup setup, AccountFolder account, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_account(std::move(account)) {}

SignInDisplay::~SignInDisplay() {
    StopChildren();
}

QString SignInDisplay::VncSocket() const {
    return m_folder ? m_folder->filePath(u"vnc"_s) : QString();
}

QProcess* SignInDisplay::Child(const QString& what) {
    auto* process = new QProcess(this);
    process->setObjectName(what);
    // A fleet killed outright takes its displays with it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(process, &QProcess::errorOccurred, this, [this, what](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            End(Outcome::Failed);
    });
    return process;
}

bool SignInDisplay::Begin(QString* why) {
    // A short path under the temporary folder: a unix socket's name holds at most 107 bytes.
    m_folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(kFolderPattern + u"XXXXXX"_s));
    const QString authority = m_folder->isValid() ? m_folder->filePath(u"xauth"_s) : QString();
    // Held while the display runs: a folder whose lock nobody holds is a leftover.
    if (m_folder->isValid()) {
        m_lock = std::make_unique<QLockFile>(m_folder->filePath(u"lock"_s));
        m_lock->setStaleLockTime(0);
        m_lock->tryLock(0);
    }
    if (authority.isEmpty() || !WritePrivateFile(authority, AuthorityEntry(RandomBytes(16)), why) ||
        !QDir().mkdir(m_folder->filePath(u"workdir"_s))) {
        if (why->isEmpty())
            *why = u"无法建立登录用的临时文件夹"_s;
        return false;
    }
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    connect(m_idle, &QTimer::timeout, this, [this] { End(Outcome::Unused); });
    m_idle->start(ScaledMs(m_setup.idleMs));

    m_xvfb = Child(u"Xvfb"_s);
    m_xvfb->setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb->setStandardErrorFile(QProcess::nullDevice());
    connect(m_xvfb, &QProcess::readyReadStandardOutput, this, &SignInDisplay::OnDisplayNumber);
    connect(m_xvfb, &QProcess::finished, this, [this] { End(Outcome::Failed); });
    // -displayfd: the server takes a free number itself and tells it, so two never race for one.
    m_xvfb->start(m_setup.xvfb,
                  {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-auth"_s, authority,
                   u"-screen"_s, u"0"_s, u"%1x%2x24"_s.arg(m_setup.width).arg(m_setup.height)});
    return true;
}

void SignInDisplay::OnDisplayNumber() {
    m_displayDigits += m_xvfb->readAllStandardOutput();
    if (m_vnc)
        return;
    if (!m_displayDigits.contains('\n')) {
        if (m_displayDigits.size() > 16)
            End(Outcome::Failed);
        return;
    }
    bool number = false;
    m_displayDigits.trimmed().toUInt(&number);
    if (!number) {
        End(Outcome::Failed);
        return;
    }
    const QString display = u":"_s + QString::fromLatin1(m_displayDigits.trimmed());
    const QString authority = m_folder->filePath(u"xauth"_s);

    m_vnc = Child(u"x11vnc"_s);
    m_vnc->setProcessChannelMode(QProcess::SeparateChannels);
    m_vnc->setStandardOutputFile(QProcess::nullDevice());
    m_vnc->setStandardErrorFile(QProcess::nullDevice());
    connect(m_vnc, &QProcess::finished, this, [this] { End(Outcome::Failed); });
    // Only the socket in the private folder: no TCP port at all, so no password is needed.
    m_vnc->start(m_setup.vncServer,
                 {u"-display"_s, display, u"-auth"_s, authority, u"-unixsock"_s, VncSocket(),
                  u"-rfbport"_s, u"0"_s, u"-forever"_s, u"-shared"_s, u"-nopw"_s, u"-norc"_s,
                  u"-quiet"_s, u"-noxdamage"_s});

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"XAUTHORITY"_s, authority);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    m_signIn = Child(u"sign-in"_s);
    m_signIn->setProcessEnvironment(environment);
    m_signIn->setProcessChannelMode(QProcess::SeparateChannels);
    m_signIn->setStandardOutputFile(QProcess::nullDevice());
    // Why a sign-in was not kept (a browser engine that will not run as root, say) is said on
    // the fleet's standard error; the program never writes a secret there.
    connect(m_signIn, &QProcess::readyReadStandardError, this, [this] {
        m_signInErrors = (m_signInErrors + m_signIn->readAllStandardError()).right(kErrorTail);
    });
    connect(m_signIn, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        OnSignInEnded(status == QProcess::NormalExit ? exitCode : -1);
    });
    QStringList arguments{u"--sign-in-only"_s, u"--workdir"_s, m_folder->filePath(u"workdir"_s)};
    if (!m_account.config.isEmpty())
        arguments << u"--config"_s << m_account.config;
    m_signIn->start(m_setup.signIn, arguments);
}

void SignInDisplay::OnSignInEnded(int exitCode) {
    if (m_ended)
        return;
    const QString made = QDir(m_folder->filePath(u"workdir"_s)).filePath(kKeptSignIn);
    const PrivateFileRead read = ReadPrivateFile(made, kKeptSignInLimit);
    if (exitCode != 0 || read.outcome != PrivateFileRead::Read) {
        const QString name = QFileInfo(m_account.path).fileName();
        for (const QByteArray& line : m_signInErrors.split('\n')) {
            if (!line.trimmed().isEmpty())
                std::fprintf(stderr, "%s: %s\n", qUtf8Printable(name), line.constData());
        }
        End(Outcome::NotKept);
        return;
    }
    // Written beside the account's own file and renamed over it: its waiting client sees one
    // whole new file.
    QString why;
    if (!WritePrivateFile(QDir(m_account.path).filePath(kKeptSignIn), read.bytes, &why)) {
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(
                         u"%1：登录无法保存：%2"_s.arg(QFileInfo(m_account.path).fileName(), why)));
        End(Outcome::Failed);
        return;
    }
    End(Outcome::Kept);
}

void SignInDisplay::Touch() {
    if (m_idle && !m_ended)
        m_idle->start(ScaledMs(m_setup.idleMs));
}

void SignInDisplay::StopChildren() {
    // The sign-in first, then the servers it drew on; each is asked, then made to end.
    const QList<QProcess*> children{m_signIn, m_vnc, m_xvfb};
    for (QProcess* child : children) {
        if (child) {
            child->disconnect(this);
            if (child->state() != QProcess::NotRunning)
                child->terminate();
        }
    }
    const QDeadlineTimer deadline(kStopWaitMs);
    for (QProcess* child : children) {
        if (child && child->state() != QProcess::NotRunning &&
            !child->waitForFinished(static_cast<int>(deadline.remainingTime()))) {
            child->kill();
            child->waitForFinished(kStopWaitMs);
        }
    }
    // The private folder holds the browser's profile and the cookie of the display.
    m_lock.reset();
    m_folder.reset();
}

void SignInDisplay::End(Outcome outcome) {
    if (m_ended)
        return;
    m_ended = true;
    if (m_idle)
        m_idle->stop();
    StopChildren();
    Q_EMIT finished(outcome);
}

} // namespace xy::fleet
