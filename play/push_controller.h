#pragma once

// The push messages of a client: the outbox and its channels from the working folder, the sink
// that the run's context tells its news to, the daily digest, and the button 测试 of the page
// 通知. It outlives the loops (they tell it their news from their threads).
//
//   PushController push(folder, ctx, log);          // before the loops, destroyed after them
//   push.LoggedIn(account, statisticsDatabase);     // once the account is known

#include "control/status_news.h"
#include "game/run_context.h"
#include "push/push_digest.h"
#include "push/push_news.h"
#include "push/push_outbox.h"
#include "push/push_settings.h"
#include "session/status_log.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace xy::play {

class PushController : public QObject {
    Q_OBJECT
public:
    // ctx.news points at this controller's sink until it is destroyed.
    PushController(const QString& folder, RunContext& ctx, StatusLog& log,
                   QObject* parent = nullptr);
    ~PushController() override;

    // Reads the settings of the folder again and uses them.
    void Load();
    const push::PushSettings& Settings() const { return m_settings; }
    // Writes the [push] sections into options (its caller saves the file) and the secrets file;
    // false with the reason when the secrets could not be written.
    bool Store(PlayOptionsFile& options, const push::PushSettings& settings, QString* reason);
    // Uses settings from now on (after a save).
    void Apply(const push::PushSettings& settings);

    // The account as the player knows it, and its statistics database for the digest.
    void LoggedIn(const QString& account, const QString& statisticsDatabase);

    // One bag list (the pet bag's, after each list): a level-up when the same first pet stands
    // higher than in the list before.
    void PetBagListed(const PetBag& bag);

    // Sends test to the channel off the window thread; done(answer) on the window thread.
    void Test(const push::PushChannel& channel, std::function<void(QString)> done);

    // The end begins: no more news is taken, what is queued goes out meanwhile, and the
    // destructor waits only for what is left of the one deadline. Returns at once, so that the
    // windows can go before anybody waits.
    void BeginEnd();

    // The last news told this session, whether or not a channel is set up (the status's
    // last_news); none before the first. Any thread.
    std::optional<control::StatusNews> LastNews() const;

    push::PushOutbox& Outbox() { return *m_outbox; }
    push::PushNewsSink& News() { return *m_news; }
    push::PushDigest& Digest() { return *m_digest; }

private:
    QString m_folder;
    RunContext& m_ctx;
    StatusLog& m_log;
    push::PushSettings m_settings;
    std::unique_ptr<push::PushOutbox> m_outbox;
    std::unique_ptr<push::PushNewsSink> m_news;
    std::unique_ptr<push::PushDigest> m_digest;
    Text m_firstPet; // species number of the first pet in the last list
    int m_firstLevel = 0;
};

} // namespace xy::play
