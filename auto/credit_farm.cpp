#include "credit_farm.h"

#include "net/command_codes.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "util/off_thread.h"
#include "util/wall_clock.h"
#include "web/http_request.h"
#include "web/plain_download.h"
#include "web/zone_login.h"

#include <array>
#include <charconv>

namespace xy {

namespace {

constexpr std::array<CreditProject, 3> kProjects{{
    {"50", "2054"}, // 刷智慧 [宠物道具店]
    {"99", "2058"}, // 刷魅力 [皇家舞会]
    {"16", "2017"}, // 刷体能 [夹娃娃机]
}};

constexpr int kRoundMs = 1000;
constexpr int kAfterCycleMs = 200;

CreditAward AwardOf(const Text& gameId, const AwardAnswer& answer) {
    int game = 0;
    std::from_chars(gameId.data(), gameId.data() + gameId.size(), game);
    return {.gameId = game, .succeeded = answer.Succeeded(), .amounts = answer.amounts};
}

} // namespace

const CreditProject* CreditProjectAt(int slot) {
    if (slot < 0 || slot >= static_cast<int>(kProjects.size()))
        return nullptr;
    return &kProjects[static_cast<std::size_t>(slot)];
}

Text CreditCycleStartBody(const Text& gameId) {
    Text decimal = gameId;
    return ConcatTexts("00000000000000040000", PadWithZeros(ConvertRadix(decimal, 10, 16), 4));
}

CreditFarm::CreditFarm(RunContext& ctx, StatusLog& log, Settings settings, Hooks hooks,
                       LoopState* state)
    : m_ctx(ctx), m_log(log), m_settings(std::move(settings)), m_hooks(std::move(hooks)),
      m_runner(ctx, state) {}

CreditFarm::~CreditFarm() = default;

void CreditFarm::Start(const Text& gameId, bool continueCounts) {
    PrepareHttp();
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_gameId = gameId;
    }
    m_endLogged.store(false);
    m_runner.Start({.run = [this](RunControl& run) { return PlayRun(run); },
                    .stopped = [this] { OnLoopStopped(); }},
                   continueCounts);
}

void CreditFarm::Stop() {
    m_runner.RequestStop();
}

bool CreditFarm::Running() const {
    return m_runner.Running();
}

CreditTotals CreditFarm::Totals() const {
    std::lock_guard lock(m_mutex);
    return m_totals;
}

int CreditFarm::Workers() const {
    return m_runner.Active() ? 1 : 0;
}

// One run: a cycle, and when a stop came while its award was claimed, the start of the next one
// up to its first check, which then ends the loop.
bool CreditFarm::PlayRun(RunControl& run) {
    for (;;) {
        switch (PlayCycle(run)) {
        case CycleEnd::Closed:
            if (run.Running())
                return true;
            continue; // stopped meanwhile: the next cycle still starts and ends at its check
        case CycleEnd::Cut:
            // Nothing more for the cut cycle; a fresh one once the client is back.
            WaitForConnection(run);
            return true;
        case CycleEnd::LoginLost:
            return false;
        case CycleEnd::Stopped:
        case CycleEnd::TakenOver:
        case CycleEnd::Ending:
            return true;
        }
    }
}

CreditFarm::CycleEnd CreditFarm::PlayCycle(RunControl& run) {
    int generation = 0;
    Text gameId;
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
        gameId = m_gameId;
    }
    m_endLogged.store(false); // a line logged before belongs to a stop that was taken back
    m_ctx.sender.SendPacket(CommandHeader(Command::CreditStart), CreditCycleStartBody(gameId));
    for (int round = 1; round <= kCreditRoundsPerCycle; ++round) {
        if (!Delay(kRoundMs, run.StopToken()))
            return CycleEnd::Ending;
        if (m_hooks.progress)
            m_hooks.progress(round);
        if (!run.Running()) {
            LogStop();
            return CycleEnd::Stopped;
        }
        {
            // Stopped and started again within the second: this worker goes on for the new start
            // with a fresh cycle, so that no second worker runs beside it.
            std::lock_guard lock(m_mutex);
            if (m_generation != generation)
                return CycleEnd::TakenOver;
        }
        if (run.ConnectionDown())
            return CycleEnd::Cut;
    }
    return ClaimAward(run, gameId);
}

CreditFarm::CycleEnd CreditFarm::ClaimAward(RunControl& run, const Text& gameId) {
    // The address carries the login key: it goes to the call and nowhere else.
    const Text address =
        AwardAddress(m_settings.gameSite, gameId, m_ctx.session.Values().awardQueryTail);
    const int timeout = m_settings.httpTimeoutSeconds;
    // The call has a worker of its own, so that the program's end need not wait for its answer.
    const std::optional<Bytes> body = AwaitOffThread<Bytes>(
        run.StopToken(), [address, timeout] { return PlainDownload(address, timeout); });
    if (run.StopToken().stop_requested())
        return CycleEnd::Ending;
    const AwardAnswer answer = ParseAwardAnswer(GbkFromUtf8(TextFromBytes(body.value_or(Bytes{}))));
    if (!answer.Succeeded()) {
        const CycleEnd renewed = RenewLogin(run);
        if (renewed != CycleEnd::Closed)
            return renewed;
    }

    CreditTotals shown;
    {
        std::lock_guard lock(m_mutex);
        m_totals.Add(answer.amounts);
        shown = m_totals;
    }
    if (RunEvents* events = m_ctx.events.load())
        events->CreditCycleFinished(AwardOf(gameId, answer));
    m_ctx.progressMs.store(WallClockNow().toMSecsSinceEpoch());
    if (m_hooks.totals)
        m_hooks.totals(shown);
    m_ctx.sender.SendPacket(CommandHeader(Command::CreditEnd), kCreditCycleEndBody);
    if (!Delay(kAfterCycleMs, run.StopToken()))
        return CycleEnd::Ending;
    return CycleEnd::Closed;
}

// Without a key the program cannot go on: farming ends and loginLost says so.
CreditFarm::CycleEnd CreditFarm::RenewLogin(RunControl& run) {
    const Text host = m_settings.webApiHost;
    const int timeout = m_settings.httpTimeoutSeconds;
    std::optional<LoginValues> values = AwaitOffThread<LoginValues>(
        run.StopToken(), [host, timeout] { return FetchZoneLogin(host, timeout); });
    if (run.StopToken().stop_requested())
        return CycleEnd::Ending;
    if (values && !values->loginKey.empty()) {
        m_ctx.session.Replace(std::move(*values));
        return CycleEnd::Closed;
    }
    m_endLogged.store(true);
    m_runner.StopFor(LoopStopCause::Loop, {});
    if (m_hooks.loginLost)
        m_hooks.loginLost();
    return CycleEnd::LoginLost;
}

// While the connection is down nothing is sent; a stop meanwhile ends farming at the next look.
void CreditFarm::WaitForConnection(RunControl& run) {
    while (run.ConnectionDown()) {
        if (!Delay(kRoundMs, run.StopToken()))
            return;
        if (!run.Running()) {
            LogStop();
            return;
        }
    }
}

void CreditFarm::LogStop() {
    m_endLogged.store(true);
    m_log.AppendLog(GBK("刷学分停止"));
}

void CreditFarm::OnLoopStopped() {
    // Stopped while the connection was down and no cycle ran: the stop's line all the same.
    if (!m_endLogged.exchange(false))
        m_log.AppendLog(GBK("刷学分停止"));
}

} // namespace xy
