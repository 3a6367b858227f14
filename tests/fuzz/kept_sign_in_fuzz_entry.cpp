#include "kept_sign_in_fuzz_entry.h"

#include "web/cookie_store.h"
#include "web/kept_sign_in.h"

#include <QFile>
#include <QTemporaryDir>

namespace xy::fuzz {

namespace {

// The game's hosts of the seeds: the simulator's address and a made-up site.
const QStringList kGameHosts = {QStringLiteral("127.0.0.1:8080"),
                                QStringLiteral("game.example.invalid")};

// The site's own host, a domain above it (a cookie for the site's domain) or one below it; an
// address only as itself.
bool IsGameLine(const QByteArray& line) {
    QByteArray domain = line.split('\t').value(0);
    if (domain.startsWith("#HttpOnly_"))
        domain = domain.mid(10);
    while (domain.startsWith('.'))
        domain = domain.mid(1);
    domain = domain.toLower();
    const QByteArray site = "game.example.invalid";
    return domain == "127.0.0.1" || domain == site ||
           (!domain.isEmpty() && site.endsWith("." + domain)) || domain.endsWith("." + site);
}

} // namespace

KeptSignInRun RunKeptSignInInput(const std::uint8_t* data, std::size_t size) {
    KeptSignInRun run;
    QTemporaryDir folder;
    if (!folder.isValid())
        return run.failed = "no temporary folder", run;
    {
        QFile file(folder.filePath(KeptSignIn::FileName()));
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return run.failed = "the input could not be written", run;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    CookieStore::Instance().Clear();
    KeptSignIn kept(folder.path(), kGameHosts);
    // The same bytes handed in (a file put into a waiting client's folder, xingye-ctl sign-in):
    // taken only whole, and then only the game's lines.
    const KeptSignIn::Offered offered =
        kept.Check(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (offered.problem.isEmpty() == offered.lines.empty())
        return run.failed = "a handed-in sign-in is both taken and refused", run;
    for (const QByteArray& line : offered.lines)
        if (!IsGameLine(line))
            return run.failed = "a handed-in cookie of another site was taken", run;
    const KeptSignIn::Restored restored = kept.Restore();
    run.refused = restored == KeptSignIn::Restored::Refused;
    const std::vector<QByteArray> lines = kept.KeptLines();
    run.restored = static_cast<int>(lines.size());
    if (restored == KeptSignIn::Restored::Yes && lines.empty())
        return run.failed = "restored, yet the jar keeps nothing", run;
    for (const QByteArray& line : lines)
        if (!IsGameLine(line))
            return run.failed = "a cookie of another site went into the jar", run;

    // Kept from the jar in another folder, and restored from there into an empty jar.
    QTemporaryDir other;
    if (!other.isValid())
        return run.failed = "no temporary folder", run;
    if (!KeptSignIn(other.path(), kGameHosts).Renew())
        return run.failed = "the jar's cookies could not be kept", run;
    CookieStore::Instance().Clear();
    KeptSignIn again(other.path(), kGameHosts);
    again.Restore();
    if (again.KeptLines() != lines)
        return run.failed = "the kept cookies restore otherwise", run;
    CookieStore::Instance().Clear();
    return run;
}

} // namespace xy::fuzz
