/*
 * Fetches the update file, takes the version text out of it and sorts the result into one of four
 * outcomes. EvaluateUpdateFile works on bytes alone and needs no network; CheckUpdateFile adds the
 * address, the download and the line to show.
 */
#include "update_check.h"

#include "util/gbk.h"
#include "web/plain_download.h"

#include <charconv>

namespace xy {

namespace {

// The leading number of a text, as single precision; an empty or non-numeric text gives 0.
float LeadingNumber(std::string_view text) {
    float value = 0.0f;
    // Parsing stops at the first character that does not fit, so "1.2b" gives 1.2. Leading blanks
    // are not skipped: " 1.0" is an error and gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0f;
}

} // namespace

UpdateVerdict EvaluateUpdateFile(std::string_view fileBytes) {
    UpdateVerdict verdict;
    const Text file = TextFromBytes(fileBytes);
    verdict.versionText = TextBetween(file, GBK("【xy】"), GBK("【xy】"), true);
    // Compared as a number, so "1", "1.0" and "1.00" are all current. A missing version reads as 0
    // and is not.
    verdict.current = LeadingNumber(verdict.versionText) == 1.0f;
    const QString version = QStringFromGbk(verdict.versionText);
    verdict.message =
        QStringLiteral("       →当前有新版本，请立即更新！←      \r\n当前版本：V1.0  最新版本：V") +
        version + QStringLiteral("    \r\n       请立即更新辅助哟！亲~");
    verdict.title = QStringLiteral("最新版本:") + version + QStringLiteral("当前版本:V1.0   ");
    return verdict;
}

UpdateCheck CheckUpdateFile(const QString& address) {
    UpdateCheck check;
    if (address.isEmpty()) {
        check.outcome = UpdateCheck::Outcome::NoAddress;
        check.line = QStringLiteral("未设置更新地址（config.ini 的 update_file_url），不检查更新");
        return check;
    }
    const Bytes file = PlainDownload(address.toStdString());
    check.verdict = EvaluateUpdateFile(file);
    // The outcome is still its default, Current, and the line stays empty.
    if (check.verdict.current)
        return check;
    // Must come before the NewVersion case: an empty version is not current either, and a failed
    // download would otherwise be announced as an update.
    if (check.verdict.versionText.empty()) {
        // Not fetched, or no version in it: that is no new version, and the player is told which.
        const QString why = file.empty() ? QStringLiteral("无法下载 %1").arg(address)
                                         : QStringLiteral("%1 中没有版本号").arg(address);
        check.outcome = UpdateCheck::Outcome::NotChecked;
        check.line =
            QStringLiteral("无法检查更新：%1\n请检查网络和 config.ini 的 update_file_url。")
                .arg(why);
        return check;
    }
    check.outcome = UpdateCheck::Outcome::NewVersion;
    check.line = QStringLiteral("有新版本 V%1（当前版本 V1.0），请先更新再启动")
                     .arg(QStringFromGbk(check.verdict.versionText));
    return check;
}

} // namespace xy
