// The pet picture cache: a cached picture of 100 bytes or more is used as it is; anything shorter
// is downloaded again from the resource server and replaces the file, even when the download
// brings nothing.

#include "tests/support/loopback_http_server.h"
#include "web/pet_picture_cache.h"
#include "web/pet_picture_fetcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace xy;
using test::LoopbackHttpServer;

namespace {

// The marker keeps a missing file apart from an empty one, a difference the failed download test
// depends on.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper; the calling test goes on. The bytes reach the disk when
// file is destroyed on return.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct CacheCase {
    const char* name;
    // A value of 0 is not the same as none: it creates an empty file, while none creates no file
    // at all.
    std::optional<int> cachedBytes; // none: no cached file
    bool downloads;
};

class PetPictureCacheTest : public testing::TestWithParam<CacheCase> {};

TEST_P(PetPictureCacheTest, UsesOrReplacesTheCachedFile) {
    const CacheCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("240.jpg"));
    const QByteArray cached(c.cachedBytes.value_or(0), 'c');
    if (c.cachedBytes)
        WriteFile(path, cached);
    const QByteArray served = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(150, 'p');
    LoopbackHttpServer server;
    server.SetDefaultResponse(LoopbackHttpServer::Response(200, "OK", served));

    const Bytes picture = FetchPetPicture(folder.path(), server.Url("").toStdString(), "240");

    const QList<QByteArray> requests = server.RawRequests();
    if (c.downloads) {
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(test::RequestLine(requests[0]), "GET /res/combat/icons/240-.png HTTP/1.1");
        EXPECT_EQ(QByteArray::fromStdString(picture), served);
        EXPECT_EQ(ReadFile(path), served);
    } else {
        EXPECT_TRUE(requests.isEmpty());
        EXPECT_EQ(QByteArray::fromStdString(picture), cached);
        EXPECT_EQ(ReadFile(path), cached);
    }
}

// 99 and 100 sit on either side of the limit, so an off-by-one in the comparison fails one of
// them.
INSTANTIATE_TEST_SUITE_P(Sizes, PetPictureCacheTest,
                         testing::Values(CacheCase{"NoFile", std::nullopt, true},
                                         CacheCase{"Empty", 0, true},
                                         CacheCase{"Bytes99", 99, true},
                                         CacheCase{"Bytes100", 100, false},
                                         CacheCase{"Bytes5000", 5000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PetPictureCacheFailure, AFailedDownloadLeavesAnEmptyFileToTryAgain) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("001.jpg"));
    // One byte short of the limit, so the cached file is not accepted and a download has to be
    // tried.
    WriteFile(path, QByteArray(99, 'c'));
    // Nothing listens on port 1 of the loopback.
    EXPECT_EQ(FetchPetPicture(folder.path(), "http://127.0.0.1:1", "001"), "");
    // The old 99 bytes are gone but the file exists, since ReadFile would return its marker
    // otherwise. At 0 bytes it stays below the limit, so the next call downloads again.
    EXPECT_EQ(ReadFile(path), QByteArray());
}

TEST(PetPictureCacheFailure, ANumberThatIsNoNumberTouchesNothing) {
    QTemporaryDir folder;
    LoopbackHttpServer server;
    for (const char* number : {"", "../240", "24a"})
        EXPECT_EQ(FetchPetPicture(folder.path(), server.Url("").toStdString(), number), "")
            << number;
    EXPECT_TRUE(server.RawRequests().isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// The worker fetches in order and hands the pictures to the receiver's thread.
TEST(PetPictureFetcher, DeliversThePicturesOnTheReceiversThread) {
    QTemporaryDir folder;
    const QByteArray served = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(150, 'p');
    LoopbackHttpServer server;
    server.SetDefaultResponse(LoopbackHttpServer::Response(200, "OK", served));
    QObject receiver;
    PetPictureFetcher fetcher(&receiver, folder.path(), server.Url("").toStdString());
    std::vector<Bytes> got;
    QThread* deliveredOn = nullptr;
    fetcher.Fetch({"001", "", "240"}, [&](std::vector<Bytes> pictures) {
        got = std::move(pictures);
        deliveredOn = QThread::currentThread();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveredOn != nullptr; }, 5000));
    EXPECT_EQ(deliveredOn, receiver.thread());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(QByteArray::fromStdString(got[0]), served);
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(QByteArray::fromStdString(got[2]), served);
    EXPECT_EQ(server.RawRequests().size(), 2);
}

// A receiver that has gone gets nothing; the worker still fills the cache.
TEST(PetPictureFetcher, NothingReachesAGoneFetcher) {
    QTemporaryDir folder;
    LoopbackHttpServer server;
    server.SetDefaultResponse(LoopbackHttpServer::Response(200, "OK", QByteArray(120, 'p')));
    QObject receiver;
    bool delivered = false;
    {
        PetPictureFetcher fetcher(&receiver, folder.path(), server.Url("").toStdString());
        // The server answers only once this thread runs its events, after the fetcher is gone.
        fetcher.Fetch({"239"}, [&](std::vector<Bytes>) { delivered = true; });
    }
    const QString cached = QDir(folder.path()).filePath(QStringLiteral("239.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(cached).size() == 120; }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(delivered);
}

} // namespace
