// The packet log file in trouble: a FIFO that nobody reads, a reader that stops reading, and
// writes that fail (/dev/full, a file-size limit). Nothing may hold up the caller, the end waits
// for the writer at most a second, and what is lost is said with its count.

#include "net/packet_log_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/log_lines.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace xy;

namespace {

class PacketLogFileTrouble : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo()).constData(), 0600), 0);
    }
    QString Fifo() const { return dir.filePath(QStringLiteral("packets.fifo")); }
    std::unique_ptr<PacketLogFile> Make(const QString& path, std::size_t limit = 10'000) {
        // The callback adds to a member of the fixture, so a test lets go of its file before the
        // fixture ends.
        return std::make_unique<PacketLogFile>(
            path, [this](const QString& line) { log.Add(line); }, limit);
    }
    // Opens the FIFO's reading end without waiting for a writer.
    int OpenReader() const {
        // Gives -1 on failure; the test that opened the descriptor closes it.
        return ::open(QFile::encodeName(Fifo()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }

    QTemporaryDir dir;
    xy::test::LogLines log;
};

// The time a call took.
template <typename Call> std::chrono::steady_clock::duration Timed(Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::steady_clock::now() - start;
}

// Opening a FIFO for writing normally blocks until someone reads it. The constructor must not wait
// for that, reports the file as open all the same, and the destructor gives up on the queued line
// after its limit.
TEST_F(PacketLogFileTrouble, AFifoNobodyReadsHoldsUpNeitherTheStartNorTheEnd) {
    std::unique_ptr<PacketLogFile> file;
    EXPECT_LT(Timed([&] { file = Make(Fifo()); }), 500ms);
    ASSERT_TRUE(file->IsOpen());
    file->WriteLine("a line nobody reads");
    EXPECT_LT(Timed([&] { file.reset(); }), PacketLogFile::kCloseWait + 2s);
}

TEST_F(PacketLogFileTrouble, AReaderThatComesLaterGetsEveryLine) {
    auto file = Make(Fifo());
    file->WriteLine("first");
    file->WriteLine("second");
    const int reader = OpenReader();
    ASSERT_GE(reader, 0);
    // Once this returns true both lines are in the pipe, so a single read of the 13 bytes is
    // enough, and the non-blocking descriptor does not come back empty.
    ASSERT_TRUE(file->Flush(10s));
    char buffer[64] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer - 1);
    // A failed read returns -1, which as a size would become a huge length, hence the test for n >
    // 0.
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "first\nsecond\n");
    // The reader is closed after the file, because writing to a pipe without a reader fails and
    // would add a line to the log that has to stay empty.
    file.reset();
    ::close(reader);
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(PacketLogFileTrouble, AReaderThatStopsReadingCostsLinesNotTheEnd) {
    const int reader = OpenReader(); // opened, never read
    ASSERT_GE(reader, 0);
    auto file = Make(Fifo(), 100);
    // Far more than the pipe and the queue hold together.
    const std::string line(4000, 'x');
    // 500 lines of 4000 characters are about 2 MB, against a Linux pipe of usually 64 KiB and a
    // queue limit of 100. The surplus is dropped and counted while WriteLine() returns.
    for (int i = 0; i < 500; ++i)
        file->WriteLine(line);
    EXPECT_GT(file->Dropped(), 0u);
    EXPECT_FALSE(file->Flush(200ms));
    EXPECT_LT(Timed([&] { file.reset(); }), PacketLogFile::kCloseWait + 2s);
    // The text says that the packet log could not be written out within 1 second.
    EXPECT_TRUE(log.WaitFor(QStringLiteral("数据包日志 1 秒内未能写完")));
    ::close(reader);
}

struct FailingCase {
    const char* name;
    bool sizeLimit; // else /dev/full
};

TEST_F(PacketLogFileTrouble, AFailedWriteIsSaidOnceWithTheLinesLostAndAgainWhenWritingWorks) {
    for (const FailingCase c :
         {FailingCase{"/dev/full", false}, FailingCase{"a full disk", true}}) {
        SCOPED_TRACE(c.name);
        log.Clear();
        const QString path =
            c.sizeLimit ? dir.filePath(QStringLiteral("packets.txt")) : QStringLiteral("/dev/full");
        auto file = Make(path);
        ASSERT_TRUE(file->IsOpen());
        {
            // Writes to the regular file fail for as long as this object lives. The block ends
            // before "kept" is written, so that line finds a working file; /dev/full needs no help
            // and fails throughout.
            std::optional<xy::test::FullDisk> full;
            if (c.sizeLimit)
                full.emplace();
            for (int i = 0; i < 3; ++i) {
                file->WriteLine("lost");
                // Flushing after each line makes three separate failures. Flush() returns true
                // even so: it tells that the queue has been dealt with, not that the lines reached
                // the file.
                ASSERT_TRUE(file->Flush(10s));
            }
        }
        const QStringList failing = log.Lines();
        // Three failures give one message, and it counts 1 line because it appears at the first of
        // them.
        ASSERT_EQ(failing.size(), 1) << failing.join(u'\n').toStdString();
        EXPECT_TRUE(failing[0].startsWith(QStringLiteral("数据包日志写入失败（")));
        EXPECT_TRUE(failing[0].endsWith(QStringLiteral("），已丢失 1 行")));
        file->WriteLine("kept");
        ASSERT_TRUE(file->Flush(10s));
        file.reset();
        // With the size limit gone, "kept" gets through and the message says that writing works
        // again after 3 lost lines. On /dev/full "kept" is lost as well, which makes 4 in all.
        const QString end = c.sizeLimit ? QStringLiteral("数据包日志恢复写入，期间丢失 3 行")
                                        : QStringLiteral("数据包日志写入失败，共丢失 4 行");
        EXPECT_EQ(log.Lines(), (QStringList{failing[0], end}));
        if (c.sizeLimit) {
            QFile written(path);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            // Lost lines are not written later, so the file starts with "kept".
            EXPECT_EQ(written.readAll(), QByteArray("kept\n"));
        }
    }
}

} // namespace
