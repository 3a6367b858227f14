// The kept sign-in's file: made user-only before its first byte, holding only the game's lasting
// cookies, refused when others may read it, renewed only when the cookies change, and deleted
// with the browser's profile.

#include "net/packet_log.h"
#include "web/cookie_store.h"
#include "web/kept_sign_in.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/support/file_mode.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace xy;

using test::ModeOf;

namespace {

const QUrl kGame(QStringLiteral("http://game.test:8080/iframe.html"));

QNetworkCookie Lasting(const QByteArray& name, const QByteArray& value,
                       const QString& domain = {}) {
    QNetworkCookie cookie(name, value);
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
    cookie.setPath(QStringLiteral("/"));
    if (!domain.isEmpty())
        cookie.setDomain(domain);
    return cookie;
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KeptSignInFile : public testing::Test {
protected:
    void SetUp() override {
        CookieStore::Instance().Clear();
        // A wide umask must not widen the file.
        oldMask = ::umask(0);
    }
    void TearDown() override {
        ::umask(oldMask);
        CookieStore::Instance().Clear();
    }
    KeptSignIn Kept() const {
        return KeptSignIn(dir.path(),
                          {QStringLiteral("login.test:8080"), QStringLiteral("game.test:8080")});
    }

    QTemporaryDir dir;
    mode_t oldMask = 0;
};

TEST_F(KeptSignInFile, KeepsOnlyTheGamesLastingCookiesInAUserOnlyFile) {
    auto& jar = CookieStore::Instance();
    ASSERT_TRUE(jar.Add(Lasting("xy_skey", "session-secret-value"), kGame));
    ASSERT_TRUE(jar.Add(Lasting("xy_uin", "o123456", QStringLiteral(".game.test")), kGame));
    ASSERT_TRUE(jar.Add(QNetworkCookie("xy_tab", "this-browser-only"), kGame)); // no expiry
    ASSERT_TRUE(jar.Add(Lasting("tracker", "elsewhere"), QUrl(QStringLiteral("http://ads.test/"))));
    KeptSignIn kept = Kept();
    ASSERT_TRUE(kept.Renew());

    EXPECT_EQ(ModeOf(kept.FilePath()), 0600u);
    const QByteArray file = Read(kept.FilePath());
    EXPECT_TRUE(file.contains("session-secret-value"));
    EXPECT_TRUE(file.contains("o123456"));
    EXPECT_FALSE(file.contains("this-browser-only"));
    EXPECT_FALSE(file.contains("elsewhere"));
    // Nothing is left beside it from the write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{KeptSignIn::FileName()});

    // A new run: the jar is empty until the file is restored.
    jar.Clear();
    KeptSignIn next = Kept();
    EXPECT_EQ(next.Restore(), KeptSignIn::Restored::Yes);
    bool found = false;
    for (const QByteArray& line : jar.Lines())
        found = found || line.endsWith("\tsession-secret-value");
    EXPECT_TRUE(found);
    const std::vector<Text> values = next.Values();
    EXPECT_NE(std::find(values.begin(), values.end(), "session-secret-value"), values.end());
}

TEST_F(KeptSignInFile, AFileOthersCanReadIsNotUsedAndSaysWhy) {
    ASSERT_TRUE(CookieStore::Instance().Add(Lasting("xy_skey", "session-secret-value"), kGame));
    KeptSignIn kept = Kept();
    ASSERT_TRUE(kept.Renew());
    CookieStore::Instance().Clear();
    struct Case {
        unsigned mode;
        const char* shown;
    };
    for (const Case c : {Case{0644, "0644"}, Case{0640, "0640"}, Case{0604, "0604"}}) {
        SCOPED_TRACE(c.shown);
        ASSERT_EQ(::chmod(QFile::encodeName(kept.FilePath()).constData(), c.mode), 0);
        QString why;
        KeptSignIn next = Kept();
        EXPECT_EQ(next.Restore(&why), KeptSignIn::Restored::Refused);
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.shown))) << why.toStdString();
        EXPECT_TRUE(CookieStore::Instance().Lines().empty());
    }
    // A link to the file is not followed.
    ASSERT_EQ(::chmod(QFile::encodeName(kept.FilePath()).constData(), 0600), 0);
    QTemporaryDir other;
    ASSERT_TRUE(QFile::link(kept.FilePath(), other.filePath(KeptSignIn::FileName())));
    KeptSignIn linked(other.path(), {QStringLiteral("game.test:8080")});
    EXPECT_EQ(linked.Restore(), KeptSignIn::Restored::Refused);
    EXPECT_TRUE(CookieStore::Instance().Lines().empty());
}

TEST_F(KeptSignInFile, RenewedOnlyWhenTheCookiesChange) {
    ASSERT_TRUE(CookieStore::Instance().Add(Lasting("xy_skey", "first-value"), kGame));
    KeptSignIn kept = Kept();
    ASSERT_TRUE(kept.Renew());
    const QDateTime written = QFileInfo(kept.FilePath()).lastModified();
    const ino_t inode = [&] {
        struct stat info {};
        ::stat(QFile::encodeName(kept.FilePath()).constData(), &info);
        return info.st_ino;
    }();
    ASSERT_TRUE(kept.Renew()); // unchanged: not written again
    struct stat info {};
    ::stat(QFile::encodeName(kept.FilePath()).constData(), &info);
    EXPECT_EQ(info.st_ino, inode);
    EXPECT_EQ(QFileInfo(kept.FilePath()).lastModified(), written);

    ASSERT_TRUE(CookieStore::Instance().Add(Lasting("xy_skey", "second-value"), kGame));
    ASSERT_TRUE(kept.Renew());
    const QByteArray file = Read(kept.FilePath());
    EXPECT_TRUE(file.contains("second-value"));
    EXPECT_FALSE(file.contains("first-value"));
    EXPECT_EQ(ModeOf(kept.FilePath()), 0600u);
}

TEST_F(KeptSignInFile, ForgetDeletesTheFileAndTheBrowserProfile) {
    ASSERT_TRUE(CookieStore::Instance().Add(Lasting("xy_skey", "session-secret-value"), kGame));
    KeptSignIn kept = Kept();
    ASSERT_TRUE(kept.Renew());
    const QString profile = kept.PrepareBrowserProfile();
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_EQ(ModeOf(profile), 0700u);
    QFile cookies(QDir(profile).filePath(QStringLiteral("Cookies")));
    ASSERT_TRUE(cookies.open(QIODevice::WriteOnly));
    cookies.close();

    EXPECT_TRUE(ForgetKeptSignIn(dir.path()));
    EXPECT_FALSE(QFileInfo::exists(kept.FilePath()));
    EXPECT_FALSE(QFileInfo::exists(profile));
    CookieStore::Instance().Clear();
    EXPECT_EQ(Kept().Restore(), KeptSignIn::Restored::None);
}

// A line the cookie jar takes and then drops (its secure field is empty) is no kept sign-in.
TEST_F(KeptSignInFile, ALineTheJarDropsIsNoKeptSignIn) {
    KeptSignIn kept = Kept();
    QFile file(kept.FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    file.write(".game.test\tTRUE\t/\t\t4102444800\txy_skey\tmade-up-value\n");
    file.close();
    EXPECT_EQ(kept.Restore(), KeptSignIn::Restored::None);
    EXPECT_TRUE(kept.KeptLines().empty());
}

TEST_F(KeptSignInFile, AWiderBrowserProfileIsNarrowed) {
    const QString folder = dir.filePath(KeptSignIn::BrowserFolderName());
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(Kept().PrepareBrowserProfile(), folder);
    EXPECT_EQ(ModeOf(folder), 0700u);
}

// A kill while the file is rewritten leaves its temporary name with the whole cookies: the next
// start and every forget take it away.
TEST_F(KeptSignInFile, ALeftoverOfACutWriteGoesAtTheStartAndWithForget) {
    ASSERT_TRUE(CookieStore::Instance().Add(Lasting("xy_skey", "session-secret-value"), kGame));
    ASSERT_TRUE(Kept().Renew());
    const QString leftover = dir.filePath(KeptSignIn::FileName() + QStringLiteral(".new-Qx81aZ"));
    const QByteArray cookies = Read(dir.filePath(KeptSignIn::FileName()));
    const auto plant = [&] {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cookies);
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    };
    plant();
    CookieStore::Instance().Clear();
    EXPECT_EQ(Kept().Restore(), KeptSignIn::Restored::Yes);
    EXPECT_FALSE(QFileInfo::exists(leftover));

    plant();
    EXPECT_TRUE(ForgetKeptSignIn(dir.path()));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // Also when no kept file is left beside it.
    plant();
    EXPECT_EQ(Kept().Restore(), KeptSignIn::Restored::None);
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

// What stands in the file's place is refused with what it is; a folder there is said to keep the
// sign-in from being kept at all.
TEST_F(KeptSignInFile, WhatIsNotTheUsersOwnFileIsRefusedWithWhatItIs) {
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        const char* said;
    };
    const std::vector<Case> cases{
        {"folder", [](const QString& path) { return QDir().mkdir(path); }, "这次登录也无法保存"},
        {"too large",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) &&
                    file.write(QByteArray(KeptSignIn::kReadLimit + 1, '#')) > 0 &&
                    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         "64 KiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(KeptSignIn::FileName());
        ASSERT_TRUE(c.make(path));
        QString why;
        KeptSignIn kept(folder.path(), {QStringLiteral("game.test:8080")});
        EXPECT_EQ(kept.Restore(&why), KeptSignIn::Restored::Refused);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.said))) << why.toStdString();
    }
}

// An address has no domains: a cookie for ".0.0.1" is not 127.0.0.1's, while one of the host
// itself is.
TEST_F(KeptSignInFile, ACookieOfAnAddressIsKeptOnlyForThatAddress) {
    const qint64 expiry = QDateTime::currentSecsSinceEpoch() + 3600;
    const QByteArray lines = "# kept\n"
                             ".0.0.1\tTRUE\t/\tFALSE\t" +
                             QByteArray::number(expiry) +
                             "\tstray\tstray-value\n"
                             "127.0.0.1\tFALSE\t/\tFALSE\t" +
                             QByteArray::number(expiry) + "\txy_skey\taddress-value\n";
    const QString path = dir.filePath(KeptSignIn::FileName());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    KeptSignIn kept(dir.path(), {QStringLiteral("127.0.0.1:8080")});
    EXPECT_EQ(kept.Restore(), KeptSignIn::Restored::Yes);
    const std::vector<Text> values = kept.Values();
    EXPECT_EQ(values, std::vector<Text>{"address-value"});
}

// 记住我 left unticked on the login page: the game's cookies end with this browser session.
TEST_F(KeptSignInFile, CookiesOfThisSessionOnlyAreToldApart) {
    KeptSignIn kept = Kept();
    EXPECT_FALSE(kept.OnlyForThisSession()); // nothing signed in
    ASSERT_TRUE(CookieStore::Instance().Add(QNetworkCookie("xy_skey", "this-browser-only"), kGame));
    EXPECT_TRUE(kept.OnlyForThisSession());
    ASSERT_TRUE(CookieStore::Instance().Add(Lasting("xy_uin", "o123456"), kGame));
    EXPECT_FALSE(kept.OnlyForThisSession());
}

// The packet log masks every kept cookie's value wherever it travels.
TEST(KeptSignInMasking, ThePacketLogMasksEveryKeptValue) {
    PacketLog log;
    std::vector<std::string> lines;
    struct Sink : PacketLineSink {
        std::vector<std::string>* lines;
        void WriteLine(std::string line) override { lines->push_back(std::move(line)); }
    } sink;
    sink.lines = &lines;
    log.SetSink(&sink);
    log.SetSecretTexts({"session-secret-value"});
    const QByteArray body = "GET /x HTTP/1.1\r\nX-Echo: session-secret-value\r\n";
    QByteArray packet = QByteArray::fromHex("9527000000030001000000000000000000000000");
    packet += body;
    log.LogOutbound(packet.toStdString());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(QByteArray("session-secret-value").toHex().toUpper().toStdString()),
              std::string::npos);
    EXPECT_EQ(lines[0].find("session-secret-value"), std::string::npos);
    log.SetSink(nullptr);
}

} // namespace
