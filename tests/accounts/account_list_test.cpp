// The list of folders as a file: what one window adds and removes another finds there, a folder
// is listed once under any spelling, and each folder's client gets its own config or the list's.

#include "accounts/account_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy::accounts;
using namespace Qt::StringLiterals;

TEST(AccountList, KeepsFoldersAndChoicesInItsFileAtOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder sub does not exist yet, so saving works only if the list makes it.
    const QString file = dir.filePath(u"sub/accounts.ini"_s);
    const QString one = dir.filePath(u"one"_s);
    const QString two = dir.filePath(u"two"_s);
    {
        AccountList list(file);
        EXPECT_TRUE(list.Folders().isEmpty());
        EXPECT_TRUE(list.Add(one));
        EXPECT_TRUE(list.Add(two, u"/etc/xingye/two.ini"_s));
        // Cleaned, two/../one/ is the folder one, already listed.
        EXPECT_FALSE(list.Add(dir.filePath(u"two/../one/"_s))) << "the same folder";
        EXPECT_FALSE(list.Add(u"  "_s));
        list.SetConfig(u"/etc/xingye/config.ini"_s);
        list.SetStartWildOnLaunch(true);
        EXPECT_TRUE(list.Saved());
        // Nothing waits for the end of the program.
        AccountList reader(file);
        ASSERT_EQ(reader.Folders().size(), 2);
        EXPECT_EQ(reader.Folders()[0].path, QDir::cleanPath(one));
        // The folder one was added without a config and falls back to the list's; two keeps its
        // own.
        EXPECT_EQ(reader.ConfigFor(one), u"/etc/xingye/config.ini"_s);
        EXPECT_EQ(reader.ConfigFor(two), u"/etc/xingye/two.ini"_s);
        EXPECT_TRUE(reader.StartWildOnLaunch());
        EXPECT_FALSE(reader.ChartShown());

        // The trailing slash still finds the entry; the second call finds nothing left to remove.
        EXPECT_TRUE(list.Remove(one + u"/"_s));
        EXPECT_FALSE(list.Remove(one));
    }
    AccountList later(file);
    ASSERT_EQ(later.Folders().size(), 1);
    EXPECT_EQ(later.Folders()[0].path, QDir::cleanPath(two));
}

TEST(AccountList, ReadsAHandWrittenFileSkippingEmptyAndRepeatedFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"accounts.ini"_s);
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Entries count from 1, as QSettings writes arrays. Entry 2 is empty and entry 3 is entry 1
    // with a slash, so of four only 1 and 4 remain.
    ini.write("[folders]\nsize=4\n1\\path=/srv/a\n2\\path=\n3\\path=/srv/a/\n4\\path=/srv/b\n"
              "4\\config=/srv/b.ini\n");
    // Closing flushes the text to disk before the list reads it.
    ini.close();
    AccountList list(file);
    ASSERT_EQ(list.Folders().size(), 2);
    EXPECT_EQ(list.Folders()[0].path, u"/srv/a"_s);
    EXPECT_EQ(list.Folders()[1].path, u"/srv/b"_s);
    EXPECT_EQ(list.ConfigFor(u"/srv/a"_s), QString()) << "no config: the client finds its own";
    // The config belongs to entry 4 and must follow its folder, which moves up to second place
    // once the others are skipped.
    EXPECT_EQ(list.ConfigFor(u"/srv/b"_s), u"/srv/b.ini"_s);
}
