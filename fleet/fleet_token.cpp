#include "fleet_token.h"

#include "util/private_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <optional>

#include <cerrno>
#include <unistd.h>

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

// A new token in the file; nothing (and why empty) when another fleet's came first.
std::optional<QByteArray> MakeToken(const QString& stateFolder, const QString& file, bool replace,
                                    QString* why) {
    std::array<quint32, kTokenBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray token =
        QByteArray(reinterpret_cast<const char*>(words.data()), kTokenBytes).toHex();
    auto fail = [why](const QString& problem) {
        if (why)
            *why = problem;
        return std::optional<QByteArray>();
    };
    if (!QDir().mkpath(stateFolder))
        return fail(u"无法创建文件夹 "_s + stateFolder);
    QFile::setPermissions(stateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString problem;
    if (replace)
        return WritePrivateFile(file, token + '\n', &problem) ? std::optional(token)
                                                              : fail(problem);
    const QString own = file + u".new-"_s + QString::number(QCoreApplication::applicationPid()) +
                        u"-"_s + QString::number(QRandomGenerator::system()->generate(), 16);
    if (!WritePrivateFile(own, token + '\n', &problem))
        return fail(problem);
    const int linked =
        ::link(QFile::encodeName(own).constData(), QFile::encodeName(file).constData());
    const int error = errno;
    RemovePrivateFile(own);
    if (linked == 0)
        return token;
    if (error == EEXIST)
        return std::nullopt;
    // A file system without hard links: the token is put in place as any private file.
    return WritePrivateFile(file, token + '\n', &problem) ? std::optional(token) : fail(problem);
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
    // Fleets sharing one root (--shard) may all start at once: a new token is written beside
    // and linked into place, which fails when another fleet's got there first; that one is then
    // read, so that they all keep the one token of the file.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const PrivateFileRead read = ReadPrivateFile(file, 4096);
        if (read.outcome == PrivateFileRead::Refused) {
            if (why)
                *why = file + read.problem;
            return {};
        }
        if (read.outcome == PrivateFileRead::Read && LooksLikeToken(read.bytes.trimmed()))
            return read.bytes.trimmed();
        const bool replace = read.outcome == PrivateFileRead::Read; // not a token: made anew
        std::optional<QByteArray> made = MakeToken(stateFolder, file, replace, why);
        if (made)
            return *made;
        if (why && !why->isEmpty())
            return {};
    }
    if (why)
        *why = file + u" 一直在变"_s;
    return {};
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
