#include "pet_picture_fetcher.h"

#include "http_request.h"
#include "pet_picture_cache.h"

#include <system_error>
#include <thread>

namespace xy {

PetPictureFetcher::PetPictureFetcher(QObject* receiver, QString cacheFolder, Text resourceBase)
    : m_mailbox(std::make_shared<Mailbox>()), m_cacheFolder(std::move(cacheFolder)),
      m_resourceBase(std::move(resourceBase)) {
    m_mailbox->receiver = receiver;
}

PetPictureFetcher::~PetPictureFetcher() {
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->receiver = nullptr;
}

void PetPictureFetcher::Fetch(std::vector<Text> numbers, Done done) {
    auto work = [mailbox = m_mailbox, folder = m_cacheFolder, base = m_resourceBase,
                 numbers = std::move(numbers), done = std::move(done)]() mutable {
        std::vector<Bytes> pictures;
        pictures.reserve(numbers.size());
        for (const Text& number : numbers)
            pictures.push_back(FetchPetPicture(folder, base, number));
        // Under the lock the receiver cannot be destroyed while the delivery is queued; Qt drops
        // the queued call if it is destroyed afterwards.
        std::lock_guard lock(mailbox->mutex);
        if (mailbox->receiver == nullptr)
            return;
        QMetaObject::invokeMethod(
            mailbox->receiver,
            [done = std::move(done), pictures = std::move(pictures)]() mutable {
                done(std::move(pictures));
            },
            Qt::QueuedConnection);
    };
    PrepareHttp();
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        // No thread: the pictures stay as they are until the next list.
    }
}

} // namespace xy
