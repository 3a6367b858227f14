#pragma once

// xingye-ctl health [--json] DIR...: whether each folder's account plays as it should, by the one
// health rule (control/health_rule.h). Every folder is asked at once, so that the answer comes
// within kHealthAnswerMs however many clients are frozen. One line a folder:
//
//   /home/p/xingye/account-1  健康  刷野，12 秒前有进展
//   /home/p/xingye/account-2  停滞  刷野已 7 分 5 秒没有进展（超过 6 分 0 秒）
//   /home/p/xingye/account-3  无应答  没有正在运行的客户端
//
// Exit codes: 0 every folder healthy, 1 any other, 2 a usage error.

#include "control/control_client.h"
#include "control/health_rule.h"
#include "ctl/ctl_command.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace xy::ctl {

inline constexpr int kHealthAnswerMs = 4000;
enum HealthExit { kAllHealthy = 0, kNotAllHealthy = 1 };

struct HealthCommand {
    QStringList folders;
    bool json = false;
    bool help = false;
    QString error; // not empty: a usage error
};

// arguments[0] is the program, arguments[1] "health".
HealthCommand ParseHealthCommand(const QStringList& arguments);
QString HealthUsage();
QString HealthUsageErrorText(const QString& problem);

// Asks every folder for its status at once and returns when all have replied or timeoutMs has
// passed (those still waiting are "no answer in time"); in the folders' order.
QList<control::Reply> AskAllAtOnce(const QStringList& folders, int timeoutMs = kHealthAnswerMs);

// The rule applied to one reply: its verdict, and the status when the client answered.
struct FolderHealth {
    control::HealthVerdict verdict;
    control::Reply::Outcome outcome = control::Reply::Outcome::Failed;
    std::optional<control::Status> status;
};
FolderHealth HealthOf(const control::Reply& reply, const QDateTime& now);

// One folder's line without its folder, and its JSON object (English keys).
QString HealthText(const FolderHealth& health);
QJsonObject HealthJson(const QString& folder, const FolderHealth& health);

using AskAllFunction = std::function<QList<control::Reply>(const QStringList& folders)>;
int RunHealth(const HealthCommand& command, Output& output, const AskAllFunction& askAll,
              const QDateTime& now);

// The first argument that is not an option ("health", "status" …), empty when there is none.
QString CommandWord(const QStringList& arguments);
// The health command from the command line (arguments[0] is the program): parses, asks, prints
// and returns the exit code.
int HealthMain(const QStringList& arguments);

} // namespace xy::ctl
