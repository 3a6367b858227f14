#include "plan_file.h"

#include "util/file_replace.h"
#include "util/ini_lines.h"

#include <QFile>
#include <QFileInfo>

#include <map>

using namespace Qt::StringLiterals;

namespace xy::plan {

namespace {

struct Value {
    QString text;
    int line = 0;
};

using Section = std::map<QString, Value>;

QString Problem(int line, const QString& text) {
    return u"计划文件 plan.ini 第 %1 行：%2"_s.arg(line).arg(text);
}

// A text of the file as a problem quotes it: its start only, so that a line of a megabyte says
// what it is in a sentence and no answer of the control channel grows with it.
QString Quoted(const QString& text) {
    constexpr qsizetype kShown = 40;
    if (text.size() <= kShown)
        return text;
    return text.left(kShown) + u"…（共 %1 个字符）"_s.arg(text.size());
}

QString Text(const Section& section, const char* key) {
    const auto found = section.find(QString::fromLatin1(key));
    return found != section.end() ? found->second.text : QString();
}

int LineOf(const Section& section, const char* key, int fallback) {
    const auto found = section.find(QString::fromLatin1(key));
    return found != section.end() ? found->second.line : fallback;
}

// A value stays on its line.
QString OneLine(QString value) {
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    // " ;" starts a comment after a value: written so, the rest of the value would be lost.
    while (value.contains(u" ;"_s))
        value.replace(u" ;"_s, u";"_s);
    return value.trimmed();
}

} // namespace

QString PlanFileName() {
    return u"plan.ini"_s;
}

PlanRead ParsePlan(const QByteArray& bytes) {
    PlanRead read;
    read.exists = true;
    Section planSection;
    std::map<int, std::pair<int, Section>> tasks; // number -> (header line, keys)
    Section* current = nullptr;
    Section ignored;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const ini::Line line = ini::ReadLine(lines[i], ini::PlanSyntax(), i == 0);
        switch (line.kind) {
        case ini::Line::Kind::Blank:
        case ini::Line::Kind::Comment:
            continue;
        case ini::Line::Kind::Unclosed:
            read.problems << Problem(number, u"节名缺少“]”"_s);
            current = &ignored;
            continue;
        case ini::Line::Kind::Section: {
            const QString name = line.section.toLower();
            if (name == u"plan"_s) {
                current = &planSection;
            } else if (name.startsWith(u"task"_s)) {
                bool ok = false;
                const int task = name.mid(4).toInt(&ok);
                if (!ok || task <= 0 || tasks.count(task) != 0) {
                    read.problems << Problem(number, u"节 [%1] 无效或重复"_s.arg(Quoted(name)));
                    current = &ignored;
                    continue;
                }
                tasks[task].first = number;
                current = &tasks[task].second;
            } else {
                current = &ignored; // kept for later versions' sections
            }
            continue;
        }
        case ini::Line::Kind::Entry:
        case ini::Line::Kind::Other:
            break;
        }
        if (line.kind != ini::Line::Kind::Entry || current == nullptr) {
            read.problems << Problem(number, u"无法理解“%1”"_s.arg(Quoted(line.text)));
            continue;
        }
        (*current)[line.key.toLower()] = {line.value, number};
    }

    const QString version = Text(planSection, "version");
    if (!version.isEmpty()) {
        bool ok = false;
        const int v = version.toInt(&ok);
        if (!ok || v < 1)
            read.problems << Problem(LineOf(planSection, "version", 0),
                                     u"版本“%1”无效"_s.arg(Quoted(version)));
        else if (v > kPlanFileVersion)
            read.problems << Problem(LineOf(planSection, "version", 0),
                                     u"版本 %1 比本程序新，请升级"_s.arg(v));
    }
    const QString repeat = Text(planSection, "repeat").toLower();
    if (repeat == u"daily"_s)
        read.plan.repeat = Repeat::Daily;
    else if (repeat.isEmpty() || repeat == u"once"_s)
        read.plan.repeat = Repeat::Once;
    else
        read.problems << Problem(LineOf(planSection, "repeat", 0),
                                 u"repeat 应为 daily 或 once，而不是“%1”"_s.arg(Quoted(repeat)));

    for (const auto& [number, entry] : tasks) {
        const auto& [header, keys] = entry;
        PlanTask task;
        const std::optional<TaskKind> kind = KindFromKey(Text(keys, "kind"));
        if (!kind) {
            read.problems << Problem(LineOf(keys, "kind", header),
                                     u"kind 应为 wild、temple 或 credit"_s);
            continue;
        }
        task.kind = *kind;
        const std::optional<TaskEnd> until = EndFromKey(Text(keys, "until"));
        if (!until)
            read.problems << Problem(LineOf(keys, "until", header),
                                     u"until“%1”无效"_s.arg(Quoted(Text(keys, "until"))));
        else
            task.until = *until;
        const std::optional<TaskStart> start = StartFromKey(Text(keys, "start"));
        if (!start)
            read.problems << Problem(LineOf(keys, "start", header),
                                     u"start“%1”无效"_s.arg(Quoted(Text(keys, "start"))));
        else
            task.start = *start;
        switch (task.kind) {
        case TaskKind::Wild: {
            task.map = Text(keys, "map");
            bool ok = task.map.isEmpty();
            if (!ok) {
                const int map = task.map.toInt(&ok);
                ok = ok && map > 0 && map <= 0xFFFF;
            }
            if (!ok)
                read.problems << Problem(LineOf(keys, "map", header),
                                         u"map“%1”不是地图编号"_s.arg(Quoted(task.map)));
            task.monster = Text(keys, "monster");
            task.skill = Text(keys, "skill");
            break;
        }
        case TaskKind::Temple:
            task.method = TempleMethodFrom(Text(keys, "method"));
            if (task.method < 0)
                read.problems << Problem(
                    LineOf(keys, "method", header),
                    u"method“%1”不是 0 到 3 的代刷方式"_s.arg(Quoted(Text(keys, "method"))));
            task.pet = Text(keys, "pet");
            break;
        case TaskKind::Credit:
            task.project = CreditProjectFrom(Text(keys, "project"));
            if (task.project < 0)
                read.problems << Problem(
                    LineOf(keys, "project", header),
                    u"project“%1”不是 0 到 2 的学分项目"_s.arg(Quoted(Text(keys, "project"))));
            break;
        }
        read.plan.tasks.append(task);
    }
    // A file of many bad lines is said in its first ones.
    if (read.problems.size() > kProblemsSaid) {
        const qsizetype more = read.problems.size() - kProblemsSaid;
        read.problems.resize(kProblemsSaid);
        read.problems << u"计划文件 plan.ini 还有 %1 处错误没有列出"_s.arg(more);
    }
    return read;
}

PlanRead LoadPlan(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QFile file(path);
    PlanRead read;
    read.exists = true;
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        read.problems << u"计划文件 plan.ini 无法读取：%1"_s.arg(file.errorString());
        return read;
    }
    const QByteArray bytes = file.read(kPlanReadLimit + 1);
    if (bytes.size() > kPlanReadLimit) {
        read.problems << u"计划文件 plan.ini 太大，没有读取"_s;
        return read;
    }
    return ParsePlan(bytes);
}

QByteArray PlanBytes(const Plan& plan) {
    QString text =
        u"; 星野王国挂机助手的计划\n[plan]\nversion = %1\nrepeat = %2\n"_s.arg(kPlanFileVersion)
            .arg(plan.repeat == Repeat::Daily ? u"daily"_s : u"once"_s);
    for (qsizetype i = 0; i < plan.tasks.size(); ++i) {
        const PlanTask& task = plan.tasks[i];
        text += u"\n[task%1]\nkind = %2\n"_s.arg(i + 1).arg(KindKey(task.kind));
        switch (task.kind) {
        case TaskKind::Wild:
            text += u"map = %1\nmonster = %2\nskill = %3\n"_s.arg(
                OneLine(task.map), OneLine(task.monster), OneLine(task.skill));
            break;
        case TaskKind::Temple:
            text += u"method = %1\npet = %2\n"_s.arg(task.method).arg(OneLine(task.pet));
            break;
        case TaskKind::Credit:
            text += u"project = %1\n"_s.arg(task.project);
            break;
        }
        text += u"until = %1\nstart = %2\n"_s.arg(EndKey(task.until), StartKey(task.start));
    }
    return text.toUtf8();
}

bool SavePlan(const QString& path, const Plan& plan) {
    return ReplaceFileContent(path, PlanBytes(plan));
}

} // namespace xy::plan
