/*
 * Turns the bytes of an update file into a verdict. The text between the markers is read as a
 * number and compared with 1, while the question and the title are composed in either case.
 */
#include "update_check.h"

#include "util/gbk.h"

#include <charconv>

namespace xy {

namespace {

// The leading number of a text, as single precision; an empty or non-numeric text gives 0.
float LeadingNumber(std::string_view text) {
    float value = 0.0f;
    // from_chars skips no blanks: "1.0b" gives 1, but " 1.0" gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0f;
}

} // namespace

UpdateVerdict EvaluateUpdateFile(std::string_view fileBytes) {
    UpdateVerdict verdict;
    const Text file = TextFromBytes(fileBytes);
    verdict.versionText = TextBetween(file, GBK("【xy】"), GBK("【xy】"), true);
    verdict.current = LeadingNumber(verdict.versionText) == 1.0f;
    const QString version = QStringFromGbk(verdict.versionText);
    verdict.message =
        QStringLiteral("       →当前有新版本，请立即更新！←      \r\n当前版本：V1.0  最新版本：V") +
        version + QStringLiteral("    \r\n       请立即更新辅助哟！亲~");
    verdict.title = QStringLiteral("最新版本:") + version + QStringLiteral("当前版本:V1.0   ");
    return verdict;
}

} // namespace xy
