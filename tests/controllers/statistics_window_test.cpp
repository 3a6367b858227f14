// The statistics window "统计": its figures and plots from a small database with known rows, the
// tools menu entry that opens it, figures that follow new rows while it shows, and the export.

#include "bind/statistics_binding.h"
#include "play/statistics_controller.h"
#include "stats/stats_reader.h"
#include "tests/auto/battle_fixture.h"
#include "tests/stats/stats_fixture.h"
#include "tests/support/full_disk.h"
#include "ui/main_window.h"
#include "ui/statistics_model.h"
#include "ui/statistics_window.h"
#include "util/delay.h"
#include "util/plot_ticks.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <optional>

using namespace xy;
using namespace xy::stats;
using namespace xy::stats::test;

namespace {

// The text of the view's cell in the row with the caption; empty when there is no such row.
QString Cell(QTableView* table, const QString& caption, int column) {
    // Reads through the model of the view, so the test compares the text a player sees and not the
    // numbers behind it.
    QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == caption)
            return model->index(row, column).data().toString();
    // An unknown caption gives an empty text, which fails the comparison in the caller.
    return {};
}

// No controller takes part: the reader's summary goes straight into the window, so a wrong figure
// comes from the reading or the showing, not from the recording.
TEST(StatisticsWindow, ShowsTheFiguresAndThePlotsOfTheDatabase) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stats-123456.sqlite"));
    ASSERT_TRUE(WriteFixtureDatabase(path));
    StatsReader reader(path);
    ui::StatisticsWindow window;
    window.SetSummary(reader.Read(FixtureRange()));
    window.show();

    QTableView* table = window.Table();
    EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("本次"));
    EXPECT_EQ(table->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("今天"));
    // One text serves both columns, because in the fixture the session and the day have the same
    // figures. The rates follow from the rows above them: 3 battles in 2 hours are 1.5 an hour,
    // and 800 experience in 2 hours are 400.0.
    const struct {
        const char* caption;
        const char* session;
    } rows[] = {
        {"运行时间", "2 小时 0 分"},
        {"战斗次数", "3"},
        {"每小时战斗", "1.5"},
        {"获得经验", "800"},
        {"每小时经验", "400.0"},
        {"升级次数", "1"},
        {"神殿次数", "1"},
        {"学分次数", "2"},
        {"金钱", "200"},
        {"学分", "4"},
        {"体能", "6"},
        {"智慧", "8"},
        {"魅力", "10"},
        {"断线次数", "1"},
        {"第一只宠物等级", "33"},
        {"距下一级", "12 小时 30 分"},
    };
    for (const auto& row : rows) {
        // Names the row in a failure, since the same two checks run for each caption.
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(Cell(table, QString::fromUtf8(row.caption), 1), QString::fromUtf8(row.session));
        EXPECT_EQ(Cell(table, QString::fromUtf8(row.caption), 2), QString::fromUtf8(row.session));
    }

    ASSERT_NE(window.Charts(), nullptr);
    // The plots are found by their object names, so renaming those in the window breaks this
    // lookup.
    auto* rate = window.Charts()->findChild<QChartView*>(QStringLiteral("每小时经验图"));
    auto* days = window.Charts()->findChild<QChartView*>(QStringLiteral("每日经验图"));
    ASSERT_TRUE(rate && days);
    ASSERT_EQ(rate->chart()->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(rate->chart()->series()[0]);
    ASSERT_NE(line, nullptr);
    // One point for each entry of the summary's session rate; none is dropped or merged for the
    // drawing.
    EXPECT_EQ(line->count(), static_cast<int>(window.Model()->Summary().sessionRate.size()));
    auto* bars = qobject_cast<QBarSeries*>(days->chart()->series()[0]);
    ASSERT_NE(bars, nullptr);
    QBarSet* set = bars->barSets()[0];
    ASSERT_EQ(set->count(), 14);
    // The bars run from the oldest day to the newest, so index 13 is today, with the same 800 as
    // in the table, and index 12 the day before.
    EXPECT_EQ(set->at(13), 800.0);
    EXPECT_EQ(set->at(12), 1000.0);
}

// The labels of a plot's axis on one side, as drawn: the categories of a category axis, the
// ticks of a value axis.
QStringList AxisLabels(QChartView* view, Qt::Alignment side) {
    const QList<QAbstractAxis*> axes =
        view->chart()->axes(side == Qt::AlignLeft ? Qt::Vertical : Qt::Horizontal);
    // A plot without an axis on that side gives an empty list, and the comparison in the test then
    // fails.
    if (axes.isEmpty())
        return {};
    // QCategoryAxis is derived from QValueAxis, so it has to be tried first; the cast to
    // QValueAxis below would succeed for it too and give bare numbers in place of its labels.
    if (auto* categories = qobject_cast<QCategoryAxis*>(axes[0]))
        return categories->categoriesLabels();
    if (auto* bars = qobject_cast<QBarCategoryAxis*>(axes[0]))
        return bars->categories();
    QStringList ticks;
    if (auto* values = qobject_cast<QValueAxis*>(axes[0])) {
        // n ticks enclose n - 1 steps: an axis from 0 to 50 with 6 ticks has a step of 50 / 5 =
        // 10. Qt Charts takes no tick count below 2, so the divisor is not 0.
        const double step = (values->max() - values->min()) / (values->tickCount() - 1);
        for (int i = 0; i < values->tickCount(); ++i)
            ticks << QString::number(values->min() + i * step);
    }
    return ticks;
}

// An empty title when the plot has no axis in that direction.
QString AxisTitle(QChartView* view, Qt::Orientation orientation) {
    const QList<QAbstractAxis*> axes = view->chart()->axes(orientation);
    return axes.isEmpty() ? QString() : axes[0]->titleText();
}

TEST(StatisticsWindow, ThePlotsHaveRoundTicksInThePlayersNumbersAndTitledAxes) {
    StatsSummary summary;
    // A session of 2.4 minutes at about 456,060 experience an hour; fourteen days ending on
    // 2027-01-03, the highest at 52,922.
    summary.sessionRate = {{0.5 / 60, 30'000}, {1.5 / 60, 456'060}, {2.4 / 60, 300'000}};
    // Day positions are in milliseconds since the epoch, each at local midnight of its day.
    const qint64 lastDay = QDateTime(QDate(2027, 1, 3), QTime(0, 0)).toMSecsSinceEpoch();
    // Counts down so that the oldest day comes first. Thirteen days before 2027-01-03 is
    // 2026-12-21, so the plot also crosses the end of a year.
    for (int day = 13; day >= 0; --day)
        summary.days.push_back({lastDay - day * 86'400'000LL, day == 0 ? 52'922 : 0});
    ui::StatisticsWindow window;
    window.SetSummary(summary);
    window.show();
    ASSERT_NE(window.Charts(), nullptr);
    auto* rate = window.Charts()->findChild<QChartView*>(QStringLiteral("每小时经验图"));
    auto* days = window.Charts()->findChild<QChartView*>(QStringLiteral("每日经验图"));
    ASSERT_TRUE(rate && days);

    // The highest rate of 456,060 lies under 500,000, which five steps of 100,000 reach. 万 is ten
    // thousand, so 100,000 is written as 10万.
    const QStringList rateValues{"0", "10万", "20万", "30万", "40万", "50万"};
    EXPECT_EQ(AxisLabels(rate, Qt::AlignLeft), rateValues);
    EXPECT_EQ(AxisTitle(rate, Qt::Vertical), QStringLiteral("每小时经验"));
    // Whole minutes, with the unit in the title.
    EXPECT_EQ(AxisLabels(rate, Qt::AlignBottom), QStringList({"0", "1", "2", "3", "4", "5"}));
    // The summary holds the times in hours, 2.4 / 60 for the last point; the window turns so short
    // a session into minutes and has to say so in the title.
    EXPECT_EQ(AxisTitle(rate, Qt::Horizontal), QStringLiteral("时间（分钟）"));

    // The highest day of 52,922 lies under 60,000, reached in three steps of 20,000.
    EXPECT_EQ(AxisLabels(days, Qt::AlignLeft), QStringList({"0", "2万", "4万", "6万"}));
    EXPECT_EQ(AxisTitle(days, Qt::Vertical), QStringLiteral("经验"));
    // The labels carry month and day without the year, so December comes before January here and
    // they must not be sorted as text.
    const QStringList dates = AxisLabels(days, Qt::AlignBottom);
    ASSERT_EQ(dates.size(), 14);
    EXPECT_EQ(dates.first(), QStringLiteral("12-21"));
    EXPECT_EQ(dates.last(), QStringLiteral("01-03"));
    EXPECT_EQ(AxisTitle(days, Qt::Horizontal), QStringLiteral("日期"));
}

TEST(StatisticsWindow, SmallCountsKeepTheirThousandsSeparator) {
    // 8,000 is still written out with its separator, 12,000 is already counted in 万 as 12,000 /
    // 10,000 = 1.2, and 150,000,000 in 亿 as 150,000,000 / 100,000,000 = 1.5.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"},          {800, "800"},      {8'000, "8,000"},
                 {12'000, "1.2万"}, {120'000, "12万"}, {150'000'000, "1.5亿"}};
    for (const auto& c : cases)
        EXPECT_EQ(CountText(c.value), QString::fromUtf8(c.text)) << c.value;
}

// The fixture has the same name as the class it tests, so the tests write
// play::StatisticsController for the real one. The time scale is shared by the whole process and
// is put back to 1.0 after each test. The context and the log are members, so they outlive the
// controllers that the tests build as locals.
class StatisticsController : public testing::Test {
protected:
    void SetUp() override { SetTimeScale(0.01); }
    void TearDown() override { SetTimeScale(1.0); }

    QTemporaryDir folder;
    RunContext ctx;
    StatusLog log;
};

TEST_F(StatisticsController, TheToolsEntryOpensTheWindowWhoseFiguresFollowNewRowsAndExport) {
    play::StatisticsController controller(
        ctx, log, StatsDatabasePath(folder.path(), QStringLiteral("123456")));
    bind::StatisticsBinding view(controller);
    ui::MainWindow main(QStringLiteral("星野王国挂机助手"), nullptr);
    view.AttachMainWindow(&main);
    // Looked up by its text, as the player finds it; a menu without the entry leaves the pointer
    // null and the test ends at the ASSERT.
    QAction* entry = nullptr;
    for (QAction* action : main.ToolsMenu()->actions())
        if (action->text() == QStringLiteral("统计"))
            entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));

    // Recorded and flushed before the window opens, because the figure is compared right after the
    // trigger, without waiting.
    controller.Recorder().ConnectionLost();
    controller.Recorder().Flush();
    entry->trigger();
    ui::StatisticsWindow* window = view.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("统计"));
    EXPECT_EQ(Cell(window->Table(), QStringLiteral("断线次数"), 1), QStringLiteral("1"));

    // A battle whose list never came counts as a battle of unknown experience.
    const BattleFacts wild{.map = 72, .monster = 240, .skill = 0x012E};
    // Told through the context's events and not to the recorder directly, which also tests that
    // the controller listens there.
    ctx.events.load()->BattlesStarted(wild);
    ctx.events.load()->BattlesFinished(wild);
    // The window is already open. Nothing here asks it to read again, so the change from 1 to 2
    // must come from its own refresh, and WaitFor gives it time for that.
    controller.Recorder().ConnectionLost();
    controller.Recorder().Flush();
    EXPECT_TRUE(xy::test::WaitFor(
        [&] { return Cell(window->Table(), QStringLiteral("断线次数"), 1) == QStringLiteral("2"); },
        5000));

    const QString csv = folder.filePath(QStringLiteral("figures.csv"));
    ASSERT_TRUE(controller.ExportCsv(csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A row is the caption, the figure of the session and that of the day, ended by CR LF. Both
    // losses fall into this session and this day, hence 2,2.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("断线次数,2,2\r\n")));
    // Recording, showing and a successful export write nothing to the player's log.
    EXPECT_TRUE(log.Content().empty());
}

TEST_F(StatisticsController, AFailedExportIsSaidInTheWindowWithThePathAndTheReason) {
    play::StatisticsController controller(
        ctx, log, StatsDatabasePath(folder.path(), QStringLiteral("123456")));
    bind::StatisticsBinding view(controller);
    controller.Recorder().ConnectionLost();
    controller.Recorder().Flush();
    view.OpenWindow();
    ui::StatisticsWindow* window = view.Window();
    ASSERT_NE(window, nullptr);
    // Before the first export there is no result to show, so the visibility checked in the loop
    // below comes from an export.
    EXPECT_FALSE(window->ExportResult()->isVisible());

    // fullDisk asks for a simulated full disk during the export; exported says which of the two
    // results the window must show.
    struct Case {
        const char* name;
        QString path;
        bool fullDisk;
        bool exported;
    };
    // The same window goes through the cases in turn. The success comes last, so its text has to
    // replace a failure's that is still shown.
    const Case cases[] = {
        {"a folder that does not exist", folder.filePath(QStringLiteral("missing/figures.csv")),
         false, false},
        {"a full disk", folder.filePath(QStringLiteral("full.csv")), true, false},
        {"a folder that takes it", folder.filePath(QStringLiteral("figures.csv")), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The optional ends with this block, so the disk is full for this one export only and
            // is back to normal for the checks and the next case.
            std::optional<xy::test::FullDisk> full;
            if (c.fullDisk)
                full.emplace();
            controller.ExportTo(c.path);
        }
        const QString shown = window->ExportResult()->text();
        // The window shows the path in the system's own notation, while the checks on the file
        // keep the path as it was given.
        const QString where = QDir::toNativeSeparators(c.path);
        EXPECT_TRUE(window->ExportResult()->isVisible());
        if (c.exported) {
            EXPECT_EQ(shown, QStringLiteral("已导出：") + where);
            EXPECT_TRUE(QFile::exists(c.path));
        } else {
            // The path, then the system's reason on a line of its own.
            EXPECT_TRUE(shown.startsWith(QStringLiteral("统计导出失败：") + where + u'\n'))
                << shown.toStdString();
            // The 1 stands for the line break. A longer text means that a reason really follows
            // it, whatever words the system uses.
            EXPECT_GT(shown.size(), QStringLiteral("统计导出失败：").size() + where.size() + 1);
            // A failed export must not leave a partial file that could be taken for a good one.
            EXPECT_FALSE(QFile::exists(c.path));
        }
    }
}

} // namespace
