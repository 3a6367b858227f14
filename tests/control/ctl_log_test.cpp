// xingye-ctl log: the status log read from the working folder's files, as the client writes them,
// with and without a client running, across the client's rotation to status.log.1.

#include "ctl/log_command.h"
#include "ctl/status_log_reader.h"
#include "session/status_log.h"
#include "session/status_log_file.h"
#include "util/gbk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// Runs the log command inside the test process: its argument parsing, its line formatting, and the
// reading of status.log and status.log.1 in temporary folders. A LogCommand is parsed or built by
// hand, given a temporary folder and passed to a LogFollower. Its Begin returns an exit code, or
// -1 with follow set, after which new lines are printed from the event loop. The files are written
// raw by Write or through the client's own StatusLog and StatusLogFile in Client, which ties the
// reader to the writer's real format. Args splits at spaces, so no argument here can contain one.
QStringList Args(const char* line) {
    return (u"xingye-ctl "_s + QString::fromUtf8(line)).split(u' ', Qt::SkipEmptyParts);
}

// Passed to the writer as its clock, so that every stamped line starts with 2027-01-04 15:02:11
// and can be compared whole.
QDateTime At() {
    return QDateTime(QDate(2027, 1, 4), QTime(15, 2, 11));
}

// The folder's status log as the client keeps it: the client's own writer, at a fixed time.
struct Client {
    explicit Client(const QString& folder) : file(folder, log, At) {}
    void Say(const QString& line) { log.AppendLog(GbkFromQString(line)); }
    // Has to stay declared before file: members are built in declaration order, and file is handed
    // this log in its constructor. It also outlives file on destruction.
    StatusLog log;
    StatusLogFile file;
};

struct Printed {
    QString out;
    QString err;
    // The function keeps a pointer to this object, so a Printed has to outlive the follower it is
    // given to; the tests declare it first. Texts are appended, so the output of several looks
    // adds up.
    ctl::LogFollower::PrintFunction Into() {
        return [this](const QString& o, const QString& e) {
            out += o;
            err += e;
        };
    }
    // Dropping empty parts removes the one after the final newline, but it would also hide an
    // empty log line from a count.
    QStringList Lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

// Creates the file or replaces its content. The bytes are on disk on return, because the QFile
// closes as it leaves scope. A failed ASSERT leaves only this helper, not the test that called it.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(CtlLog, TheLastLinesOfBytes) {
    // A final newline ends a line and starts no further one, while an end without a newline still
    // counts: "a\nb" with 1 gives b. Empty lines are kept, and a count above what is there gives
    // everything.
    const struct {
        QByteArray bytes;
        int count;
        QStringList lines;
    } cases[] = {
        {"", 5, {}},
        {"a\nb\nc\n", 2, {u"b"_s, u"c"_s}},
        {"a\nb\nc\n", 9, {u"a"_s, u"b"_s, u"c"_s}},
        {"a\nb", 1, {u"b"_s}},
        {"\n\nx\n", 5, {u""_s, u""_s, u"x"_s}},
        {"a\n", 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ctl::LastLines(c.bytes, c.count), c.lines) << c.bytes.toStdString();
}

TEST(CtlLog, TheCommandLine) {
    // Where a usage error is expected, the columns after it are not compared. 20 is the count when
    // no -n or --lines is given, and 0 is a valid count, while -3 is refused.
    const struct {
        const char* line;
        bool usageError;
        int lines;
        bool follow;
        bool json;
    } cases[] = {
        {"log a", false, 20, false, false},
        {"log -n 5 a", false, 5, false, false},
        {"log a -n5 --follow", false, 5, true, false},
        {"--json log --lines=0 -f a", false, 0, true, true},
        {"log -- -a", false, 20, false, false},
        {"log a -n", true, 20, false, false},
        {"log a -n -3", true, 20, false, false},
        {"log a -n many", true, 20, false, false},
        {"log", true, 20, false, false},
        {"log a b", true, 20, false, false},
        {"log a --today", true, 20, false, false},
    };
    for (const auto& c : cases) {
        const ctl::LogCommand command = ctl::ParseLogCommand(Args(c.line));
        EXPECT_EQ(!command.error.isEmpty(), c.usageError) << c.line;
        if (c.usageError)
            continue;
        EXPECT_EQ(command.lines, c.lines) << c.line;
        EXPECT_EQ(command.follow, c.follow) << c.line;
        EXPECT_EQ(command.json, c.json) << c.line;
    }
    // After -- a word starting with a dash is the folder, not an option.
    EXPECT_EQ(ctl::ParseLogCommand(Args("log -- -a")).folder, u"-a"_s);
}

TEST(CtlLog, ALineIsShownWithItsControlCharactersVisibleOrAsJson) {
    // The escape character is printed as the two characters \e, so text in a log cannot clear or
    // recolour the reader's terminal.
    EXPECT_EQ(ctl::LogLineText(u"2027-01-04 15:02:11 战斗结束\x1b[2J"_s, false),
              u"2027-01-04 15:02:11 战斗结束\\e[2J\n"_s);
    const QString json = ctl::LogLineText(u"2027-01-04 15:02:11 战斗结束\x1b"_s, true);
    // One object per line: the only newline is the one that ends it. The escape character is
    // absent from the raw output yet returns intact once the JSON is parsed.
    EXPECT_EQ(json.count(u'\n'), 1);
    EXPECT_FALSE(json.contains(QChar(0x1b)));
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_EQ(object.value("time"_L1).toString(), u"2027-01-04T15:02:11"_s);
    EXPECT_EQ(object.value("text"_L1).toString(), u"战斗结束\x1b"_s);
    const QJsonObject bare =
        QJsonDocument::fromJson(ctl::LogLineText(u"no time"_s, true).toUtf8()).object();
    // A line that does not begin with a time gets a null time and keeps its whole text.
    EXPECT_TRUE(bare.value("time"_L1).isNull());
    EXPECT_EQ(bare.value("text"_L1).toString(), u"no time"_s);
}

TEST(CtlLog, TheLastLinesComeFromTheLogAndTheOlderFileBeforeIt) {
    QTemporaryDir dir;
    Write(dir.filePath(u"status.log.1"_s), "2027-01-04 10:00:00 一\n2027-01-04 10:00:01 二\n");
    Write(dir.filePath(u"status.log"_s), "2027-01-04 10:00:02 三\n");
    Printed printed;
    ctl::LogCommand command = ctl::ParseLogCommand(Args("log -n 2 x"));
    // The x in the command line only satisfies the parser; the real path is set here, past the
    // splitting at spaces.
    command.folder = dir.path();
    EXPECT_EQ(ctl::LogFollower(command, printed.Into()).Begin(), ctl::kAllAnswered);
    // status.log holds one line, so the second of the two asked for is the last of status.log.1.
    // The older file's line comes first and 一 is left out.
    EXPECT_EQ(printed.Lines(),
              (QStringList{u"2027-01-04 10:00:01 二"_s, u"2027-01-04 10:00:02 三"_s}));
    EXPECT_TRUE(printed.err.isEmpty());
}

TEST(CtlLog, AFolderWithoutALogOrNoFolderIsSaidWithoutFollow) {
    QTemporaryDir dir;
    Write(dir.filePath(u"file"_s), "x");
    const struct {
        QString folder;
        QString err;
    } cases[] = {
        {dir.filePath(u"new"_s), u": 没有这个文件夹"_s},
        {dir.path(), u" 中没有状态日志"_s},
        {dir.filePath(u"file"_s), u": 不是文件夹"_s},
    };
    for (const auto& c : cases) {
        Printed printed;
        ctl::LogCommand command;
        command.folder = c.folder;
        EXPECT_EQ(ctl::LogFollower(command, printed.Into()).Begin(), ctl::kNoClient);
        EXPECT_EQ(printed.err, u"xingye-ctl: "_s + c.folder + c.err + u'\n');
        EXPECT_TRUE(printed.out.isEmpty());
    }
}

// Started before the client's first run, in a folder that does not exist yet: the lines come as
// the client writes them, also once it rotates its log, none lost and none twice.
TEST(CtlLog, FollowShowsEachNewLineSoonAndAcrossTheRotation) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"account-1"_s);
    Printed printed;
    ctl::LogCommand command = ctl::ParseLogCommand(Args("log -f x"));
    command.folder = folder;
    ctl::LogFollower follower(command, printed.Into());
    // -1 means there is no exit code yet and the follower goes on looking. A folder that does not
    // exist is no failure here, unlike without follow.
    ASSERT_EQ(follower.Begin(), -1);
    EXPECT_TRUE(printed.err.contains(u"还没有状态日志"_s)) << printed.err.toStdString();

    ASSERT_TRUE(QDir().mkpath(folder));
    Client client(folder);
    client.Say(u"登录成功"_s);
    // qWaitFor runs the event loop, without which the follower would not look again. The 1000 ms
    // bound is what holds it to showing a line soon.
    EXPECT_TRUE(QTest::qWaitFor([&] { return printed.out.contains(u"登录成功"_s); }, 1000))
        << printed.out.toStdString();
    EXPECT_EQ(printed.Lines(), QStringList{u"2027-01-04 15:02:11 登录成功"_s});

    // Enough lines to make the client start its file again; written between two looks.
    const QString filler(200, u'x');
    int written = 0;
    // Nothing in this loop runs the event loop, so the follower cannot look in between and has to
    // pick up lines from both files at once. The rotation itself ends the loop, so the test needs
    // no knowledge of the size that triggers it.
    while (!QFile::exists(QDir(folder).filePath(u"status.log.1"_s)))
        client.Say(u"第 %1 行 "_s.arg(++written) + filler);
    client.Say(u"换了文件以后"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed.out.contains(u"换了文件以后"_s); }, 1000));
    const QStringList lines = printed.Lines();
    // The login line is at index 0, the numbered lines at 1 to written, and the closing line last.
    // A lost or repeated line would change the size or shift a number away from its index.
    ASSERT_EQ(lines.size(), written + 2);
    for (int i = 1; i <= written; ++i)
        ASSERT_EQ(lines[i], u"2027-01-04 15:02:11 第 %1 行 "_s.arg(i) + filler) << i;
    EXPECT_EQ(lines.last(), u"2027-01-04 15:02:11 换了文件以后"_s);
}

// A line the client is still writing waits for its end.
TEST(CtlLog, AnUnfinishedLineWaitsForItsEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"status.log"_s);
    Write(path, "2027-01-04 10:00:00 一\n2027-01-04 10:00:01 二");
    ctl::StatusLogReader reader(dir.path());
    EXPECT_EQ(reader.Tail(5), QStringList{u"2027-01-04 10:00:00 一"_s});
    EXPECT_TRUE(reader.Poll().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("半\n");
    // QFile buffers its writes; without the flush the reader could find nothing new.
    file.flush();
    EXPECT_EQ(reader.Poll(), QStringList{u"2027-01-04 10:00:01 二半"_s});

    // Without --follow the last line of a client ended while it wrote is shown, as the last one.
    file.write("2027-01-04 10:00:02 三");
    file.flush();
    Printed printed;
    ctl::LogCommand command = ctl::ParseLogCommand(Args("log -n 2 x"));
    command.folder = dir.path();
    EXPECT_EQ(ctl::LogFollower(command, printed.Into()).Begin(), ctl::kAllAnswered);
    EXPECT_EQ(printed.Lines(),
              (QStringList{u"2027-01-04 10:00:01 二半"_s, u"2027-01-04 10:00:02 三"_s}));
}

// Something else in the log's place is no log to wait on or to hold in memory whole.
TEST(CtlLog, AFifoOrALineWithoutEndInTheLogsPlaceNeverHangsOrGrowsWithoutEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"status.log"_s);
    // Opening a FIFO to read normally blocks until a writer comes, and none does here, so a reader
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    Printed printed;
    ctl::LogCommand command;
    command.folder = dir.path();
    EXPECT_EQ(ctl::LogFollower(command, printed.Into()).Begin(), ctl::kNoClient);
    command.follow = true;
    ctl::LogFollower follower(command, printed.Into());
    EXPECT_EQ(follower.Begin(), -1);
    ctl::StatusLogReader reader(dir.path());
    EXPECT_TRUE(reader.Tail(5).isEmpty());
    EXPECT_TRUE(reader.Poll().isEmpty());
    EXPECT_TRUE(printed.out.isEmpty());

    ASSERT_TRUE(QFile::remove(path));
    Write(path, QByteArray(ctl::StatusLogReader::kTailLimit + 10, 'x'));
    // Read a piece a look.
    const QStringList lines = reader.Poll() + reader.Poll();
    // The bytes contain no newline, yet two polls give them out as one line, whereas a short
    // unfinished line is held back until its end arrives.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), ctl::StatusLogReader::kTailLimit + 10);
}

} // namespace
