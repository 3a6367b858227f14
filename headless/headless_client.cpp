#include "headless_client.h"

#include "app/client_phase.h"
#include "app/end_program.h"
#include "app/kept_sign_in_setup.h"
#include "auto/reconnector.h"
#include "net/packet_log_file.h"
#include "play/kept_sign_in_controller.h"
#include "play/push_controller.h"
#include "play/sign_in_request.h"
#include "play/sign_in_wait.h"
#include "play/unattended_play_controller.h"
#include "session/zone_client.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "util/heap_keeper.h"
#include "util/heap_trim.h"
#include "util/message_line.h"

#include <QTimer>

#include <cstdio>

namespace xy::headless {

namespace {

// The login's pages and lists have come and gone by then; what they left free in the heap goes
// back to the system once, instead of staying with the client for the whole run.
constexpr int kSettledAfterLoginMs = 30000;

void ToStderr(const QString& line) {
    std::fprintf(stderr, "xingye-headless: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

HeadlessClient::HeadlessClient(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_pages(MakeSignInPages(m_options.services.loginHost, m_options.services.gameSite)) {
    if (!m_options.packetLogFile.isEmpty()) {
        // Trouble with the file is told in the status log, which stderr repeats.
        m_packetLogFile =
            std::make_unique<PacketLogFile>(m_options.packetLogFile, [this](const QString& line) {
                m_log.AppendLog(GbkFromQString(line));
            });
        if (m_packetLogFile->IsOpen())
            m_ctx.packetLog.SetSink(m_packetLogFile.get());
    }
    m_log.SetSink(this);
    // What the main window's box would show, line by line, and its 当前状态.
    connect(&m_log, &StatusLog::lineWritten, this,
            [](const Text& line) { ToStderr(QStringFromGbk(line)); });
    connect(&m_log, &StatusLog::activityChanged, this,
            [](const QString& activity) { ToStderr(QStringLiteral("当前状态：") + activity); });
    m_push = std::make_unique<play::PushController>(m_options.folder.root, m_ctx, m_log);
    m_loops = std::make_unique<HeadlessLoops>(
        HeadlessLoops::Settings{m_options.folder, m_options.services}, m_ctx, m_log, *this,
        [this] { return m_loggedIn && m_ctx.link.IsConnected(); });
    m_unattended =
        std::make_unique<play::UnattendedPlayController>(m_options.folder.root, m_ctx, m_log);
    m_unattended->SetPush(m_push.get());
    m_loops->Watch(*m_unattended);
    connect(m_unattended.get(), &play::UnattendedPlayController::signInNeeded, this,
            &HeadlessClient::OnSignInNeededDuringPlay);
    // The wait for a sign-in file tells the push message itself, saying what to do.
    m_unattended->SetSignInWaited([this] { return !m_options.exitWhenSignInNeeded; });
    app::KeptSignInParts kept = app::MakeKeptSignIn(m_options.folder.root, m_options.services,
                                                    m_pages, m_ctx, m_log, *m_unattended);
    m_keptSignIn = std::move(kept.kept);
    m_signInWait = std::move(kept.wait);
    m_signInWait->SayOnStderr(false); // stderr repeats the status log
    // Queued: the file was taken inside a channel request or a timer of the wait's own.
    connect(m_signInWait.get(), &play::SignInWait::signedIn, this, &HeadlessClient::OnWaitedSignIn,
            Qt::QueuedConnection);
}

HeadlessClient::~HeadlessClient() {
    // What the last web answers changed is kept for the next start.
    m_signInWait.reset();
    m_keptSignIn.reset();
    // It watches the loops and reconnects through the zone client.
    m_unattended.reset();
    // The loops send and log through the context and the log: they stop first. Their
    // statistics are written to the end once nothing reports any more.
    m_loops.reset();
    // Nothing tells news any more: what is queued goes out.
    if (m_push)
        m_push->BeginEnd();
    m_zone.reset();
    m_log.SetSink(nullptr);
    // What is left of the push messages' one deadline is waited for here.
    m_push.reset();
    // Nothing sends any more: the file gets what is queued and is closed.
    m_ctx.packetLog.SetSink(nullptr);
    m_packetLogFile.reset();
}

bool HeadlessClient::PacketLogFileOpen() const {
    return m_options.packetLogFile.isEmpty() || (m_packetLogFile && m_packetLogFile->IsOpen());
}

void HeadlessClient::Say(const QString& line) {
    m_log.AppendLog(GbkFromQString(line));
}

play::ClientPhase HeadlessClient::CurrentPhase() const {
    return app::PhaseOf({m_ending, m_signInWait && m_signInWait->Waiting(), false, m_loggedIn,
                         m_ctx.link.IsConnected(), Reconnection()});
}

Reconnector* HeadlessClient::Reconnection() const {
    return m_unattended ? m_unattended->Reconnection() : nullptr;
}

std::optional<stats::StatsSummary> HeadlessClient::SessionSummary() const {
    return m_loops->SessionSummary();
}

std::optional<stats::StatsSummary> HeadlessClient::StatisticsFigures() const {
    return m_loops->StatisticsFigures();
}

QJsonValue HeadlessClient::PlanStatus() const {
    return m_loops->PlanStatus();
}

bool HeadlessClient::StartPlan(QString* reason) {
    return m_loops->StartPlan(reason);
}

void HeadlessClient::StopPlan() {
    m_loops->StopPlan();
}

bool HeadlessClient::StopCreditFarming() {
    return m_loops->StopCreditFarming();
}

qint64 HeadlessClient::PushFailures() const {
    return m_push->Outbox().GivenUp();
}

QJsonObject HeadlessClient::AnswerSignIn(const control::Request& request) {
    return play::SignInAnswer(*m_signInWait, request);
}

void HeadlessClient::EndAsAsked() {
    MarkEnding();
    // After the answer has gone.
    QTimer::singleShot(0, this, [this] { EndProgram(0); });
}

void HeadlessClient::ShowMessage(const QString& text, const QString& title) {
    const QString line = OneLineMessage(text);
    Say(title.isEmpty() || title == kDefaultMessageTitle ? line : title + line);
}

void HeadlessClient::EndProgram(int exitCode) {
    // A request to end is no refusal of the game's.
    if (m_endAsked)
        exitCode = 0;
    m_ending = true;
    if (m_unattended)
        m_unattended->ProgramEnding();
    app::EndProgram(exitCode);
}

void HeadlessClient::SetMainTitle(const QString& title) {
    // A start that waited for the game knows its account only with the first login.
    if (!m_loggedIn)
        StartAccount();
    const Text nickname = m_ctx.profile.Get().nickname;
    const QString number = QStringFromGbk(m_ctx.session.Values().accountNumber);
    m_push->News().SetAccount(
        nickname.empty() ? number
                         : QStringLiteral("%1（%2）").arg(QStringFromGbk(nickname), number));
    if (m_loggedIn)
        return;
    m_loggedIn = true;
    ToStderr(QStringLiteral("已登录：") + title);
    QTimer::singleShot(ScaledMs(kSettledAfterLoginMs), this, &ReturnFreedHeapMemory);
    // And once an hour for as long as the client plays.
    new HeapKeeper({}, this);
    Q_EMIT loggedIn();
}

} // namespace xy::headless
