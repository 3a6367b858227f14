#pragma once

// One message to one channel, now, on the calling thread: the request, the transfer and what the
// service answered, in words for the player (the button 测试, --push-test, the status log).

#include "push/push_channel.h"
#include "push/push_message.h"
#include "push/push_transfer.h"

#include <atomic>

namespace xy::push {

struct DeliveryResult {
    bool delivered = false;
    // Whether trying again later may help (the network, a 5xx, a busy service); a refused key
    // stays refused.
    bool worthRetrying = false;
    // A sentence for the player first ("已送达", "推送服务没有收下这条消息：…"), then the HTTP
    // status and the first 200 characters of the answer, or for a failed transfer curl's own
    // words in brackets. Never holds a secret.
    QString summary;
};

DeliveryResult Deliver(const PushChannel& channel, const PushMessage& message,
                       const NetworkSettings& network, const std::atomic<bool>& abandoned,
                       qint64 nowMs);

// The service's answer in words, from what came back (public for the tests).
DeliveryResult JudgeAnswer(const PushChannel& channel, const TransferAnswer& answer);

// The whole e-mail: headers and body, UTF-8, CR LF.
QByteArray MailContent(const PushChannel& channel, const PushMessage& message);

} // namespace xy::push
