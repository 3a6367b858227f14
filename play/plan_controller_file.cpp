// The plan's file: read when the controller is made and when someone else changed it, written
// when the player saves the plan.

#include "plan_controller.h"

#include "util/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace xy::play {

using Phase = plan::PlanModel::Phase;

QString PlanController::FileStamp() const {
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    return QString::number(info.lastModified().toMSecsSinceEpoch()) + u'/' +
           QString::number(info.metadataChangeTime().toMSecsSinceEpoch()) + u'/' +
           QString::number(info.size());
}

void PlanController::OnFolderChanged() {
    // A file replaced whole is a new one to watch.
    if (QFileInfo::exists(m_path) && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    if (FileStamp() == m_loadedStamp)
        return;
    if (Active() || m_model.CurrentPhase() == Phase::Paused) {
        if (!std::exchange(m_reloadWanted, true))
            m_log.AppendLog(GbkFromQString(u"计划文件已改变，计划停止后生效"_s));
        return;
    }
    m_log.AppendLog(GbkFromQString(u"计划文件已改变，重新读取"_s));
    Load();
}

void PlanController::ReloadIfWanted() {
    if (std::exchange(m_reloadWanted, false) && FileStamp() != m_loadedStamp)
        Load();
}

void PlanController::Load() {
    if (Active())
        Stop();
    m_reloadWanted = false;
    m_loadedStamp = FileStamp();
    if (QFileInfo::exists(m_path) && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    const plan::PlanRead read = plan::LoadPlan(m_path);
    for (const QString& problem : read.problems)
        m_log.AppendLog(GbkFromQString(problem));
    if (!read.Ok())
        m_log.AppendLog(GbkFromQString(u"计划文件有误，计划不会运行"_s));
    m_dayStart = {};
    m_model.SetPlan(read.Ok() ? read.plan : plan::Plan{});
    m_model.SetProblems(read.problems);
    m_model.SetCurrent(0, Phase::Stopped);
}

bool PlanController::Save(const plan::Plan& plan) {
    if (Active())
        return false;
    // A file that could not be read is kept beside, rather than lost to the new plan.
    if (!m_model.Problems().isEmpty() && QFile::exists(m_path)) {
        const QString aside = m_path + u".bad"_s;
        QFile::remove(aside);
        if (QFile::rename(m_path, aside))
            m_log.AppendLog(GbkFromQString(u"无法读取的计划文件已改名为 plan.ini.bad"_s));
    }
    if (!plan::SavePlan(m_path, plan)) {
        Q_EMIT messageToShow(u"计划保存失败：%1"_s.arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    m_loadedStamp = FileStamp();
    m_reloadWanted = false;
    m_dayStart = {};
    m_model.SetProblems({});
    m_model.SetPlan(plan);
    m_model.SetCurrent(0, Phase::Stopped);
    return true;
}

} // namespace xy::play
