/*
 * Reads and checks the source plan once, then writes those same bytes to the targets; trouble with
 * the source returns before any target is touched.
 */
#include "plan_copy.h"

#include "plan/plan_file.h"
#include "util/file_replace.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace xy::accounts {

PlanCopy CopyPlan(const QString& fromFolder, const QStringList& toFolders) {
    PlanCopy copy;
    QFile source(QDir(fromFolder).filePath(plan::PlanFileName()));
    if (!source.exists()) {
        copy.problems << u"%1 没有计划"_s.arg(QDir::toNativeSeparators(fromFolder));
        return copy;
    }
    if (!source.open(QIODevice::ReadOnly)) {
        copy.problems << u"%1 的计划无法读取"_s.arg(QDir::toNativeSeparators(fromFolder));
        return copy;
    }
    // One byte past the limit is enough to tell an oversized file from one exactly at the limit.
    const QByteArray bytes = source.read(plan::kPlanReadLimit + 1);
    // Only a plan that can run is handed on.
    if (bytes.size() > plan::kPlanReadLimit || !plan::ParsePlan(bytes).Ok()) {
        copy.problems << u"%1 的计划文件有误，没有复制"_s.arg(QDir::toNativeSeparators(fromFolder));
        return copy;
    }
    // Canonical paths resolve links and "..", so the source is recognised under another spelling.
    const QString from = QDir(fromFolder).canonicalPath();
    for (const QString& folder : toFolders) {
        if (QDir(folder).canonicalPath() == from)
            continue;
        // A failed write costs only its own folder; a folder listed twice is written and counted
        // twice.
        if (ReplaceFileContent(QDir(folder).filePath(plan::PlanFileName()), bytes))
            ++copy.copied;
        else
            copy.problems << u"无法写入 %1"_s.arg(QDir::toNativeSeparators(folder));
    }
    return copy;
}

} // namespace xy::accounts
