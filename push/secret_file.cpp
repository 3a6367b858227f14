#include "secret_file.h"

#include "util/ini_lines.h"
#include "util/private_file.h"

#include <QFileInfo>

namespace xy::push {

namespace {

// A few keys are a few hundred bytes: anything larger is not this program's file.
constexpr qint64 kReadLimit = 1 << 20;

QByteArray Serialise(const QMap<QString, QString>& values) {
    QByteArray bytes = "# 推送的密钥和密码：只有本用户可读，不要复制给别人\n";
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!it.value().isEmpty())
            bytes += it.key().toUtf8() + " = " + it.value().toUtf8().toPercentEncoding() + '\n';
    return bytes;
}

} // namespace

SecretFileContent ReadSecretFile(const QString& path) {
    SecretFileContent content;
    const PrivateFileRead read = ReadPrivateFile(path, kReadLimit);
    if (read.outcome == PrivateFileRead::Refused) {
        content.problem = QStringLiteral("密钥文件 %1 %2，没有使用；请删除后重新填写密钥")
                              .arg(QFileInfo(path).fileName(), read.problem);
        return content;
    }
    for (const QByteArray& raw : read.bytes.split('\n')) {
        const ini::Line line = ini::ReadLine(raw, ini::SecretsSyntax(), false);
        if (line.kind != ini::Line::Kind::Entry)
            continue;
        // Names are plain words ("ding.key"): a byte order mark inside one is no part of it, and
        // a name of nothing else is none, so what is written reads back the same. A line that is
        // a comment once its mark is gone ("\uFEFF # a = b") stays a comment.
        QString name = line.key;
        name.remove(QChar(0xFEFF));
        name = name.trimmed().toLower();
        if (name.isEmpty() || name.startsWith(u'#') || name.startsWith(u';'))
            continue;
        const QByteArray value = raw.sliced(line.valueStart, line.valueEnd - line.valueStart);
        content.values.insert(name,
                              QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return content;
}

bool WriteSecretFile(const QString& path, const QMap<QString, QString>& values, QString* reason) {
    QString why;
    if (WritePrivateFile(path, Serialise(values), &why))
        return true;
    if (reason != nullptr)
        *reason = QStringLiteral("无法写入密钥文件（%1）").arg(why);
    return false;
}

} // namespace xy::push
