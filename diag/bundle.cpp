/*
 * Gathers a diagnostic bundle in memory: versions, the running client's state, a statistics
 * summary, the INI files and the ends of the logs, with a README that tells what is there, cut or
 * missing. MakeBundle collects the folder's secrets first, as their mask is applied to the
 * contents of the INI files, logs, status and statistics. The parts then draw on one byte budget
 * in order, so what is added early leaves less for the logs. A file that can't be read becomes a
 * README line and does not stop the rest.
 */
#include "bundle.h"

#include "diag/bundle_facts.h"
#include "diag/folder_secrets.h"
#include "diag/log_tail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::diag {

namespace {

// Room kept for README.txt and the zip's own records.
constexpr qint64 kReserve = 256 * 1024;
// An INI file is a few KiB; what is beyond this is not read.
constexpr qint64 kIniLimit = 1024 * 1024;

struct Collected {
    QList<BundleFile> files;
    QStringList contents; // README lines: what is there
    QStringList cuts;     // what was cut
    QStringList missing;  // what is missing or unreadable
    // Bytes still free, counted uncompressed. Add doesn't check it, so it can fall below zero;
    // readers clamp it to 0 before using it as a limit.
    qint64 budget = 0;
};

// Charges the budget with the bytes as given, so callers mask first; the size is read before bytes
// is moved into the list.
void Add(Collected& c, const QString& name, QByteArray bytes, const QString& what) {
    c.budget -= bytes.size();
    c.contents.append(u"%1（%2 字节）：%3"_s.arg(name).arg(bytes.size()).arg(what));
    c.files.append({name, std::move(bytes)});
}

void AddIni(Collected& c, const SecretMask& mask, const QString& name, const QString& path,
            const QString& what) {
    QFile file(path);
    if (!file.exists()) {
        c.missing.append(name + u"：没有这个文件"_s);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        c.missing.append(name + u"：无法读取（"_s + file.errorString() + u"）"_s);
        return;
    }
    // Reads the smaller of 1 MiB and the budget left. With no budget the file is still listed,
    // with 0 bytes, and a cut is noted if it holds anything.
    QByteArray bytes = file.read(std::min(kIniLimit, std::max<qint64>(0, c.budget)));
    if (file.size() > bytes.size())
        c.cuts.append(
            u"%1：只收了开头 %2 字节（共 %3 字节）"_s.arg(name).arg(bytes.size()).arg(file.size()));
    Add(c, name, mask.Apply(bytes), what);
}

void AddLog(Collected& c, const SecretMask& mask, const BundleOptions& options, const QString& name,
            const QString& what, qint64 share, bool lastMinutesOnly) {
    const QString path = QDir(options.folder).filePath(name);
    const QFileInfo info(path);
    if (!info.exists()) {
        c.missing.append(name + u"：没有这个文件"_s);
        return;
    }
    // The count is used as seconds: with 600, a log last written 601 seconds before now is left
    // out and one written 599 seconds before is read. Without since, age doesn't matter.
    if (options.since && info.lastModified() < options.now.addSecs(-options.since->count())) {
        c.cuts.append(name + u"：最后写入早于所选时段，未收入"_s);
        return;
    }
    const LogTail tail = ReadLogTail(path, share, lastMinutesOnly ? kPacketMinutes.count() : 0);
    if (!tail.error.isEmpty()) {
        c.missing.append(name + u"：无法读取（"_s + tail.error + u"）"_s);
        return;
    }
    if (tail.cutBytes > 0)
        c.cuts.append(u"%1：截去了最早的 %2 字节，留下最后 %3 字节"_s.arg(name)
                          .arg(tail.cutBytes)
                          .arg(tail.bytes.size()));
    Add(c, name, mask.Apply(tail.bytes), what);
}

// Reads the finished lists, so it must run after the last Add; an empty list of cuts or missing
// files is written as 无, so that the heading never stands alone.
QByteArray Readme(const Collected& c, const BundleOptions& options, const FolderSecrets& secrets) {
    QString text;
    text += u"星野王国挂机助手 诊断包\r\n"_s;
    text += u"工作文件夹：%1\r\n生成时间：%2\r\n\r\n"_s.arg(
        QDir::toNativeSeparators(options.folder), options.now.toString(Qt::ISODate));
    text += u"包含的文件：\r\n"_s;
    for (const QString& line : c.contents)
        text += u"  "_s + line + u"\r\n"_s;
    // Whole megabytes, rounded down: a limit of 1.5 MiB shows as 1.
    text += u"\r\n截去的内容（大小上限 %1 MB，先截最早的）：\r\n"_s.arg(options.sizeLimit /
                                                                        (1024 * 1024));
    if (c.cuts.isEmpty())
        text += u"  无\r\n"_s;
    for (const QString& line : c.cuts)
        text += u"  "_s + line + u"\r\n"_s;
    text += u"\r\n缺少的内容：\r\n"_s;
    if (c.missing.isEmpty())
        text += u"  无\r\n"_s;
    for (const QString& line : c.missing)
        text += u"  "_s + line + u"\r\n"_s;
    // Fixed text, not derived from the mask or the file list: a change to what is collected or
    // hidden has to be made here as well.
    text += u"\r\n从不收入：sign-in.cookies（保存的登录）、push-secrets.ini（推送的密钥）、"
            u"browser/（登录浏览器的资料）。\r\n"_s;
    text += u"已隐去（每个字符换成 *）：保存的登录的 Cookie 值、推送的密钥、令牌和密码、"
            u"options.ini 中网址的路径和参数、所有网址的参数、名字含 key、token、password、"
            u"secret、sign、cookie、session 的设置值；数据包记录中的登录密钥在记录时已隐去。\r\n"_s;
    for (const QString& name : secrets.unread)
        text += u"注意：%1 无法读取，其中的值只能按上面的规则隐去。\r\n"_s.arg(name);
    text += u"\r\n重放：packets.log 里记下的服务器一方可以在模拟器上按原来的顺序和间隔重放给客户端"
            u"（xingye-sim --replay 诊断包.zip --auto-sign-in），以便重现所报告的情形。\r\n"_s;
    return text.toUtf8();
}

} // namespace

// Sums the uncompressed contents, README included; names and the zip's own records are not
// counted.
qint64 Bundle::Size() const {
    qint64 size = 0;
    for (const BundleFile& file : files)
        size += file.bytes.size();
    return size;
}

Bundle MakeBundle(const BundleOptions& options) {
    const FolderSecrets secrets = GatherFolderSecrets(options.folder, options.config);
    // A reference into secrets, which therefore has to stay alive until the last Apply.
    const SecretMask& mask = secrets.mask;
    const QDir dir(options.folder);
    Collected c;
    // With a limit of 10 MiB, 10485760 - 262144 = 10223616 bytes are left for the parts.
    c.budget = options.sizeLimit - kReserve;

    Add(c, u"versions.txt"_s, VersionsText(), u"客户端、Qt、libcurl、SQLite 和系统的版本"_s);
    if (!options.status.isEmpty())
        Add(c, u"status.json"_s,
            mask.Apply(QJsonDocument(options.status).toJson(QJsonDocument::Indented)),
            u"正在运行的客户端最后的状态"_s);
    else
        c.missing.append(u"status.json：没有正在运行的客户端应答（"_s + options.statusNote +
                         u"）"_s);
    Add(c, u"statistics.txt"_s, mask.Apply(StatisticsSummary(options.folder)),
        u"统计数据库的摘要"_s);
    AddIni(c, mask, u"options.ini"_s, dir.filePath(u"options.ini"_s), u"挂机选项和推送设置"_s);
    AddIni(c, mask, u"plan.ini"_s, dir.filePath(u"plan.ini"_s), u"计划"_s);
    // A configuration file given in the options is read in place of the folder's, but is still
    // named config.ini in the bundle.
    AddIni(c, mask, u"config.ini"_s,
           options.config.isEmpty() ? dir.filePath(u"config.ini"_s) : options.config,
           u"服务器设置"_s);

    // The logs share what is left, the packet log last: it is the largest and the least read.
    struct Log {
        const char* name;
        const char* what;
        bool lastMinutes;
    };
    const Log logs[] = {{kStatusLogName, "状态日志", false},
                        {kClientLogName, "客户端自己的日志", false},
                        {kPacketLogName, "最后几分钟的数据包记录", true}};
    for (int i = 0; i < 3; ++i) {
        // Each log may take an equal part of what is left, and what it doesn't use passes on: with
        // 9 MB, the first may take 3; if it takes 1, the second may take 8 / 2 = 4, and the third
        // all that then remains.
        const qint64 share = std::max<qint64>(0, c.budget) / (3 - i);
        AddLog(c, mask, options, QString::fromLatin1(logs[i].name), QString::fromUtf8(logs[i].what),
               share, logs[i].lastMinutes);
    }

    Bundle bundle;
    // Built last, when the lists are complete, yet placed first in the bundle.
    bundle.files.append({u"README.txt"_s, Readme(c, options, secrets)});
    bundle.files.append(c.files);
    return bundle;
}

QString DefaultBundleName(const QString& folder, const QDateTime& now) {
    // cleanPath drops a trailing slash, which would otherwise leave the name empty. "/play/My
    // Game!/" gives "My_Game_", while letters of other scripts are kept; the root folder has no
    // name and becomes "folder".
    QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    for (QChar& ch : name)
        if (!ch.isLetterOrNumber() && ch != u'-' && ch != u'_')
            ch = u'_';
    return u"xingye-diag-%1-%2.zip"_s.arg(name.isEmpty() ? u"folder"_s : name,
                                          now.toString(u"yyyyMMdd-HHmmss"_s));
}

} // namespace xy::diag
