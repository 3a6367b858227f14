// The list of folders as a file: what one window adds and removes another finds there, a folder
// is listed once under any spelling, and each folder's client gets its own config or the list's.

#include "accounts/account_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy::accounts;
using namespace Qt::StringLiterals;

// The second list opens the file while the first is still alive, so each change must reach the
// disk when it is made and not when the list is destroyed.
TEST(AccountList, KeepsFoldersAndChoicesInItsFileAtOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nothing here creates "sub", so saving has to make the missing folder too; otherwise Saved()
    // below would fail.
    const QString file = dir.filePath(u"sub/accounts.ini"_s);
    const QString one = dir.filePath(u"one"_s);
    const QString two = dir.filePath(u"two"_s);
    {
        AccountList list(file);
        EXPECT_TRUE(list.Folders().isEmpty());
        EXPECT_TRUE(list.Add(one));
        EXPECT_TRUE(list.Add(two, u"/etc/xingye/two.ini"_s));
        // With ".." resolved and the end slash dropped this is "one" again. Neither folder exists
        // on disk, and Qt gives no canonical path for a missing one, so the match must come from
        // cleaning the text.
        EXPECT_FALSE(list.Add(dir.filePath(u"two/../one/"_s))) << "the same folder";
        EXPECT_FALSE(list.Add(u"  "_s));
        list.SetConfig(u"/etc/xingye/config.ini"_s);
        list.SetStartWildOnLaunch(true);
        EXPECT_TRUE(list.Saved());
        // Nothing waits for the end of the program.
        AccountList reader(file);
        // Four calls to Add, two entries: the repeated folder and the blank name left nothing in
        // the file.
        ASSERT_EQ(reader.Folders().size(), 2);
        EXPECT_EQ(reader.Folders()[0].path, QDir::cleanPath(one));
        // "one" was added without a config and falls back to the one set for the whole list, while
        // "two" keeps its own.
        EXPECT_EQ(reader.ConfigFor(one), u"/etc/xingye/config.ini"_s);
        EXPECT_EQ(reader.ConfigFor(two), u"/etc/xingye/two.ini"_s);
        EXPECT_TRUE(reader.StartWildOnLaunch());
        EXPECT_FALSE(reader.ChartShown());

        // Remove has to match spellings as Add does: the end slash still finds the folder, and a
        // second removal finds nothing and returns false.
        EXPECT_TRUE(list.Remove(one + u"/"_s));
        EXPECT_FALSE(list.Remove(one));
    }
    // Read again after the first list is gone, which also shows that its destruction did not write
    // the removed folder back.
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
    // Entry 2 is empty and entry 3 is entry 1 with an end slash, so of four entries two remain and
    // entry 4 moves to index 1. Its config is keyed by the number in the file, 4, and must follow
    // it there.
    ini.write("[folders]\nsize=4\n1\\path=/srv/a\n2\\path=\n3\\path=/srv/a/\n4\\path=/srv/b\n"
              "4\\config=/srv/b.ini\n");
    // Closing flushes QFile's buffer; the list would otherwise read an incomplete file.
    ini.close();
    AccountList list(file);
    ASSERT_EQ(list.Folders().size(), 2);
    EXPECT_EQ(list.Folders()[0].path, u"/srv/a"_s);
    EXPECT_EQ(list.Folders()[1].path, u"/srv/b"_s);
    EXPECT_EQ(list.ConfigFor(u"/srv/a"_s), QString()) << "no config: the client finds its own";
    EXPECT_EQ(list.ConfigFor(u"/srv/b"_s), u"/srv/b.ini"_s);
}

TEST(AccountList, ListsAFolderReachedThroughALinkOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath(u"real"_s);
    const QString link = dir.filePath(u"link"_s);
    // The target must exist, since a link to nothing cannot be resolved to a canonical path.
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, link));
    const QString file = dir.filePath(u"accounts.ini"_s);
    {
        AccountList list(file);
        EXPECT_TRUE(list.Add(real));
        EXPECT_FALSE(list.Add(link)) << "the same folder through a link";
        // Lookup resolves the link as well, so link plus an end slash gives the index of the real
        // folder.
        EXPECT_EQ(list.IndexOf(link + u"/"_s), 0);
    }
    // A hand-written file naming it both ways.
    QFile ini(file);
    // WriteOnly truncates, so the entry saved by the list above is gone and only the two lines
    // below are read.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[folders]\nsize=2\n1\\path=" + link + "\n2\\path=" + real + "\n").toUtf8());
    ini.close();
    const AccountList list(file);
    // The link stands first in the file, yet the path kept is the real folder's: entries are
    // stored resolved, not in the spelling met first.
    ASSERT_EQ(list.Folders().size(), 1);
    EXPECT_EQ(list.Folders()[0].path, QFileInfo(real).canonicalFilePath());
}

TEST(AccountList, RewritingItsFileKeepsCommentsAndLinesItDoesNotKnow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"accounts.ini"_s);
    // The list's own keys are mixed with what it must leave alone: comments, an unknown key in a
    // known section (theme), an unknown key of a folder entry (1\note), a line that is no key at
    // all and a foreign section.
    const QByteArray handWritten = "; my accounts, kept by hand\n"
                                   "config=/srv/all.ini\n"
                                   "\n"
                                   "[window]\n"
                                   "# shown on the second screen\n"
                                   "start_wild=false\n"
                                   "theme=dark\n"
                                   "\n"
                                   "[folders]\n"
                                   "; the main account first\n"
                                   "1\\path=/srv/a\n"
                                   "1\\note=main\n"
                                   "size=1\n"
                                   "this line means nothing to anyone\n"
                                   "\n"
                                   "[other-program]\n"
                                   "key=value\n";
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(handWritten);
    ini.close();

    AccountList list(file);
    ASSERT_EQ(list.Folders().size(), 1);
    // Adding a folder and switching start_wild both change the file's content, so the text read
    // back below has really been rewritten.
    ASSERT_TRUE(list.Add(u"/srv/b"_s, u"/srv/b.ini"_s));
    list.SetStartWildOnLaunch(true);
    ASSERT_TRUE(list.Saved());

    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    const QStringList lines = text.split(u'\n');
    // Every line that is not the list's own is still there, in its order.
    QStringList kept;
    // Left out are config, start_wild, size and the path lines, whose values the list may rewrite,
    // and the blank lines.
    for (const char* line :
         {"; my accounts, kept by hand", "[window]", "# shown on the second screen", "theme=dark",
          "[folders]", "; the main account first", "1\\note=main",
          "this line means nothing to anyone", "[other-program]", "key=value"}) {
        // The comparison is with whole lines, so a line that was kept but altered counts as
        // missing.
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
        kept.append(QString::fromUtf8(line));
    }
    // Starting at -1 lets the first line stand at index 0. Each later line must then have a
    // strictly higher index than the one before it.
    qsizetype last = -1;
    for (const QString& line : kept) {
        EXPECT_GT(lines.indexOf(line), last) << line.toStdString();
        last = lines.indexOf(line);
    }
    // The comment above the first folder still stands above it.
    EXPECT_LT(lines.indexOf(u"; the main account first"_s),
              lines.indexOf(QRegularExpression(u"1\\\\path=.*"_s)));
    // And the list reads what it wrote.
    const AccountList reader(file);
    ASSERT_EQ(reader.Folders().size(), 2);
    EXPECT_EQ(reader.Folders()[1].path, u"/srv/b"_s);
    EXPECT_EQ(reader.ConfigFor(u"/srv/b"_s), u"/srv/b.ini"_s);
    // /srv/a has no config of its own, so this shows that the config line above the first section
    // survived the rewrite.
    EXPECT_EQ(reader.ConfigFor(u"/srv/a"_s), u"/srv/all.ini"_s);
    EXPECT_TRUE(reader.StartWildOnLaunch());
}

TEST(AccountList, PathsWithCommasQuotesAndBackslashesComeBackAsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"accounts.ini"_s);
    // Each path holds something an ini format may treat specially: a comma and semicolon, quotes,
    // a single backslash, a leading @ after the slash, non-ASCII text with a space, and a real
    // tab.
    const QStringList paths = {u"/srv/a,b;c"_s,  u"/srv/\"quoted\" name"_s, u"/srv/back\\slash"_s,
                               u"/srv/@first"_s, u"/srv/账号 一"_s,         u"/srv/tab\there"_s};
    {
        AccountList list(file);
        for (const QString& path : paths)
            ASSERT_TRUE(list.Add(path, path + u".ini"_s)) << path.toStdString();
        // Here the @ is the very first character of the value and a comma follows, which the
        // folder paths do not cover.
        list.SetConfig(u"@/etc/x,y.ini"_s);
    }
    const AccountList reader(file);
    ASSERT_EQ(reader.Folders().size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The paths are already in clean form, so they must come back character for character and
        // in the order they were added.
        EXPECT_EQ(reader.Folders()[i].path, paths[i]);
        EXPECT_EQ(reader.Folders()[i].config, paths[i] + u".ini"_s);
    }
    EXPECT_EQ(reader.Config(), u"@/etc/x,y.ini"_s);
}
