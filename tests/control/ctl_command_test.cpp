// xingye-ctl: its command line, its exit codes, its table, and the real program asking a client.

#include "control/control_server.h"
#include "ctl/ctl_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

QStringList Args(const char* line) {
    return (u"xingye-ctl "_s + QString::fromUtf8(line)).split(u' ', Qt::SkipEmptyParts);
}

struct CommandCase {
    const char* name;
    const char* line;
    bool usageError;
    control::RequestKind kind = control::RequestKind::Status;
    int folders = 0;
};

class CtlCommandLine : public testing::TestWithParam<CommandCase> {};

TEST_P(CtlCommandLine, IsUnderstoodOrAUsageError) {
    const CommandCase& c = GetParam();
    const ctl::Command command = ctl::ParseCommand(Args(c.line));
    EXPECT_EQ(!command.error.isEmpty(), c.usageError) << c.line;
    if (c.usageError)
        return;
    EXPECT_EQ(command.request.kind, c.kind);
    EXPECT_EQ(command.folders.size(), c.folders);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CtlCommandLine,
    testing::Values(
        CommandCase{"status_of_three", "status a b c", false, control::RequestKind::Status, 3},
        CommandCase{"status_json", "status --json a", false, control::RequestKind::Status, 1},
        CommandCase{"start_with_choices", "start a --monster 2 --skill 火球", false,
                    control::RequestKind::Start, 1},
        CommandCase{"stop", "stop a", false, control::RequestKind::Stop, 1},
        CommandCase{"show", "show a", false, control::RequestKind::Show, 1},
        CommandCase{"quit", "quit a", false, control::RequestKind::Quit, 1},
        CommandCase{"nothing", "", true}, CommandCase{"status_without_folder", "status", true},
        CommandCase{"unknown_command", "reboot a", true},
        CommandCase{"stop_of_two", "stop a b", true},
        CommandCase{"monster_without_value", "start a --monster", true},
        CommandCase{"json_on_stop", "stop --json a", true},
        CommandCase{"unknown_option", "status --frobnicate a", true}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(CtlCommand, StartCarriesTheChoices) {
    const ctl::Command command = ctl::ParseCommand(Args("start dir --skill 火球 --monster 2"));
    EXPECT_EQ(command.request.monster, u"2"_s);
    EXPECT_EQ(command.request.skill, u"火球"_s);
}

control::Reply Answered(const control::Status& status) {
    return {control::Reply::Outcome::Answered, control::StatusAnswer(status), {}};
}

TEST(CtlCommand, ExitCodesTellAnsweredMissingAndRefused) {
    const std::map<QString, control::Reply> replies{
        {u"playing"_s, Answered({u"100001"_s, u"logged-in"_s, u"wild"_s, 5, 1200, 12, 3700, {}})},
        {u"gone"_s, {control::Reply::Outcome::NoClient, {}, u"no client"_s}},
        {u"stuck"_s, {control::Reply::Outcome::Failed, {}, u"no answer in time"_s}},
        {u"refusing"_s,
         {control::Reply::Outcome::Answered, control::ErrorAnswer(u"not logged in"_s), {}}},
    };
    const auto ask = [&](const QString& folder, const control::Request&) {
        return replies.at(folder);
    };
    const struct {
        const char* line;
        int code;
    } cases[] = {{"status playing", 0}, {"status playing gone", 1}, {"status playing stuck", 3},
                 {"start refusing", 3}, {"status gone stuck", 1},   {"stop playing", 0}};
    for (const auto& c : cases) {
        ctl::Output output;
        EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args(c.line)), output, ask), c.code) << c.line;
        EXPECT_EQ(output.err.isEmpty(), c.code == 0) << c.line;
    }
}

TEST(CtlCommand, StatusTableHasOneRowAnAccount) {
    const QString table = ctl::StatusTable(
        {u"/home/p/a1"_s, u"/home/p/a2"_s},
        {Answered({u"100001"_s, u"logged-in"_s, u"wild"_s, 5, 1200.4, 12, 3725, u"战斗结束"_s}),
         {control::Reply::Outcome::NoClient, {}, {}}});
    const QStringList lines = table.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(u"FOLDER"_s));
    EXPECT_EQ(lines[1].split(u' ', Qt::SkipEmptyParts),
              (QStringList{u"/home/p/a1"_s, u"100001"_s, u"logged-in"_s, u"wild"_s, u"12"_s, u"5"_s,
                           u"1200"_s, u"1:02:05"_s, u"战斗结束"_s}));
    EXPECT_TRUE(lines[2].contains(u"not-running"_s));
    // Columns line up.
    EXPECT_EQ(lines[0].indexOf(u"PHASE"_s), lines[1].indexOf(u"logged-in"_s));
}

// The real program against a listening folder and an empty one, from another process.
TEST(CtlProgram, AsksRunningClientsAndSaysWhichFolderHasNone) {
    QTemporaryDir playing;
    QTemporaryDir empty;
    QList<control::Request> asked;
    control::ControlServer server(playing.path(), [&](const control::Request& request) {
        asked.append(request);
        if (request.kind == control::RequestKind::Status)
            return control::StatusAnswer(
                {u"100002"_s, u"logged-in"_s, u"none"_s, 7, 900, 15, {}, {}});
        return control::OkAnswer();
    });
    ASSERT_TRUE(server.Listen());

    const auto run = [](const QStringList& args) {
        QProcess ctl;
        ctl.start(QStringLiteral(XY_CTL_PROGRAM), args);
        // The server answers on this thread: wait without blocking it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 20000));
        return std::tuple{ctl.exitCode(), QString::fromUtf8(ctl.readAllStandardOutput()),
                          QString::fromUtf8(ctl.readAllStandardError())};
    };

    auto [code, out, err] = run({u"status"_s, u"--json"_s, playing.path(), empty.path()});
    EXPECT_EQ(code, 1);
    const QJsonArray rows = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value("account"_L1).toString(), u"100002"_s);
    EXPECT_EQ(rows[0].toObject().value("battles"_L1).toInt(), 7);
    EXPECT_EQ(rows[0].toObject().value("folder"_L1).toString(), playing.path());
    EXPECT_FALSE(rows[1].toObject().value("running"_L1).toBool());
    EXPECT_TRUE(err.contains(u"no running client in "_s + empty.path())) << err.toStdString();

    std::tie(code, out, err) =
        run({u"start"_s, playing.path(), u"--monster"_s, u"2"_s, u"--skill"_s, u"1"_s});
    EXPECT_EQ(code, 0) << err.toStdString();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].kind, control::RequestKind::Start);
    EXPECT_EQ(asked[1].monster, u"2"_s);

    std::tie(code, out, err) = run({u"stop"_s});
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(err.contains(u"usage"_s));
}

} // namespace

namespace {

TEST(CtlPlan, AsksForThePlanOrStartsOrStopsIt) {
    struct Case {
        const char* line;
        bool usageError;
        control::RequestKind kind;
    };
    const Case cases[] = {
        {"plan a", false, control::RequestKind::Status},
        {"plan a start", false, control::RequestKind::PlanStart},
        {"plan a stop", false, control::RequestKind::PlanStop},
        {"plan", true, {}},
        {"plan a b", true, {}},
        {"plan a start stop", true, {}},
        {"plan a --json", true, {}},
    };
    for (const Case& c : cases) {
        const ctl::Command command = ctl::ParseCommand(Args(c.line));
        EXPECT_EQ(!command.error.isEmpty(), c.usageError) << c.line;
        if (!c.usageError) {
            EXPECT_EQ(command.request.kind, c.kind) << c.line;
        }
    }
}

TEST(CtlPlan, StartNamesATempleMethodOrACreditProject) {
    const ctl::Command temple = ctl::ParseCommand(Args("start a --temple 2"));
    EXPECT_TRUE(temple.error.isEmpty());
    EXPECT_EQ(temple.request.temple, u"2"_s);
    const ctl::Command credit = ctl::ParseCommand(Args("start a --credit 刷体能"));
    EXPECT_EQ(credit.request.credit, u"刷体能"_s);
    EXPECT_FALSE(ctl::ParseCommand(Args("start a --temple 2 --credit 1")).error.isEmpty());
    EXPECT_FALSE(ctl::ParseCommand(Args("start a --temple 2 --monster 1")).error.isEmpty());
    EXPECT_FALSE(ctl::ParseCommand(Args("start a --credit")).error.isEmpty());
}

TEST(CtlPlan, SaysTheStateOfThePlan) {
    control::Status status;
    status.plan = QJsonObject{{u"task"_s, 2},
                              {u"of"_s, 4},
                              {u"state"_s, u"waiting"_s},
                              {u"next_start"_s, u"2027-01-05T08:00:00+08:00"_s}};
    const auto ask = [&](const QString&, const control::Request&) {
        return control::Reply{control::Reply::Outcome::Answered, control::StatusAnswer(status), {}};
    };
    ctl::Output output;
    EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args("plan a")), output, ask), 0);
    EXPECT_EQ(output.out, u"a: task 2 of 4: waiting, next start 2027-01-05T08:00:00+08:00\n"_s);
    status.plan = QJsonValue();
    ctl::Output none;
    ctl::Run(ctl::ParseCommand(Args("plan a")), none, ask);
    EXPECT_EQ(none.out, u"a: no plan\n"_s);
    ctl::Output started;
    EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args("plan a start")), started, ask), 0);
    EXPECT_TRUE(started.out.isEmpty());
}

} // namespace
