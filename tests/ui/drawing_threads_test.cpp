// Drawing a large window hands Qt's fills to one pool thread at most, not to one per core.

#include "ui/drawing_threads.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

int PoolThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

TEST(DrawingThreads, ALargeWindowIsDrawnWithOnePoolThreadAtMost) {
    if (QThread::idealThreadCount() < 2 || !QDir(QStringLiteral("/proc/self/task")).exists())
        GTEST_SKIP() << "needs two cores and /proc to tell";
    // Threads an earlier test left in the pool end first.
    QThreadPool::globalInstance()->waitForDone();
    xy::ui::KeepDrawingOnOnePoolThread();
    QWidget window;
    window.resize(800, 600);
    window.setAutoFillBackground(true);
    auto* log = new QPlainTextEdit(&window);
    log->setGeometry(0, 0, 500, 600);
    log->setPlainText(QStringLiteral("·喵喵用技能和野怪 战斗第 1次中\r\n\r\n").repeated(40));
    auto* label = new QLabel(QStringLiteral("当前星野贝"), &window);
    label->setGeometry(500, 0, 300, 600);
    for (int i = 0; i < 20; ++i) {
        const QPixmap drawn = window.grab();
        ASSERT_EQ(drawn.size(), QSize(800, 600));
    }
    EXPECT_LE(PoolThreads(), 1);
}

} // namespace
