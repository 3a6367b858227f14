/*
 * Turns a row as last seen into its state text and the actions it allows. Both results combine two
 * sources: what the channel told (reach and status) and what became of the client this window
 * started (launch). Nothing is changed or remembered here, so the answers are as fresh as the row
 * passed in.
 */
#include "account_row.h"

#include "accounts/account_texts.h"

using namespace Qt::StringLiterals;

namespace xy::accounts {

namespace {

bool Answered(const AccountRow& row) {
    return row.reach == AccountRow::Reach::Answered;
}

bool StartedHere(const AccountRow& row) {
    return row.launch.stage == LaunchState::Stage::Running ||
           row.launch.stage == LaunchState::Stage::Queued;
}

} // namespace

QString StateText(const AccountRow& row) {
    using Stage = LaunchState::Stage;
    // Checked ahead of reach, since a queued folder with no client yet would otherwise read as not
    // running.
    if (row.launch.stage == Stage::Queued)
        return u"排队中"_s;
    switch (row.reach) {
    case AccountRow::Reach::Answered:
        return PhaseText(row.status.phase);
    case AccountRow::Reach::NotAnswering:
        return u"无应答"_s;
    case AccountRow::Reach::NotAFolder:
        return u"不是文件夹"_s;
    case AccountRow::Reach::Forbidden:
        return u"无权访问（通道属于"_s + OwnerText(row.owner) + u"）"_s;
    case AccountRow::Reach::NoClient:
    case AccountRow::Reach::Unknown:
        break;
    }
    // The channel gave no state to show, so the process started here decides: one that runs
    // without a channel is still starting, and one that ended shows its exit code.
    switch (row.launch.stage) {
    case Stage::Running:
        return u"启动中"_s;
    case Stage::Ended:
        return (row.launch.exitStatus == QProcess::CrashExit ? u"已崩溃（退出码 %1）"_s
                                                             : u"已结束（退出码 %1）"_s)
            .arg(row.launch.exitCode);
    case Stage::FailedToStart:
        return u"无法启动"_s;
    case Stage::None:
    case Stage::Queued:
        break;
    }
    return row.reach == AccountRow::Reach::NoClient ? u"未运行"_s : u"查询中"_s;
}

RowActions ActionsFor(const AccountRow& row) {
    RowActions actions;
    // The row keeps its last status while the client does not answer, so the phase counts only
    // together with a current answer.
    const bool working = Answered(row) && row.status.phase != u"ending";
    const bool looping = !row.status.loop.isEmpty() && row.status.loop != u"none";
    // A client of this window that has not opened its channel yet is still starting.
    actions.launch = row.reach == AccountRow::Reach::NoClient && !StartedHere(row);
    // A logged-in client with no loop can start one; once its loop is neither empty nor "none",
    // stopLoop is offered instead.
    actions.startWild = working && row.status.phase == u"logged-in" && !looping;
    actions.stopLoop = working && looping;
    actions.show = working;
    actions.quit = working;
    // A folder whose client this window runs or is about to run stays listed until it ends.
    actions.remove = !StartedHere(row);
    return actions;
}

} // namespace xy::accounts
