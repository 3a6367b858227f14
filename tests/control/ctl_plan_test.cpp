// What xingye-ctl says of a client's plan and of its refusals, and the plan's command line.

#include "ctl/ctl_command.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// Runs xingye-ctl's parser and its Run function without any client: where Run expects the function
// that asks a client, the tests pass a lambda returning a ready Reply, then compare the exit code
// and the printed text. The other tests stop at the parsed Command and look at its error or its
// request. Args splits at spaces, so no argument here can contain one.
QStringList Args(const char* line) {
    return (u"xingye-ctl "_s + QString::fromUtf8(line)).split(u' ', Qt::SkipEmptyParts);
}

// A client's refusal comes in the channel's terms; the player reads it in Chinese, and a reason
// of another kind (the plan's own, already Chinese) as it came.
TEST(CtlCommand, AClientsRefusalIsSaidInThePlayersWords) {
    // State and loop names inside a reason are translated too, such as temple-2 in brackets, while
    // a value the player typed, like the 9 in "no temple method 9", is carried over unchanged.
    const struct {
        QString reason;
        QString said;
    } cases[] = {
        {u"not logged in (signing-in)"_s, u"还没有登录（登录中）"_s},
        {u"not logged in (waiting-for-game)"_s, u"还没有登录（等待游戏开放）"_s},
        {u"not logged in (sign-in-needed)"_s, u"还没有登录（需要登录）"_s},
        {u"cookies is a text"_s, u"登录文件须是文字"_s},
        {u"another loop runs (temple-2)"_s, u"另一个循环正在运行（单瓦双暴-万神殿1）"_s},
        {u"another loop runs (credit)"_s, u"另一个循环正在运行（刷学分）"_s},
        {u"another start is under way (temple)"_s, u"另一个循环正在开始（急速刷级）"_s},
        {u"temple names no method"_s, u"急速刷级没有写方式"_s},
        {u"no temple method 9"_s, u"没有这个急速刷级方式：9"_s},
        {u"no credit project 刷魅力"_s, u"没有这个刷学分项目：刷魅力"_s},
        {u"no window to show"_s, u"没有可以显示的窗口"_s},
        {u"unknown request"_s, u"客户端不认识这个请求"_s},
        {u"计划里没有任务"_s, u"计划里没有任务"_s},
    };
    for (const auto& c : cases) {
        // A refusal is still an answered request: the outcome is Answered and the error sits in
        // the answer, which Run turns into exit code 3.
        const auto refusing = [&c](const QString&, const control::Request&) {
            return control::Reply{
                control::Reply::Outcome::Answered, control::ErrorAnswer(c.reason), {}};
        };
        ctl::Output output;
        EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args("start a")), output, refusing), 3);
        EXPECT_EQ(output.err, u"xingye-ctl: a: "_s + c.said + u'\n') << c.reason.toStdString();
    }
}

TEST(CtlPlan, AsksForThePlanOrStartsOrStopsIt) {
    struct Case {
        const char* line;
        bool usageError;
        control::RequestKind kind;
    };
    // A bare plan asks for Status, since the plan is part of the status answer. --json goes with
    // that view only and is an error beside start. The {} kinds in the error rows are not
    // compared.
    const Case cases[] = {
        {"plan a", false, control::RequestKind::Status},
        {"plan a start", false, control::RequestKind::PlanStart},
        {"plan a stop", false, control::RequestKind::PlanStop},
        {"plan", true, {}},
        {"plan a b", true, {}},
        {"plan a start stop", true, {}},
        {"plan a --json", false, control::RequestKind::Status},
        {"plan a start --json", true, {}},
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
    // A start names one thing to run: a temple method together with a credit project or a monster
    // is an error, as is an option without its value.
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
    // Holds status by reference, so changing status.plan below changes what the next call is
    // answered.
    const auto ask = [&](const QString&, const control::Request&) {
        return control::Reply{control::Reply::Outcome::Answered, control::StatusAnswer(status), {}};
    };
    ctl::Output output;
    EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args("plan a")), output, ask), 0);
    // 2/4 comes from task and of. The state is translated, and the start time is printed as it
    // came.
    EXPECT_EQ(output.out, u"a: 第 2/4 项：等待，下次开始 2027-01-05T08:00:00+08:00\n"_s);
    // A null value stands for having no plan.
    status.plan = QJsonValue();
    ctl::Output none;
    ctl::Run(ctl::ParseCommand(Args("plan a")), none, ask);
    EXPECT_EQ(none.out, u"a: 没有计划\n"_s);
    ctl::Output started;
    EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args("plan a start")), started, ask), 0);
    // A start that succeeds prints nothing, even though the reply here carries a whole status.
    EXPECT_TRUE(started.out.isEmpty());
}

} // namespace
