/*
 * Runs one detail::Core and gives callers its controls, its records and the files a client starts
 * from. Start() keeps the core on the caller's thread, StartInThread() moves it to one of its own,
 * and Stop() undoes either. m_core is null while nothing runs, and getters that read it then
 * answer with an empty or zero value. Sending and closing go through RunOnCore(), which picks the
 * thread; the other setters and getters call the core, its state or its records directly.
 */
#include "sim/simulator.h"

#include "sim/client_config.h"
#include "sim/core.h"
#include "sim/initial_world.h"
#include "sim/messages.h"
#include "sim/sign_in_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSaveFile>
#include <QThread>

#include <thread>

namespace xy::sim {

Simulator::Simulator(SimulatorOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {}

Simulator::~Simulator() {
    Stop();
}

// The core with its world, its signals forwarded to this object (as queued calls when the core
// runs on a thread of its own).
void Simulator::CreateCore() {
    QString error;
    World world = InitialWorld(m_options, &error);
    // No parent is passed, since Qt does not move an object with a parent to another thread;
    // Stop() or a failed Start() deletes the core. The options are copied, not moved, because
    // ClientConfigIni() needs them later.
    m_core = new detail::Core(m_options, std::move(world));
    if (!error.isEmpty()) {
        m_core->Log(QStringLiteral("world: %1 (the demo world is used)").arg(error));
    }
    connect(m_core, &detail::Core::FrameReceived, this, &Simulator::FrameReceived);
    connect(m_core, &detail::Core::WebRequestReceived, this, &Simulator::WebRequestReceived);
    connect(m_core, &detail::Core::EventLogged, this, &Simulator::EventLogged);
}

// The core shares the caller's thread here, so it is served only while that thread handles events,
// as WaitUntil() does. When a core already runs, in either mode, this changes nothing and returns
// true.
bool Simulator::Start() {
    if (m_core) {
        return true;
    }
    CreateCore();
    QString error;
    if (!m_core->Listen(&error)) {
        m_startError = error;
        delete m_core;
        m_core = nullptr;
        return false;
    }
    return true;
}

bool Simulator::StartInThread() {
    if (m_core) {
        return true;
    }
    CreateCore();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("xingye-sim"));
    m_core->moveToThread(m_thread);
    m_thread->start();
    QString error;
    bool listening = false;
    // Listen() runs on the core's thread because Qt sockets and timers belong to the thread that
    // creates them. The call blocks until it is done, which is what lets the lambda write to the
    // locals here.
    QMetaObject::invokeMethod(
        m_core, [&] { listening = m_core->Listen(&error); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        m_startError = error;
        // Stop() also ends the thread, so Shutdown() has to cope with a core whose Listen()
        // failed.
        Stop();
        return false;
    }
    return true;
}

// Does nothing when no core runs, so the destructor can call it after an explicit stop. With a
// thread of its own, it must not be called on that thread: the blocking call would wait for
// itself.
void Simulator::Stop() {
    if (!m_core) {
        return;
    }
    if (m_thread) {
        QThread* home = thread();
        QMetaObject::invokeMethod(
            m_core,
            [this, home] {
                // Both steps run on the core's thread, because Qt lets an object be moved away
                // only by the thread it lives on. The thread is ended after this call, as it has
                // to be alive to carry it out.
                m_core->Shutdown();
                m_core->moveToThread(home); // so that it is deleted on its own thread below
            },
            Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_core;
        delete m_thread;
        m_thread = nullptr;
    } else {
        m_core->Shutdown();
        delete m_core;
    }
    m_core = nullptr;
}

bool Simulator::IsRunning() const {
    return m_core != nullptr;
}

QString Simulator::ErrorText() const {
    return m_startError;
}

// Returns only when the work is done, in both branches, so callers may capture their arguments by
// reference. On the core's own thread the work is called directly, as a blocking call there would
// never return. Without a core the work is dropped.
void Simulator::RunOnCore(const std::function<void()>& work) const {
    if (!m_core) {
        return;
    }
    if (!m_thread || QThread::currentThread() == m_thread) {
        work();
    } else {
        QMetaObject::invokeMethod(m_core, work, Qt::BlockingQueuedConnection);
    }
}

std::uint16_t Simulator::WebPort() const {
    return m_core ? m_core->WebPort() : 0;
}
std::uint16_t Simulator::ZonePort() const {
    return m_core ? m_core->ZonePort() : 0;
}
QString Simulator::WebHostPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(WebPort());
}
QString Simulator::WebBase() const {
    return QStringLiteral("http://") + WebHostPort();
}
QString Simulator::LandingPageUrl() const {
    return WebBase() + QStringLiteral("/iframe.html");
}

QString Simulator::LoginPageUrl() const {
    // As the client builds it: the landing page with "://" written as %3A%2F%2F, nothing else
    // encoded.
    QString encoded = LandingPageUrl();
    encoded.replace(QStringLiteral("://"), QStringLiteral("%3A%2F%2F"));
    // The parts are joined with + because arg() would take the %3 and %2 of the encoded text for
    // its own place markers. The landing page goes in twice, as s_url and as u1 inside
    // qlogin_param.
    return WebBase() +
           QStringLiteral(
               "/cgi-bin/login?link_target=blank&appid=37000201&hide_title_bar=1&s_url=") +
           encoded +
           QStringLiteral("&f_url=loginerroralert&target=parent&qtarget=parent&qlogin_jumpname="
                          "jump&qlogin_param=u1%3D") +
           encoded + QStringLiteral("&css=");
}

QString Simulator::ZoneConnectionText(int zoneNumber) const {
    return ZoneConnectionTextOf(zoneNumber);
}

QString Simulator::ClientConfigIni() const {
    return ClientConfigText(m_options, WebHostPort(), ZonePort());
}

bool Simulator::WriteClientConfig(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The result of the write needs no check: QSaveFile remembers a failed write, and commit()
    // then returns false and leaves an existing file at path as it was.
    file.write(ClientConfigIni().toUtf8());
    return file.commit();
}

bool Simulator::WriteSignIn(const QString& folder, const QString& account, QString* why) {
    QString reason;
    // The null check has to come first, as the state is reached through m_core. An empty account
    // stands for the first one served.
    const bool written =
        m_core != nullptr &&
        WriteSignInFile(m_core->state, QStringLiteral("127.0.0.1"), folder,
                        account.isEmpty() ? Accounts().value(0) : account, &reason);
    if (why != nullptr)
        *why = m_core == nullptr ? QStringLiteral("not started") : reason;
    return written;
}

QStringList Simulator::Accounts() const {
    QStringList accounts;
    if (m_core) {
        for (std::uint32_t account : m_core->state.Accounts()) {
            accounts << QString::number(account);
        }
    }
    return accounts;
}

World Simulator::WorldState() const {
    return m_core ? m_core->state.WorldCopy(m_core->state.Account()) : World{};
}

World Simulator::WorldState(const QString& account) const {
    return m_core ? m_core->state.WorldCopy(SessionPrefixOf(account)) : World{};
}

QByteArray Simulator::LastLoginKey() const {
    return m_core ? m_core->state.LastKey(m_core->state.Account()) : QByteArray();
}

QByteArray Simulator::LastLoginKey(const QString& account) const {
    return m_core ? m_core->state.LastKey(SessionPrefixOf(account)) : QByteArray();
}
QByteArray Simulator::SessionCookieValue() const {
    return m_core ? m_core->state.LastSession() : QByteArray();
}

QList<QByteArray> Simulator::CookieValuesSet() const {
    return m_core ? m_core->state.CookieValuesSet() : QList<QByteArray>{};
}

std::vector<ZoneFrame> Simulator::Frames() const {
    return m_core ? m_core->record.Frames() : std::vector<ZoneFrame>{};
}

std::vector<ZoneFrame> Simulator::FramesWithCommand(std::uint32_t command) const {
    std::vector<ZoneFrame> result;
    // Frames() returns a copy, so moving frames out of it does not touch the record.
    for (ZoneFrame& frame : Frames()) {
        if (frame.command == command) {
            result.push_back(std::move(frame));
        }
    }
    return result;
}

std::size_t Simulator::FrameCount() const {
    return m_core ? m_core->record.FrameCount() : 0;
}
std::vector<ZoneWrite> Simulator::Writes() const {
    return m_core ? m_core->record.Writes() : std::vector<ZoneWrite>{};
}

std::vector<ZoneConnectionInfo> Simulator::Connections() const {
    return m_core ? m_core->record.Connections() : std::vector<ZoneConnectionInfo>{};
}

QByteArray Simulator::LastPreface() const {
    const auto connections = Connections();
    // Goes from the newest connection back and passes over those without a preface, such as one
    // accepted a moment ago that has not sent it yet.
    for (auto it = connections.rbegin(); it != connections.rend(); ++it) {
        if (!it->preface.isEmpty()) {
            return it->preface;
        }
    }
    return {};
}

std::vector<WebRequest> Simulator::WebRequests() const {
    return m_core ? m_core->record.WebRequests() : std::vector<WebRequest>{};
}

int Simulator::WebCallCount(const QByteArray& path) const {
    return m_core ? m_core->record.WebCallCount(path) : 0;
}
int Simulator::BattlesEnded() const {
    return m_core ? m_core->record.BattlesEnded() : 0;
}
// Asks the state, by the account's session prefix, while the total above comes from the record.
int Simulator::BattlesEnded(const QString& account) const {
    return m_core ? m_core->state.BattlesEnded(SessionPrefixOf(account)) : 0;
}

int Simulator::AccountsPlaying(std::chrono::milliseconds within) const {
    // The window is turned into a point in time: a within of 5000 ms asks about everything since
    // five seconds ago.
    return m_core ? m_core->pauses.AccountsPlaying(Clock::now() - within) : 0;
}

QByteArray Simulator::PauseFiguresText() const {
    return m_core ? m_core->pauses.Table(m_core->state.Accounts(), Clock::now()) : QByteArray();
}

bool Simulator::WritePauseFigures(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(PauseFiguresText());
    return file.commit();
}

QStringList Simulator::EventLog() const {
    return m_core ? m_core->record.Events() : QStringList{};
}

void Simulator::ClearRecord() {
    if (m_core) {
        m_core->record.Clear();
        m_core->pauses.Clear();
    }
}

// The condition is tested before the deadline, so it is tested at least once even with a timeout
// of 0, and once more after the last round of events. A timeout of -1 waits without limit.
bool Simulator::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (condition()) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        // Slots and hooks can run in here, so a condition must not rely on anything they may
        // change, the core included.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // no busy loop
    }
}

std::optional<ZoneFrame> Simulator::WaitForFrame(std::uint32_t command, int timeoutMs,
                                                 std::size_t fromIndex) {
    std::optional<ZoneFrame> found;
    WaitUntil(
        [&] {
            // m_core is looked up anew in each round because an event handled during the wait may
            // have stopped the simulator.
            found = m_core ? m_core->record.FindFrame(command, fromIndex) : std::nullopt;
            return found.has_value();
        },
        timeoutMs);
    return found;
}

// Compares the total on record, not what arrives after the call: with two such frames recorded,
// waiting for one more takes a count of 3.
bool Simulator::WaitForFrameCount(std::uint32_t command, std::size_t count, int timeoutMs) {
    return WaitUntil([&] { return m_core && m_core->record.CountFrames(command) >= count; },
                     timeoutMs);
}

bool Simulator::WaitForWriteCount(std::uint32_t command, std::size_t count, int timeoutMs) {
    return WaitUntil([&] { return m_core && m_core->record.CountWrites(command) >= count; },
                     timeoutMs);
}

// A hook set while no core runs is not kept for a later start, so set it after starting. The same
// holds for the setters below that test m_core.
void Simulator::SetReplyHook(ReplyHook hook) {
    if (m_core)
        m_core->SetReplyHook(std::move(hook));
}

void Simulator::SetWebHook(WebHook hook) {
    if (m_core)
        m_core->SetWebHook(std::move(hook));
}

void Simulator::SendRaw(const QByteArray& bytes, int connection) {
    SendWrites({bytes}, 0, connection);
}

void Simulator::SendWrites(const QList<QByteArray>& writes, int gapMs, int connection) {
    RunOnCore([&] { m_core->SendWrites(writes, gapMs, connection); });
}

void Simulator::SendFrame(std::uint32_t command, const QByteArray& payload, std::uint32_t leadWord,
                          int connection) {
    // The prefix is looked up in the same call as the send, so nothing else on the core's thread
    // can come between the two.
    RunOnCore([&] {
        m_core->SendWrites({BuildFrame(command, m_core->PrefixOf(connection), payload, leadWord)},
                           0, connection);
    });
}

void Simulator::CloseZoneConnection(int connection) {
    RunOnCore([&] { m_core->CloseZoneConnection(connection); });
}

void Simulator::SetWorld(const World& world) {
    if (m_core)
        m_core->state.SetWorld(world);
}

void Simulator::FailNextAward() {
    if (m_core)
        m_core->state.FailNextAward();
}

void Simulator::RefuseNextZoneLogins(int count) {
    if (m_core)
        m_core->state.RefuseNextLogins(count);
}

void Simulator::ExpireWebSession() {
    if (m_core)
        m_core->state.ExpireSessions();
}

void Simulator::SetLoginNotice(LoginNotice notice) {
    if (m_core)
        m_core->state.SetLoginNotice(notice);
}

// An unset value is passed on as it is and stays distinct from false.
void Simulator::SetGameClosed(std::optional<bool> closed) {
    if (m_core)
        m_core->state.SetGameClosed(closed);
}

} // namespace xy::sim
