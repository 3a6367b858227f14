#include "fleet_token.h"

#include "util/private_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

constexpr int kTokenBytes = 32;

bool LooksLikeToken(const QByteArray& text) {
    if (text.size() != 2 * kTokenBytes)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

QString FleetStateFolder(const QString& root, const QString& accountsFile) {
    const QString base =
        root.isEmpty() ? QFileInfo(accountsFile).absolutePath() : QDir(root).absolutePath();
    return QDir(base).filePath(u".xingye-fleet"_s);
}

QString TokenFile(const QString& stateFolder) {
    return QDir(stateFolder).filePath(u"token"_s);
}

QByteArray LoadOrMakeToken(const QString& stateFolder, QString* why) {
    const QString file = TokenFile(stateFolder);
    const PrivateFileRead read = ReadPrivateFile(file, 4096);
    if (read.outcome == PrivateFileRead::Refused) {
        if (why)
            *why = file + read.problem;
        return {};
    }
    if (read.outcome == PrivateFileRead::Read && LooksLikeToken(read.bytes.trimmed()))
        return read.bytes.trimmed();

    std::array<quint32, kTokenBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray token =
        QByteArray(reinterpret_cast<const char*>(words.data()), kTokenBytes).toHex();
    if (!QDir().mkpath(stateFolder)) {
        if (why)
            *why = u"无法创建文件夹 "_s + stateFolder;
        return {};
    }
    QFile::setPermissions(stateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString problem;
    if (!WritePrivateFile(file, token + '\n', &problem)) {
        if (why)
            *why = problem;
        return {};
    }
    return token;
}

bool SameSecret(const QByteArray& given, const QByteArray& kept) {
    // Every byte of the kept secret is looked at whatever the given one holds.
    unsigned char difference = given.size() == kept.size() ? 0 : 1;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const char g = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned char>(g ^ kept[i]);
    }
    return difference == 0 && !kept.isEmpty();
}

} // namespace xy::fleet
