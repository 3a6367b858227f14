#pragma once

// client-ended: a client started from the accounts window ended by itself. The message goes
// out through the push channels of that client's own working folder, as the client would send
// it; each folder keeps its outbox, so that a message waiting for a retry is not lost.

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

namespace xy::push {
class PushOutbox;
}

namespace xy::accounts {

class ClientEndedNews : public QObject {
    Q_OBJECT
public:
    explicit ClientEndedNews(QObject* parent = nullptr);
    ~ClientEndedNews() override;

    void Tell(const QString& folder, int exitCode, bool crashed);

private:
    QHash<QString, std::shared_ptr<push::PushOutbox>> m_outboxes;
};

} // namespace xy::accounts
