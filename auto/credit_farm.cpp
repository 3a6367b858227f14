#include "credit_farm.h"

#include "net/command_codes.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "web/http_request.h"
#include "web/plain_download.h"
#include "web/zone_login.h"

#include <array>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

namespace xy {

namespace {

constexpr std::array<CreditProject, 3> kProjects{{
    {"50", "2054"}, // 刷智慧 [宠物道具店]
    {"99", "2058"}, // 刷魅力 [皇家舞会]
    {"16", "2017"}, // 刷体能 [夹娃娃机]
}};

constexpr int kRoundMs = 1000;
constexpr int kAfterCycleMs = 200;
// How long going away waits for a cycle to end; only an award call in progress takes longer.
constexpr auto kEndWait = std::chrono::milliseconds(1000);

CreditAward AwardOf(const Text& gameId, const AwardAnswer& answer) {
    int game = 0;
    std::from_chars(gameId.data(), gameId.data() + gameId.size(), game);
    return {.gameId = game,
            .succeeded = answer.Succeeded(),
            .money = answer.money,
            .credits = answer.credits,
            .power = answer.stamina,
            .intellect = answer.intellect,
            .charm = answer.charm};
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

// What the cycle workers share with the farm. A worker keeps it alive, so a farm may go away
// while a cycle waits for the game site; the cycle then finds the gate closed and ends.
struct CreditFarm::Shared {
    RunContext* ctx;
    StatusLog* log;
    Settings settings;
    Hooks hooks;

    // Held while a worker uses ctx, log or the hooks; closed for good when the farm goes away.
    std::mutex gate;
    bool open = true;
    // Requested when the farm goes away: it cuts the pauses short.
    std::stop_source ending;

    mutable std::mutex mutex;
    std::condition_variable workerEnded;
    bool running = false;
    int generation = 0; // a new one for every start
    Text gameId;
    int workers = 0;
    CreditTotals totals;

    template <typename Use> bool Through(Use&& use) {
        std::lock_guard lock(gate);
        if (!open)
            return false;
        use();
        return true;
    }

    void EndWorker() {
        {
            std::lock_guard lock(mutex);
            --workers;
        }
        workerEnded.notify_all();
    }

    void SpawnWorker(const std::shared_ptr<Shared>& self) {
        PrepareHttp();
        ++workers;
        try {
            std::thread([self] { self->Cycles(); }).detach();
        } catch (const std::system_error&) {
            --workers;
            running = false;
        }
    }

    // The farm was stopped: this worker ends with the stop's log line.
    void EndStopped(std::unique_lock<std::mutex>& lock) {
        --workers;
        lock.unlock();
        workerEnded.notify_all();
        Through([&] { log->AppendLog(GBK("刷学分停止")); });
    }

    // One cycle after another until a check finds the farm stopped.
    void Cycles() {
        for (;;) {
            int cycleGeneration = 0;
            Text cycleGameId;
            {
                std::lock_guard lock(mutex);
                cycleGeneration = generation;
                cycleGameId = gameId;
            }
            if (!Through([&] {
                    ctx->sender.SendPacket(CommandHeader(Command::CreditStart),
                                           CreditCycleStartBody(cycleGameId));
                }))
                return EndWorker();

            bool takenOver = false;
            bool cut = false; // by a lost connection: abandoned, a fresh cycle follows
            for (int round = 1; round <= kCreditRoundsPerCycle && !takenOver && !cut; ++round) {
                if (!Delay(kRoundMs, ending.get_token()))
                    return EndWorker();
                if (!Through([&] {
                        if (hooks.progress)
                            hooks.progress(round);
                    }))
                    return EndWorker();
                std::unique_lock lock(mutex);
                if (!running)
                    return EndStopped(lock);
                // Stopped and started again within the second: this worker goes on for the new
                // start with a fresh cycle, so that no second worker runs beside it.
                takenOver = generation != cycleGeneration;
                cut = ctx->automation.connectionDown.load() != 0;
            }
            if (takenOver)
                continue;
            if (cut) {
                if (!WaitForConnection())
                    return;
                continue;
            }

            Text queryTail;
            if (!Through([&] { queryTail = ctx->session.Values().awardQueryTail; }))
                return EndWorker();
            const Bytes body =
                PlainDownload(AwardAddress(settings.gameSite, cycleGameId, queryTail),
                              settings.httpTimeoutSeconds);
            const AwardAnswer answer = ParseAwardAnswer(GbkFromUtf8(TextFromBytes(body)));
            if (!answer.Succeeded() && !RenewLogin())
                return;

            CreditTotals shown;
            {
                std::lock_guard lock(mutex);
                totals.Add(answer);
                shown = totals;
            }
            if (!Through([&] {
                    if (RunEvents* events = ctx->events.load())
                        events->CreditCycleFinished(AwardOf(cycleGameId, answer));
                    if (hooks.totals)
                        hooks.totals(shown);
                    ctx->sender.SendPacket(CommandHeader(Command::CreditEnd), kCreditCycleEndBody);
                }))
                return EndWorker();
            if (!Delay(kAfterCycleMs, ending.get_token()))
                return EndWorker();
        }
    }

    // While the connection is down nothing is sent; false when the worker has ended meanwhile
    // (the farm stopped, or the program is ending).
    bool WaitForConnection() {
        while (ctx->automation.connectionDown.load() != 0) {
            if (!Delay(kRoundMs, ending.get_token())) {
                EndWorker();
                return false;
            }
            std::unique_lock lock(mutex);
            if (!running) {
                EndStopped(lock);
                return false;
            }
        }
        return true;
    }

    // The zone login again, for a new login key, award query tail and session prefix. Without a
    // key the program cannot go on: farming ends and loginLost says so.
    bool RenewLogin() {
        LoginValues values = FetchZoneLogin(settings.webApiHost, settings.httpTimeoutSeconds);
        if (!values.loginKey.empty()) {
            if (Through([&] { ctx->session.Replace(std::move(values)); }))
                return true;
            EndWorker();
            return false;
        }
        {
            std::lock_guard lock(mutex);
            running = false;
        }
        EndWorker();
        Through([&] {
            if (hooks.loginLost)
                hooks.loginLost();
        });
        return false;
    }
};

CreditFarm::CreditFarm(RunContext& ctx, StatusLog& log, Settings settings, Hooks hooks)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->ctx = &ctx;
    m_shared->log = &log;
    m_shared->settings = std::move(settings);
    m_shared->hooks = std::move(hooks);
}

CreditFarm::~CreditFarm() {
    {
        std::lock_guard lock(m_shared->gate);
        m_shared->open = false;
    }
    m_shared->ending.request_stop();
    std::unique_lock lock(m_shared->mutex);
    m_shared->running = false;
    // A worker in the middle of an award call may take longer; it ends by itself once it sees
    // the gate closed, and never waits for anyone.
    m_shared->workerEnded.wait_for(lock, kEndWait, [&] { return m_shared->workers == 0; });
}

void CreditFarm::Start(const Text& gameId) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->running = true;
    ++m_shared->generation;
    m_shared->gameId = gameId;
    if (m_shared->workers == 0)
        m_shared->SpawnWorker(m_shared);
}

void CreditFarm::Stop() {
    std::lock_guard lock(m_shared->mutex);
    m_shared->running = false;
}

bool CreditFarm::Running() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->running;
}

CreditTotals CreditFarm::Totals() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->totals;
}

int CreditFarm::Workers() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->workers;
}

} // namespace xy
