/*
 * Packets are logged into a PacketLog, carried by the controller to the packet log window, and
 * checked there as the lines a user would see, filter, pause, copy and save. Most tests share a
 * fixture that opens the window first, because packets are recorded while it is open. After
 * logging, Refresh brings the new packets to the window. The last two tests build their own
 * objects: one hands rows straight to a window to reach its limit, the other opens the window from
 * the main window's menu.
 */
#include "bind/packet_log_binding.h"
#include "net/packet_log.h"
#include "play/packet_log_controller.h"
#include "ui/main_window.h"
#include "ui/packet_log_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;

namespace {

// The digits 000B0069 after the first eight are the command that the shown line names.
const Text kBagRequest = "95270000000B00690001E240000000000000000400000000";
const Text kBagAnswer = "95270000000B00690001E240000000000000000B1CC7EBC7F3CAA7B0DCA3A1";
const Text kBattleOver = "95270000000B00040001E2400000000000000000";

class PacketLogWindowTest : public testing::Test {
protected:
    void SetUp() override {
        controller.Open();
        // The window is fetched after Open; a null here is fatal in SetUp, so googletest skips the
        // test body that would use it.
        window = controller.Window();
        ASSERT_NE(window, nullptr);
    }

    // Two packets out, two in.
    void LogFour() {
        // LogOutbound is given raw bytes and LogInbound hex text, so just the outbound packets go
        // through HexBytes.
        packets.LogOutbound(HexBytes(kBagRequest).toStdString());
        packets.LogInbound(kBagAnswer);
        packets.LogInbound(kBattleOver);
        packets.LogOutbound(HexBytes(kBagRequest).toStdString());
        controller.Refresh();
    }

    static QByteArray HexBytes(const Text& text) {
        return QByteArray::fromHex(QByteArray::fromStdString(text));
    }

    // Declaration order matters: the log is built first, then the controller from it, then the
    // binding, and they are destroyed in reverse.
    PacketLog packets;
    play::PacketLogController lines{packets};
    bind::PacketLogBinding controller{lines};
    // Taken from the binding in SetUp; the fixture does not delete it.
    ui::PacketLogWindow* window = nullptr;
};

TEST_F(PacketLogWindowTest, ShowsEveryPacketWhileOpenAndNothingAfterClosing) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("数据包"));
    EXPECT_TRUE(packets.Enabled());
    LogFour();
    const QStringList lines = window->ShownLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" C->S 000B0069 PetBagList ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("| 请求失败！")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(" S->C 000B0004 BattleOver ")));

    window->close();
    EXPECT_FALSE(packets.Enabled());
    // Logged while recording is off, so it must not turn up as a fifth line once the window is
    // open again; the first four stay.
    packets.LogInbound(kBattleOver);
    controller.Open();
    EXPECT_EQ(window->ShownLines().size(), 4);
}

TEST_F(PacketLogWindowTest, FiltersByDirectionAndCommand) {
    LogFour();
    window->DirectionFilter()->setCurrentIndex(1); // 发送
    EXPECT_EQ(window->ShownLines().size(), 2);
    window->DirectionFilter()->setCurrentIndex(2); // 接收
    EXPECT_EQ(window->ShownLines().size(), 2);
    QComboBox* command = window->CommandFilter();
    // findData gives -1 for a command that is not in the list, and the check below also rules out
    // the first entry.
    const int battleOver = command->findData(static_cast<qint64>(0x000B0004));
    ASSERT_GT(battleOver, 0);
    EXPECT_EQ(command->itemText(battleOver), QStringLiteral("000B0004 BattleOver"));
    command->setCurrentIndex(battleOver);
    ASSERT_EQ(window->ShownLines().size(), 1);
    EXPECT_TRUE(window->ShownLines()[0].contains(QStringLiteral("BattleOver")));
    // The one BattleOver came in, so asking for sent packets leaves nothing.
    window->DirectionFilter()->setCurrentIndex(1);
    EXPECT_TRUE(window->ShownLines().isEmpty());
    // A new line obeys the filters that are set.
    window->DirectionFilter()->setCurrentIndex(0);
    packets.LogOutbound(HexBytes(kBagRequest).toStdString());
    controller.Refresh();
    EXPECT_EQ(window->ShownLines().size(), 1);
}

TEST_F(PacketLogWindowTest, PauseHoldsNewLinesUntilResumed) {
    LogFour();
    window->PauseButton()->click();
    EXPECT_EQ(window->PauseButton()->text(), QStringLiteral("继续"));
    packets.LogInbound(kBattleOver);
    controller.Refresh();
    EXPECT_EQ(window->ShownLines().size(), 4);
    // Resuming shows the held line without another Refresh, 4 lines becoming 5.
    window->PauseButton()->click();
    EXPECT_EQ(window->PauseButton()->text(), QStringLiteral("暂停"));
    EXPECT_EQ(window->ShownLines().size(), 5);
}

TEST_F(PacketLogWindowTest, CopiesTheSelectedLinesAndSavesTheShownOnes) {
    LogFour();
    window->Lines()->item(1)->setSelected(true);
    window->Lines()->item(2)->setSelected(true);
    window->CopyButton()->click();
    // Read before the filter changes, so indexes 1 and 2 are the two inbound packets; the filtered
    // save below must give the same text.
    const QStringList lines = window->ShownLines();
    EXPECT_EQ(QApplication::clipboard()->text(), lines[1] + u'\n' + lines[2] + u'\n');

    window->DirectionFilter()->setCurrentIndex(2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packets.txt"));
    ASSERT_TRUE(window->SaveShownLines(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), lines[1] + u'\n' + lines[2] + u'\n');
}

TEST(PacketLogWindowBound, KeepsTheNewestTenThousandLines) {
    ui::PacketLogWindow window;
    QList<ui::PacketLogRow> rows;
    for (int i = 0; i < ui::PacketLogWindow::kMaxRows + 3; ++i)
        rows.append({i % 2 == 0, 0x000B0006, QStringLiteral("BattleTurn"), QString::number(i)});
    // The limit is crossed by the second batch: rows 0 to 4 come first, then kMaxRows - 2 more.
    // Dropping the three oldest leaves 3 as the first line and kMaxRows + 2 as the last.
    window.AppendRows(rows.mid(0, 5));
    window.AppendRows(rows.mid(5));
    const QStringList lines = window.ShownLines();
    ASSERT_EQ(lines.size(), ui::PacketLogWindow::kMaxRows);
    EXPECT_EQ(lines.front(), QStringLiteral("3"));
    EXPECT_EQ(lines.back(), QString::number(ui::PacketLogWindow::kMaxRows + 2));
}

TEST(PacketLogMenu, TheToolsMenuEntryOpensTheWindow) {
    PacketLog packets;
    play::PacketLogController lines{packets};
    bind::PacketLogBinding controller{lines};
    ui::MainWindow main(QStringLiteral("星野"), nullptr);
    controller.AttachTo(main);
    QAction* entry = nullptr;
    // The entry is looked up by its text, so its place in the menu may change.
    for (QAction* action : main.ToolsMenu()->actions())
        if (action->text() == QStringLiteral("数据包"))
            entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    entry->trigger();
    ASSERT_NE(controller.Window(), nullptr);
    EXPECT_TRUE(controller.Window()->isVisible());
}

} // namespace
