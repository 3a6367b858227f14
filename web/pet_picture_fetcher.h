#pragma once

// The pet pictures of a bag list, fetched on a worker of their own: from the picture cache, or from
// the resource server into the cache (FetchPetPicture). The worker works on a copy of the species
// numbers and hands the pictures to the window thread; a fetcher or receiver that is gone by then
// gets nothing, and the program never waits for a worker that is still downloading.

#include "util/text.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace xy {

class PetPictureFetcher {
public:
    // Called on the receiver's thread with one picture per number, in order (empty bytes for a
    // picture that could not be had).
    using Done = std::function<void(std::vector<Bytes> pictures)>;

    // receiver: the window-thread object whose lifetime bounds the delivery. Made on its thread.
    PetPictureFetcher(QObject* receiver, QString cacheFolder, Text resourceBase);
    // Later deliveries are dropped; a worker still running finishes on its own.
    ~PetPictureFetcher();
    PetPictureFetcher(const PetPictureFetcher&) = delete;
    PetPictureFetcher& operator=(const PetPictureFetcher&) = delete;

    // Starts a worker for these numbers and returns at once.
    void Fetch(std::vector<Text> numbers, Done done);

private:
    // A child of the receiver that goes with the fetcher or the receiver, whichever goes first:
    // deliveries are bound to it.
    QPointer<QObject> m_deliveries;
    QString m_cacheFolder;
    Text m_resourceBase;
};

} // namespace xy
