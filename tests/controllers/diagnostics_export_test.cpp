// 导出诊断包 in the main window's tools menu: the player chooses a file, the bundle is written
// there, the user's alone, with the client's status, and the status log says where it went (or
// why it could not be written).

#include "controllers/diagnostics_controller.h"
#include "diag/zip_reader.h"
#include "ui/main_window.h"
#include "util/gbk.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

QAction* ToolEntry(ui::MainWindow& main, const QString& text) {
    for (QAction* action : main.ToolsMenu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST(DiagnosticsExport, TheToolsEntryWritesTheBundleWhereThePlayerChose) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"account-1"_s);
    QDir().mkpath(folder);
    QFile options(QDir(folder).filePath(u"options.ini"_s));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[push]\nwebhook_url = https://hook.example.invalid/SECRET-HOOK-1\n");
    options.close();

    StatusLog log;
    QString suggested;
    QString chosen = dir.filePath(u"mine.zip"_s);
    controllers::DiagnosticsController controller(
        folder, log,
        [] {
            return QJsonObject{{u"ok"_s, true}, {u"battles"_s, 3}};
        },
        [&](QWidget*, const QString& offered) {
            suggested = offered;
            return chosen;
        });
    ui::MainWindow main(u"星野王国挂机助手"_s, nullptr);
    controller.AttachMainWindow(&main);
    QAction* entry = ToolEntry(main, u"导出诊断包"_s);
    ASSERT_NE(entry, nullptr);

    QSignalSpy exported(&controller, &controllers::DiagnosticsController::exported);
    entry->trigger();
    ASSERT_TRUE(exported.wait(30000));
    EXPECT_TRUE(exported.first().at(0).toBool());
    EXPECT_TRUE(suggested.endsWith(u".zip"_s)) << suggested.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(chosen).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto entries = UnpackZip(chosen);
    ASSERT_FALSE(entries.isEmpty());
    for (const auto& [name, bytes] : entries) {
        EXPECT_FALSE(ShowsSecret(bytes, "SECRET-HOOK-1")) << name.toStdString();
        if (name == u"status.json"_s) {
            EXPECT_TRUE(bytes.contains("\"battles\": 3"));
        }
    }
    EXPECT_TRUE(QStringFromGbk(log.Content()).contains(u"诊断包已导出："_s));

    // A place that cannot be written is said, and nothing else happens.
    chosen = dir.filePath(u"no-such-folder/mine.zip"_s);
    entry->trigger();
    ASSERT_TRUE(exported.wait(30000));
    EXPECT_FALSE(exported.last().at(0).toBool());
    EXPECT_TRUE(QStringFromGbk(log.Content()).contains(u"诊断包无法导出到"_s));

    // Nothing chosen: nothing written.
    chosen.clear();
    entry->trigger();
    EXPECT_EQ(exported.size(), 2);
}

} // namespace
