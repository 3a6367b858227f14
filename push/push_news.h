#pragma once

// What a run tells the player away from the machine, turned into messages for the outbox:
// the run's context holds this sink, and anything that has news tells it from any thread.

#include "game/player_news.h"
#include "push/push_message.h"
#include "push/push_outbox.h"

#include <mutex>
#include <optional>

namespace xy::push {

// The message of one piece of news: its title by the event, its text naming the account.
PushMessage MessageOf(const PlayerNews& news, const QString& account, const QString& folder,
                      const QDateTime& time);
QString EventTitle(const QString& event);

class PushNewsSink : public PlayerNewsSink {
public:
    // outbox must outlive this sink; folder: the working folder, named in every message.
    PushNewsSink(PushOutbox& outbox, const QString& folder, PushClock clock);

    // The account as the player knows it ("昵称（12345）"); any thread.
    void SetAccount(const QString& account);
    QString Account() const;
    const QString& Folder() const { return m_folder; }

    // Posts the message whether or not a channel is set up; the last one is kept.
    void Tell(const PlayerNews& news) override;
    // The message of the last news told, none before the first; any thread.
    std::optional<PushMessage> LastMessage() const;

private:
    PushOutbox& m_outbox;
    QString m_folder;
    PushClock m_clock;
    mutable std::mutex m_mutex;
    QString m_account;
    std::optional<PushMessage> m_last;
};

} // namespace xy::push
