// The diagnostics bundle of a folder: what it holds, what it never holds, every known secret
// masked in every form, the size cap cutting the oldest lines first, missing and unreadable
// files named in its README, and the zip the user's alone.

#include "diag/bundle.h"
#include "diag/log_tail.h"
#include "diag/secret_mask.h"
#include "zip_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace xy::diag;
using namespace Qt::StringLiterals;

namespace {

void Write(const QString& path, const QByteArray& bytes, bool secret = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray Entry(const Bundle& bundle, const QString& name) {
    for (const BundleFile& file : bundle.files)
        if (file.name == name)
            return file.bytes;
    return {};
}

struct MaskCase {
    const char* name;
    const char* text;
    const char* masked;
};

class Masking : public testing::TestWithParam<MaskCase> {};

TEST_P(Masking, HidesSecretsKnownOrMarked) {
    SecretMask mask;
    mask.AddSecret("K3Y-VALUE");
    mask.AddSecret("P@SS/WORD");
    mask.AddSecret("abc"); // too short to mask by value
    EXPECT_EQ(mask.Apply(GetParam().text), QByteArray(GetParam().masked));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Masking,
    testing::Values(
        MaskCase{"known_value", "sent K3Y-VALUE twice: K3Y-VALUE",
                 "sent ********* twice: *********"},
        MaskCase{"as_upper_hex", "00AB4B33592D56414C5545FF", "00AB******************FF"},
        MaskCase{"as_lower_hex", "4b33592d56414c5545", "******************"},
        MaskCase{"percent_encoded", "v=P%40SS%2FWORD", "v=*************"},
        MaskCase{"short_values_stay", "abc abc", "abc abc"},
        MaskCase{"address_query", "GET http://h.example.invalid/a/b?tail=XYZ&n=1 ok",
                 "GET http://h.example.invalid/a/b?************ ok"},
        MaskCase{"address_without_query", "see https://h.example.invalid/page.",
                 "see https://h.example.invalid/page."},
        MaskCase{"marked_ini_values",
                 "fleet_token = abc\nPassword=xy\n; token = kept comment\nname = abc\n",
                 "fleet_token = ***\nPassword=**\n; token = kept comment\nname = abc\n"}),
    [](const testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST(LogTail, KeepsTheLastMinutesAcrossMidnight) {
    const QByteArray log = "23:40:00.000 old\n23:50:00.000 in\nno time\n00:04:00.000 last\n";
    EXPECT_EQ(LastMinutes(log, 15), QByteArray("23:50:00.000 in\nno time\n00:04:00.000 last\n"));
    EXPECT_EQ(LastMinutes("no times here\n", 15), QByteArray("no times here\n"));
}

class FolderBundle : public testing::Test {
protected:
    void SetUp() override {
        folder = dir.filePath(u"account-1"_s);
        QDir().mkpath(folder);
    }
    QString File(const QString& name) const { return QDir(folder).filePath(name); }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(FolderBundle, NeverHoldsTheSecretFilesAndMasksTheirValuesEverywhere) {
    Write(File(u"sign-in.cookies"_s),
          "# kept\n#HttpOnly_.game.example.invalid\tTRUE\t/\tFALSE\t1999999999\tsid\t"
          "C00KIE-SECRET-1\n",
          true);
    Write(File(u"push-secrets.ini"_s), "bark.key = PUSH%2BKEY-2\nmail.password = MAIL-PASS-3\n",
          true);
    QDir().mkpath(File(u"browser"_s));
    Write(File(u"browser/Cookies"_s), "C00KIE-SECRET-1");
    Write(File(u"options.ini"_s), "[push]\nwebhook_url = https://hook.example.invalid/HOOKPATH-4"
                                  "?k=HOOKQUERY-5\n");
    Write(File(u"config.ini"_s), "[server]\nlogin_host = login.example.invalid\n"
                                 "fleet_token = FLEET-TOKEN-6\n");
    Write(File(u"status.log"_s), "推送失败：https://hook.example.invalid/HOOKPATH-4 PUSH+KEY-2\n");
    Write(File(u"packets.log"_s), "12:00:00.000 C->S 000B0069 X 24 " +
                                      QByteArray("C00KIE-SECRET-1").toHex().toUpper() +
                                      " | MAIL-PASS-3\n");

    BundleOptions options{.folder = folder};
    options.status = QJsonObject{{u"ok"_s, true}, {u"last_log"_s, u"FLEET-TOKEN-6"_s}};
    const Bundle bundle = MakeBundle(options);
    const QString zip = dir.filePath(u"bundle.zip"_s);
    QString error;
    ASSERT_TRUE(WriteBundleZip(bundle, zip, &error)) << error.toStdString();
    const auto entries = UnpackZip(zip);
    QStringList names;
    for (const auto& [name, bytes] : entries) {
        names.append(name);
        for (const char* secret : {"C00KIE-SECRET-1", "PUSH+KEY-2", "PUSH%2BKEY-2", "MAIL-PASS-3",
                                   "HOOKPATH-4", "HOOKQUERY-5", "FLEET-TOKEN-6"})
            EXPECT_FALSE(ShowsSecret(bytes, secret)) << name.toStdString() << ": " << secret;
    }
    EXPECT_EQ(names, (QStringList{u"README.txt"_s, u"versions.txt"_s, u"status.json"_s,
                                  u"statistics.txt"_s, u"options.ini"_s, u"config.ini"_s,
                                  u"status.log"_s, u"packets.log"_s}));
    // What is left is still readable.
    EXPECT_TRUE(Entry(bundle, u"options.ini"_s).contains("https://hook.example.invalid"));
    EXPECT_TRUE(Entry(bundle, u"config.ini"_s).contains("login.example.invalid"));
    const QString readme = QString::fromUtf8(Entry(bundle, u"README.txt"_s));
    EXPECT_TRUE(readme.contains(u"plan.ini：没有这个文件"_s)) << readme.toStdString();
    EXPECT_TRUE(readme.contains(u"client.log：没有这个文件"_s));
    EXPECT_TRUE(readme.contains(u"从不收入：sign-in.cookies"_s));
    // The player's report can be seen again on the simulator.
    EXPECT_TRUE(readme.contains(u"xingye-sim --replay"_s));
}

TEST_F(FolderBundle, IsCutToItsLimitOldestFirstAndSaysSo) {
    QByteArray log;
    for (int i = 0; log.size() < 3 * 1024 * 1024; ++i)
        log += "line " + QByteArray::number(i).rightJustified(8, '0') + " of the status log\n";
    Write(File(u"status.log"_s), log);
    Write(File(u"client.log"_s), log);
    BundleOptions options{.folder = folder};
    options.sizeLimit = 2 * 1024 * 1024;
    const Bundle bundle = MakeBundle(options);
    EXPECT_LE(bundle.Size(), options.sizeLimit);
    const QByteArray kept = Entry(bundle, u"status.log"_s);
    EXPECT_TRUE(log.endsWith(kept));
    EXPECT_TRUE(kept.startsWith("line ")) << "cut at a line's start";
    EXPECT_FALSE(kept.contains("line 00000000 "));
    const QString readme = QString::fromUtf8(Entry(bundle, u"README.txt"_s));
    EXPECT_TRUE(readme.contains(u"status.log：截去了最早的"_s)) << readme.toStdString();

    const QString zip = dir.filePath(u"big.zip"_s);
    ASSERT_TRUE(WriteBundleZip(bundle, zip));
    EXPECT_LE(QFileInfo(zip).size(), options.sizeLimit);
}

TEST_F(FolderBundle, NamesUnreadableFilesAndGoesOn) {
    // A folder where a file should be cannot be read by anyone, root included.
    QDir().mkpath(File(u"plan.ini"_s));
    QDir().mkpath(File(u"status.log"_s));
    Write(File(u"options.ini"_s), "[play]\n");
    const Bundle bundle = MakeBundle({.folder = folder});
    const QString readme = QString::fromUtf8(Entry(bundle, u"README.txt"_s));
    EXPECT_TRUE(readme.contains(u"plan.ini：无法读取"_s)) << readme.toStdString();
    EXPECT_TRUE(readme.contains(u"status.log：无法读取"_s)) << readme.toStdString();
    EXPECT_EQ(Entry(bundle, u"options.ini"_s), QByteArray("[play]\n"));
}

TEST_F(FolderBundle, ZipIsTheUsersAloneWhateverTheUmask) {
    const mode_t before = ::umask(0);
    const Bundle bundle = MakeBundle({.folder = folder});
    const QString zip = dir.filePath(u"bundle.zip"_s);
    const bool written = WriteBundleZip(bundle, zip);
    ::umask(before);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(zip).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({u"bundle.zip*"_s}, QDir::Files).size(), 1);
    EXPECT_FALSE(WriteBundleZip(bundle, dir.filePath(u"no-such-folder/b.zip"_s)));
}

TEST_F(FolderBundle, AnEmptyOrMissingFolderStillGivesABundle) {
    const Bundle bundle = MakeBundle({.folder = dir.filePath(u"nothing-here"_s)});
    const QString readme = QString::fromUtf8(Entry(bundle, u"README.txt"_s));
    for (const char* name : {"options.ini", "plan.ini", "config.ini", "status.log", "client.log",
                             "packets.log", "status.json"})
        EXPECT_TRUE(readme.contains(QString::fromLatin1(name) + u'：')) << name;
}

} // namespace
