// The working folder's lock between real processes: a holder killed with SIGKILL leaves its file
// behind and never blocks the folder, whatever process id a file names, two processes never
// hold the folder at once, and a program the holder starts does not hold it on.

#include "app/working_folder_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <csignal>

using namespace Qt::StringLiterals;
using xy::app::WorkingFolderLock;

namespace {

const QString kHolder = QStringLiteral(XY_LOCK_HOLDER);

// A holder in a process of its own; its first line says whether it got the folder.
class HolderProcess {
public:
    explicit HolderProcess(const QString& dir, const QStringList& how = {u"hold"_s}) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(kHolder, QStringList{dir} + how);
    }
    ~HolderProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString FirstLine() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(10000))
                return u"no answer"_s;
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void KillNine() {
        ASSERT_EQ(::kill(static_cast<pid_t>(m_process.processId()), SIGKILL), 0);
        ASSERT_TRUE(m_process.waitForFinished(10000));
    }
    // A holder lets go once its standard input is closed.
    void LetGo() {
        m_process.closeWriteChannel();
        ASSERT_TRUE(m_process.waitForFinished(10000));
    }
    int ExitCode() {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(120000))
            return -1;
        return m_process.exitCode();
    }
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

class FolderLock : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        // Made as the client makes a new account's folder just before it locks it.
        folder = base.filePath(u"account-1"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QString LockFile() const { return QDir(folder).filePath(WorkingFolderLock::FileName()); }

    QTemporaryDir base;
    QString folder;
};

TEST_F(FolderLock, AHolderKilledWithSignalNineLeavesItsFileButNeverBlocks) {
    HolderProcess first(folder);
    ASSERT_EQ(first.FirstLine(), u"held"_s);
    EXPECT_EQ(WorkingFolderLock(folder).GetState(), WorkingFolderLock::State::InUse);
    {
        HolderProcess second(folder);
        EXPECT_EQ(second.FirstLine(), u"in-use"_s);
    }

    first.KillNine();
    ASSERT_TRUE(QFile::exists(LockFile())) << "the killed holder could not tidy up";
    {
        const WorkingFolderLock restarted(folder);
        EXPECT_TRUE(restarted.Locked());
        HolderProcess another(folder);
        EXPECT_EQ(another.FirstLine(), u"in-use"_s);
    }
    EXPECT_FALSE(QFile::exists(LockFile())) << "a holder that ends normally removes its file";
    HolderProcess next(folder);
    EXPECT_EQ(next.FirstLine(), u"held"_s);
    next.LetGo();
}

// The process that a left lock file names may be alive and even bear the name the file gives
// (process ids are reused): only the kernel's lock counts.
TEST_F(FolderLock, ALockFileThatNamesALiveProcessOfThatNameDoesNotBlock) {
    QProcess unrelated;
    unrelated.start(u"sleep"_s, {u"60"_s});
    ASSERT_TRUE(unrelated.waitForStarted());
    {
        QFile left(LockFile());
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(QByteArray::number(unrelated.processId()) + "\nsleep\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
    }
    {
        const WorkingFolderLock lock(folder);
        EXPECT_EQ(lock.GetState(), WorkingFolderLock::State::Held);
        QFile file(LockFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()))
            << "the file names its new holder";
    }
    unrelated.kill();
    unrelated.waitForFinished(5000);
}

// Processes that take the folder and let it go as fast as they can: none ever finds the mark of
// another holder in the folder.
TEST_F(FolderLock, TwoProcessesNeverHoldTheFolderAtOnce) {
    std::vector<std::unique_ptr<HolderProcess>> holders;
    for (int i = 0; i < 4; ++i)
        holders.push_back(
            std::make_unique<HolderProcess>(folder, QStringList{u"churn"_s, u"300"_s}));
    for (auto& holder : holders) {
        EXPECT_EQ(holder->FirstLine(), u"done"_s);
        EXPECT_EQ(holder->ExitCode(), 0);
    }
}

// The sign-in helper and any other program the client starts would otherwise keep the folder
// locked after the client has ended.
TEST_F(FolderLock, AProgramTheHolderStartsDoesNotHoldTheFolder) {
    const WorkingFolderLock lock(folder);
    ASSERT_TRUE(lock.Locked());
    QProcess child;
    child.start(u"sleep"_s, {u"60"_s});
    ASSERT_TRUE(child.waitForStarted());
    const QDir fds(u"/proc/%1/fd"_s.arg(child.processId()));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        EXPECT_FALSE(fd.symLinkTarget().endsWith(WorkingFolderLock::FileName()))
            << fd.filePath().toStdString();
    child.kill();
    child.waitForFinished(5000);
}

} // namespace
