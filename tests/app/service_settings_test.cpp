// The service settings: config.ini, section [services]; no built-in hosts.

#include "app/config_placeholders.h"
#include "app/service_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xy::app;

namespace {

// Checks the values that stand for nothing configured: every text and the zone list empty, and the
// port 443, since a number has no empty state.
void ExpectEmpty(const ServiceSettings& s) {
    EXPECT_TRUE(s.loginHost.isEmpty());
    EXPECT_TRUE(s.gameSite.isEmpty());
    EXPECT_TRUE(s.webApiHost.isEmpty());
    EXPECT_TRUE(s.resourceBase.isEmpty());
    EXPECT_TRUE(s.updateFileUrl.isEmpty());
    EXPECT_TRUE(s.updatePackageUrl.isEmpty());
    EXPECT_TRUE(s.startupPageUrl.isEmpty());
    EXPECT_TRUE(s.zoneHost.isEmpty());
    EXPECT_TRUE(s.zoneDomain.isEmpty());
    EXPECT_EQ(s.zonePort, 443);
    EXPECT_TRUE(s.alternateZones.isEmpty());
    EXPECT_TRUE(s.caption.isEmpty());
}

// Each key gets a value of its own, so a value stored in the wrong field fails the test.
TEST(ServiceSettings, ReadsEveryKey) {
    const ServiceSettings s = ParseServiceSettings(
        "[services]\n"
        "login_host = login.example.test\n"
        "game_site = game.example.test\n"
        "web_api_host = api.example.test\n"
        "resource_base = http://res.example.test:8080\n"
        "update_file_url = http://maker.example.test/3.txt\n"
        "update_package_url = http://maker.example.test/xywg.zip\n"
        "startup_page_url = http://start.example.test/\n"
        "zone_host = 127.0.0.1\n"
        "zone_domain = zones.example.test\n"
        "zone_port = 4443\n"
        "alternate_zones = 000436111a22208BE333, 000437111b222 08BE333 ,000438111c22208BE333\n"
        "caption = 星野王国挂机助手 —— 作者, 网站\n");
    EXPECT_EQ(s.loginHost, u"login.example.test"_s);
    EXPECT_EQ(s.gameSite, u"game.example.test"_s);
    EXPECT_EQ(s.webApiHost, u"api.example.test"_s);
    EXPECT_EQ(s.resourceBase, u"http://res.example.test:8080"_s);
    EXPECT_EQ(s.updateFileUrl, u"http://maker.example.test/3.txt"_s);
    EXPECT_EQ(s.updatePackageUrl, u"http://maker.example.test/xywg.zip"_s);
    EXPECT_EQ(s.startupPageUrl, u"http://start.example.test/"_s);
    EXPECT_EQ(s.zoneHost, u"127.0.0.1"_s);
    EXPECT_EQ(s.zoneDomain, u"zones.example.test"_s);
    EXPECT_EQ(s.zonePort, 4443);
    // The list is split at commas and each entry loses the spaces around it, while a space inside
    // an entry stays, as in the second one.
    EXPECT_EQ(s.alternateZones, (QStringList{u"000436111a22208BE333"_s, u"000437111b222 08BE333"_s,
                                             u"000438111c22208BE333"_s}));
    EXPECT_EQ(s.caption, u"星野王国挂机助手 —— 作者, 网站"_s) << "a comma does not split it";
}

// Neither a path with no file behind it nor an empty path is an error; both give the same
// defaults.
TEST(ServiceSettings, AMissingFileGivesEmptyValues) {
    QTemporaryDir dir;
    ExpectEmpty(LoadServiceSettings(dir.filePath(u"config.ini"_s)));
    ExpectEmpty(LoadServiceSettings({}));
}

// Keys left out keep their defaults beside one that is set, and the equals sign needs no spaces
// around it.
TEST(ServiceSettings, MissingKeysAreEmptyAndThePortIs443) {
    const ServiceSettings s = ParseServiceSettings("[services]\nzone_host=10.0.0.1\n");
    EXPECT_EQ(s.zoneHost, u"10.0.0.1"_s);
    EXPECT_TRUE(s.loginHost.isEmpty());
    EXPECT_EQ(s.zonePort, 443);
    EXPECT_TRUE(s.alternateZones.isEmpty());
}

// A key counts only between the [services] heading and the next heading. The first two login_host
// lines come too early and game_site too late. Section and key names match in any case, so
// [Services] and LOGIN_HOST are accepted.
TEST(ServiceSettings, ReadsOnlyTheServicesSection) {
    const ServiceSettings s = ParseServiceSettings("login_host = outside\n"
                                                   "[other]\nlogin_host = other\n"
                                                   "[Services]\nLOGIN_HOST = inside\n"
                                                   "[more]\ngame_site = more\n");
    EXPECT_EQ(s.loginHost, u"inside"_s);
    EXPECT_TRUE(s.gameSite.isEmpty());
}

// One text with the oddities of a hand-edited file: a byte order mark, Windows line ends, both
// comment signs, a line without an equals sign and a key with no value. None of them may disturb
// the keys around them.
TEST(ServiceSettings, SkipsCommentsAndKeepsQuotedValues) {
    const ServiceSettings s = ParseServiceSettings("\xEF\xBB\xBF; settings\r\n"
                                                   "[services]\r\n"
                                                   "# a comment\r\n"
                                                   "caption = \"  spaced  \"\r\n"
                                                   "game_site=a\r\n"
                                                   "game_site=b\r\n"
                                                   "not a key line\r\n"
                                                   "zone_domain =\r\n");
    // The quotes are taken off, but the spaces they enclose survive the trimming.
    EXPECT_EQ(s.caption, u"  spaced  "_s);
    EXPECT_EQ(s.gameSite, u"b"_s) << "the last value counts";
    EXPECT_TRUE(s.zoneDomain.isEmpty());
}

// All the leading marks must be skipped, not just the first; otherwise the heading would not be
// recognised and the port would stay at 443.
TEST(ServiceSettings, ASectionAfterSeveralByteOrderMarksIsRead) {
    const ServiceSettings s =
        ParseServiceSettings("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[services]\nzone_port = 8443\n");
    EXPECT_EQ(s.zonePort, 8443);
}

// A port that is not a number, is zero, lies above 65535 or is empty falls back to the default
// instead of being cut to fit or left at 0.
TEST(ServiceSettings, ABadPortGives443) {
    for (const char* port :
         {"zone_port = http", "zone_port = 0", "zone_port = 70000", "zone_port ="}) {
        // Names the port line in a failure message, as the four cases share one check.
        SCOPED_TRACE(port);
        EXPECT_EQ(ParseServiceSettings(QByteArray("[services]\n") + port).zonePort, 443);
    }
}

TEST(ServiceSettings, LoadsAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"my.ini"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[services]\nstartup_page_url = http://start.test/\n");
    // Closing writes out QFile's buffer, so the loader, which opens the file by its path, sees the
    // whole text.
    file.close();
    EXPECT_EQ(LoadServiceSettings(path).startupPageUrl, u"http://start.test/"_s);
}

TEST(ServiceSettings, OfAHugeFileOnlyTheStartIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"config.ini"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[services]\nzone_host = 127.0.0.1\n");
    // Nothing but NULs up to 64 MiB (a sparse file), then a key that is past the limit.
    ASSERT_TRUE(file.resize(64 << 20));
    // Resizing does not move the write position, which is still just after zone_host. Without this
    // seek, game_site would land near the start, be read, and fail the last check.
    ASSERT_TRUE(file.seek(64 << 20));
    file.write("\ngame_site = game.example.test\n");
    file.close();
    const ServiceSettings settings = LoadServiceSettings(path);
    // The newline after the address ends its line, so the NULs that follow do not become part of
    // the value.
    EXPECT_EQ(settings.zoneHost, u"127.0.0.1"_s);
    EXPECT_TRUE(settings.gameSite.isEmpty());
}

// One row of the table below: settings text and the keys expected to be reported for it.
struct PlaceholderCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    const char* ini;
    // Compared as a list, so the order counts as well as the keys.
    QStringList keys;
};

class ConfigPlaceholders : public testing::TestWithParam<PlaceholderCase> {};

// The example's domain under any key, with a port, a path or in capitals, is still the example's;
// real names, addresses and other reserved names are the player's.
TEST_P(ConfigPlaceholders, AreFoundUnderEveryKey) {
    const PlaceholderCase& c = GetParam();
    EXPECT_EQ(PlaceholderKeys(ParseServiceSettings(c.ini)), c.keys);
}

// The domain must match as whole labels at the end of the host: zone.example.invalid is reported,
// but myexample.invalid has no dot before the domain, and example.invalid.game.test merely starts
// with it. Rows with an empty list check that nothing is reported by mistake.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigPlaceholders,
    testing::Values(
        PlaceholderCase{"none", "[services]\n", {}},
        PlaceholderCase{"real_hosts",
                        "[services]\nlogin_host = login.game.test\nzone_host = 127.0.0.1\n"
                        "update_file_url = http://maker.test/3.txt\n",
                        {}},
        PlaceholderCase{"one_left",
                        "[services]\nlogin_host = login.game.test\n"
                        "zone_host = zone.example.invalid\n",
                        {u"zone_host"_s}},
        PlaceholderCase{"with_a_port",
                        "[services]\nlogin_host = Login.EXAMPLE.invalid:8080\n",
                        {u"login_host"_s}},
        PlaceholderCase{
            "the_bare_domain", "[services]\nzone_domain = example.invalid\n", {u"zone_domain"_s}},
        PlaceholderCase{"addresses",
                        "[services]\nresource_base = http://res.example.invalid\n"
                        "update_file_url = https://update.example.invalid:81/3.txt\n"
                        "startup_page_url = http://start.example.invalid/\n",
                        {u"resource_base"_s, u"update_file_url"_s, u"startup_page_url"_s}},
        PlaceholderCase{"a_name_that_only_ends_alike",
                        "[services]\nlogin_host = myexample.invalid\n"
                        "game_site = example.invalid.game.test\n",
                        {}}),
    [](const testing::TestParamInfo<PlaceholderCase>& info) {
        // Names each run after its row, such as one_left, where googletest would otherwise use a
        // number.
        return std::string(info.param.name);
    });

// The table's runs are registered under Table/ConfigPlaceholders, so this plain test can use the
// same suite name.
TEST(ConfigPlaceholders, TheMessageSaysItAndNamesTheFileAndTheKeys) {
    // With no keys to report the message is empty, so there is nothing to show. Otherwise it
    // starts with the bare file name, then gives the full path and the keys on a second line.
    EXPECT_TRUE(PlaceholderMessage(u"/home/p/config.ini"_s, {}).isEmpty());
    EXPECT_EQ(PlaceholderMessage(u"/home/p/config.ini"_s, {u"login_host"_s, u"zone_host"_s}),
              u"config.ini 里还是例子中的占位地址，请填上真实地址\n"
              u"/home/p/config.ini：login_host、zone_host"_s);
}

} // namespace
