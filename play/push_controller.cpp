/*
 * Builds an outbox, a news sink that feeds it and a digest that uses both, and publishes the sink
 * through ctx.news, the atomic pointer through which news is told. Settings take one path into
 * them: Load() and, after a save, the caller both end in Apply(), which keeps a copy and passes on
 * the channels, rules and digest time. Level-ups come from comparing one bag list with the one
 * before. The end has two steps, BeginEnd() and then the destructor, which calls BeginEnd() itself
 * in case nobody has.
 */
#include "play/push_controller.h"

#include "push/push_test_run.h"
#include "stats/game_clock.h"
#include "util/gbk.h"
#include "util/off_thread.h"

#include <QDateTime>

namespace xy::play {

PushController::PushController(const QString& folder, RunContext& ctx, StatusLog& log,
                               QObject* parent)
    : QObject(parent), m_folder(folder), m_ctx(ctx), m_log(log) {
    // The lambda holds log by reference and runs on channel threads, so log has to outlive the
    // outbox.
    m_outbox = std::make_unique<push::PushOutbox>(push::PushOutbox::Options{
        &stats::GameClockMs,
        // From a channel's thread: the log takes lines from any thread.
        [&log](const QString& line) { log.AppendLog(GbkFromQString(line)); }});
    m_news = std::make_unique<push::PushNewsSink>(*m_outbox, folder, &stats::GameClockMs);
    m_digest = std::make_unique<push::PushDigest>(*m_news, *m_outbox, &stats::GameClockMs, this);
    Load();
    // Published last, with the settings loaded and all three parts made: from here on another
    // thread may load the pointer and call Tell().
    m_ctx.news.store(m_news.get());
}

PushController::~PushController() {
    BeginEnd();
    // The digest was given references to the sink and the outbox, so it goes before either of
    // them.
    m_digest.reset();
    // What is queued still goes out, for a few seconds at most.
    m_outbox.reset();
}

void PushController::BeginEnd() {
    // Cleared only while it still points at this sink; a pointer somebody else has stored since is
    // left alone.
    if (m_ctx.news.load() == m_news.get())
        m_ctx.news.store(nullptr);
    m_digest->SetTime(std::nullopt); // no digest is begun any more
    m_outbox->BeginEnd(std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(push::PushOutbox::kFlushMs));
}

void PushController::Load() {
    QStringList problems;
    const push::PushSettings settings = push::LoadPushSettings(m_folder, &problems);
    for (const QString& problem : problems)
        if (!problem.startsWith(u"选项文件")) // options.ini's own trouble is told by its reader
            m_log.AppendLog(GbkFromQString(problem));
    Apply(settings);
}

void PushController::Apply(const push::PushSettings& settings) {
    // Test() takes its network settings from this copy, so a test begun after this line uses the
    // new ones.
    m_settings = settings;
    m_outbox->Configure(settings.channels, settings.Rules());
    m_digest->SetTime(settings.digestAt);
}

bool PushController::Store(PlayOptionsFile& options, const push::PushSettings& settings,
                           QString* reason) {
    // The secrets go first: if they cannot be written, options has not been touched and the caller
    // has no half-made change to save.
    if (!push::SavePushSecrets(m_folder, settings, reason))
        return false;
    // A client that never used push messages keeps its options.ini as it was.
    if (settings != push::PushSettings{} || options.Sections().contains(u"push"_qs))
        push::WritePushSettings(options, settings);
    return true;
}

void PushController::LoggedIn(const QString& account, const QString& statisticsDatabase) {
    m_news->SetAccount(account);
    m_digest->SetDatabase(statisticsDatabase);
}

std::optional<control::StatusNews> PushController::LastNews() const {
    const std::optional<push::PushMessage> last = m_news->LastMessage();
    if (!last)
        return std::nullopt;
    return control::StatusNews{last->event, last->text, last->time};
}

void PushController::PetBagListed(const PetBag& bag) {
    const PetRecord first = bag.Slot(1);
    bool ok = false;
    const int level = QStringFromGbk(first.level).toInt(&ok);
    // An empty slot or an unreadable level leaves the remembered pet alone, so the next good list
    // is compared with the last good one.
    if (first.number.empty() || !ok)
        return;
    // Compared before m_firstPet is overwritten below. Lists showing the same pet at 30, 31 and 31
    // tell one level-up, to 31; another pet at 50 is only remembered, and so is the very first
    // list.
    const bool samePet = first.number == m_firstPet;
    const int before = std::exchange(m_firstLevel, level);
    m_firstPet = first.number;
    if (!samePet || level <= before)
        return;
    if (PlayerNewsSink* news = m_ctx.news.load())
        news->Tell({QStringLiteral("level-up"),
                    {},
                    QStringLiteral("第一只宠物%1升到了 %2 级")
                        .arg(QStringFromGbk(first.name))
                        .arg(level)});
}

void PushController::Test(const push::PushChannel& channel, std::function<void(QString)> done) {
    const push::PushMessage message = push::TestMessage(m_news->Account(), m_folder);
    const push::NetworkSettings network = m_settings.Rules().network;
    // The work gets copies of the channel, message and network settings, so it reads no member off
    // the window thread and a later Apply() cannot change a test under way.
    const bool started = RunOffThread(
        this,
        [channel, message, network] {
            const std::atomic<bool> never{false};
            return push::Deliver(channel, message, network, never,
                                 QDateTime::currentMSecsSinceEpoch())
                .summary;
        },
        [done = std::move(done)](QString answer) { done(answer); });
    if (!started)
        done(QStringLiteral("无法开始发送"));
}

} // namespace xy::play
