/*
 * Checks the account's phase first and then the bytes, and writes only when both pass, so a
 * refused upload leaves the account's folder as it was. Each refusal returns at once with its own
 * status and text.
 */
#include "sign_in_upload.h"

#include "util/private_file.h"
#include "util/sign_in_text.h"
#include "web/kept_sign_in.h"

#include <QDir>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace xy::fleet {

SignInUpload KeepUploadedSignIn(const QString& folder, const QString& phase,
                                const QByteArray& bytes) {
    // Matched as exact text, so a phase not listed here is answered 409.
    static const QStringList kTaking = {u"sign-in-needed"_s, u"stopped"_s,
                                        u"ended"_s,          u"failed"_s,
                                        u"not-running"_s,    u"waiting-restart"_s};
    if (!kTaking.contains(phase))
        return {409, u"这个账号现在不需要登录"_s};
    if (bytes.isEmpty())
        return {400, u"登录文件是空的，没有保存"_s};
    if (const QString problem = SignInTextProblem(bytes); !problem.isEmpty())
        return {400, u"登录文件"_s + problem + u"，没有保存"_s};
    QString why;
    if (!WritePrivateFile(QDir(folder).filePath(KeptSignIn::FileName()), bytes, &why))
        return {500, u"无法保存登录文件：%1"_s.arg(why)};
    return {};
}

} // namespace xy::fleet
