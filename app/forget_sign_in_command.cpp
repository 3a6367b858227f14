#include "forget_sign_in_command.h"

#include "app/working_folder_lock.h"
#include "util/exit_codes.h"
#include "web/kept_sign_in.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::app {

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

// No window, so no display either.
int ForgetSignInCommand(const QString& program, const WorkingFolder& folder) {
    const QString shown = QDir::toNativeSeparators(folder.root);
    const QFileInfo root(folder.root);
    if (root.exists() && !root.isDir()) {
        Print(stderr, u"%1: %2 不是文件夹\n"_s.arg(program, shown));
        return ExitUsage;
    }
    // A mistyped folder holds no sign-in: saying it was deleted would hide the mistake.
    if (!root.exists()) {
        Print(stderr, u"%1: 工作文件夹 %2 不存在，没有删除任何东西\n"_s.arg(program, shown));
        return ExitUsage;
    }
    {
        // A client playing there would keep its sign-in again at its next renewal.
        const WorkingFolderLock lock(folder.root);
        if (lock.GetState() == WorkingFolderLock::State::InUse) {
            Print(stderr, u"%1: 有客户端正在 %2 中运行：请在它的工具菜单中选“退出登录”，"
                          u"或先结束它\n"_s.arg(program, shown));
            return ExitFolderInUse;
        }
    }
    QString why;
    if (!xy::ForgetKeptSignIn(folder.root, &why)) {
        Print(stderr, u"%1: %2\n"_s.arg(program, why));
        return ExitFailure;
    }
    Print(stdout, u"%1: 已删除保存的登录：%2\n"_s.arg(program, shown));
    return ExitOk;
}

} // namespace xy::app
