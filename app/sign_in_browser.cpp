/*
 * Runs the sign-in helper as a child process and translates between its pipes and Qt signals.
 * Commands are encoded and written to its input; lines from its output are decoded and emitted as
 * navigations or cookies. Normal exit, crash and failed start all meet in OnEnded, which drains
 * the output and reports the end once. An object serves a single run: after the end, Start does
 * nothing.
 */
#include "sign_in_browser.h"

#include <QCoreApplication>
#include <QDir>

#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace xy::app {
namespace {

// How long the end of the client waits for the helper to close its browser.
constexpr int kHelperEndWaitMs = 3000;

} // namespace

SignInBrowser::SignInBrowser(QString program, QObject* parent)
    : QObject(parent), m_program(std::move(program)) {
    // The helper's diagnostics go where the client's go; its output is the event stream.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &SignInBrowser::OnOutput);
    connect(&m_process, &QProcess::finished, this, &SignInBrowser::OnEnded);
    // QProcess emits no finished() when the program fails to start, so the end is reported from
    // here. A crash does emit finished() and needs nothing more.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            qWarning("xingye: the sign-in helper %s could not be started", qPrintable(m_program));
            OnEnded();
        }
    });
}

SignInBrowser::~SignInBrowser() {
    // First, because waitForFinished can emit signals, and these must not reach an object that is
    // being destroyed.
    m_process.disconnect(this);
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The end of its input tells the helper to finish. One that does not react is killed, so the
    // two waits together can block for about six seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kHelperEndWaitMs)) {
        m_process.kill();
        m_process.waitForFinished(kHelperEndWaitMs);
    }
}

QString SignInBrowser::DefaultProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("xingye-signin"));
}

// Depends on its arguments alone, so each combination can be tried without being root.
QString SignInBrowser::RefusalFor(bool runsAsRoot, const QProcessEnvironment& environment) {
    if (!runsAsRoot)
        return {};
    // Unset, empty and "0" all count as the sandbox being on.
    const QString disable = environment.value(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    if (!disable.isEmpty() && disable != QStringLiteral("0"))
        return {};
    const QStringList flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Compares whole flags: "--no-sandbox" among others matches, a longer flag that merely
    // contains it does not.
    if (flags.contains(QStringLiteral("--no-sandbox")))
        return {};
    return QStringLiteral(
        "登录窗口的浏览器不能以 root 身份运行：它的沙盒保护电脑不受网页伤害，而沙盒在 root "
        "下无法启动。\n请用自己的普通用户启动星野王国挂机助手。一定要用 root 时（例如在容器里），"
        "先设置 QTWEBENGINE_DISABLE_SANDBOX=1 关掉浏览器的沙盒再启动，见使用说明。");
}

QString SignInBrowser::Refusal() {
#ifdef Q_OS_UNIX
    const bool root = ::geteuid() == 0;
#else
    const bool root = false;
#endif
    return RefusalFor(root, QProcessEnvironment::systemEnvironment());
}

void SignInBrowser::Start(const signin::ShowWindow& window, const QString& address,
                          const QString& profileFolder) {
    if (m_process.state() != QProcess::NotRunning || m_ended)
        return;
    // Nothing but the program's name on the command line: what the helper must know comes
    // through its input.
    m_process.start(m_program, {});
    // The profile goes ahead of the window and the address, so the helper knows it before it is
    // asked to show or load anything. QProcess buffers what is written while the program is still
    // starting.
    if (!profileFolder.isEmpty())
        Send(signin::UseProfile{profileFolder});
    Send(window);
    Send(signin::OpenAddress{address});
}

void SignInBrowser::HideBrowser() {
    Send(signin::HideBrowser{});
}

void SignInBrowser::Capture(const QString& file) {
    Send(signin::CaptureWindow{file});
}

void SignInBrowser::Close() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    Send(signin::CloseWindow{});
    // What is already written is still delivered before the channel closes, so the close command
    // is not lost. This returns at once; the end arrives later through OnEnded.
    m_process.closeWriteChannel();
}

bool SignInBrowser::IsRunning() const {
    return m_process.state() != QProcess::NotRunning;
}

qint64 SignInBrowser::ProcessId() const {
    return m_process.processId();
}

// A command for a helper that is not running is dropped silently, so callers such as HideBrowser
// need no check.
void SignInBrowser::Send(const signin::Command& command) {
    if (m_process.state() != QProcess::NotRunning)
        m_process.write(signin::EncodeCommand(command));
}

void SignInBrowser::OnOutput() {
    for (const QByteArray& line : m_reader.Feed(m_process.readAllStandardOutput())) {
        // A malformed line is ignored; the next one is read as usual.
        const std::optional<signin::Event> event = signin::DecodeEvent(line);
        if (!event)
            continue;
        if (const auto* navigation = std::get_if<signin::Navigated>(&*event))
            Q_EMIT navigated(navigation->address);
        else if (const auto* cookie = std::get_if<signin::CookieSet>(&*event))
            Q_EMIT cookieReceived(cookie->cookie, cookie->origin);
    }
}

void SignInBrowser::OnEnded() {
    // Set before the output is drained, so a slot that leads back here during those last events
    // returns at once.
    if (std::exchange(m_ended, true))
        return;
    // Events written just before the end still count.
    OnOutput();
    // Comes last, so that a sign-in page or cookie in the final output is seen before the end is.
    Q_EMIT ended();
}

} // namespace xy::app
