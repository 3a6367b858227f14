/*
 * Fetches pet pictures on a worker and hands them back through a child object of the receiver,
 * whose life decides whether a result is still delivered.
 */
#include "pet_picture_fetcher.h"

#include "http_request.h"
#include "pet_picture_cache.h"
#include "util/off_thread.h"

namespace xy {

PetPictureFetcher::PetPictureFetcher(QObject* receiver, QString cacheFolder, Text resourceBase)
    : m_deliveries(new QObject(receiver)), m_cacheFolder(std::move(cacheFolder)),
      m_resourceBase(std::move(resourceBase)) {}

PetPictureFetcher::~PetPictureFetcher() {
    // Null when the receiver has already destroyed its child; deleting null does nothing.
    delete m_deliveries.data();
}

void PetPictureFetcher::Fetch(std::vector<Text> numbers, Done done) {
    if (m_deliveries.isNull())
        return;
    // Must precede the worker, because FetchPetPicture may send a request from it.
    PrepareHttp();
    // No thread: the pictures stay as they are until the next list.
    RunOffThread(
        m_deliveries.data(),
        [folder = m_cacheFolder, base = m_resourceBase, numbers = std::move(numbers)] {
            std::vector<Bytes> pictures;
            pictures.reserve(numbers.size());
            for (const Text& number : numbers)
                pictures.push_back(FetchPetPicture(folder, base, number));
            return pictures;
        },
        std::move(done));
}

} // namespace xy
