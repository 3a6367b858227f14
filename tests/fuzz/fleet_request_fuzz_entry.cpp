/*
 * Splits one input into a request, asks the gate, the login form and the account route about it,
 * and holds their answers against rules spelled out here. The first broken rule is written to
 * `failed` and ends the run; otherwise the counters tell what the input reached. Each input gets a
 * gate of its own, while the two account folders are made once, on first need, and shared by later
 * inputs.
 */
#include "fleet_request_fuzz_entry.h"

#include "fleet/account_folders.h"
#include "fleet/account_route.h"
#include "fleet/request_gate.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace xy::fuzz {

namespace {

const QByteArray kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// A fixed time, so that the gate is handed the same one at each replay.
constexpr qint64 kNow = 1'800'000'000'000;

// Two account folders, "a" and "账号", under a root made once.
struct Accounts {
    // Declared first and so destroyed last: the folder on disk is removed only after the object
    // that works on it is gone.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<fleet::AccountFolders> folders;
    Accounts() {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        for (const char* name : {"a", "账号"})
            QDir().mkpath(QDir(root).filePath(QString::fromUtf8(name)));
        // Resolved only once the folders exist, since the canonical path of a missing file is
        // empty. The route check compares parent paths as text, and a temporary folder behind a
        // symbolic link would differ there.
        root = QFileInfo(root).canonicalFilePath();
        folders = std::make_unique<fleet::AccountFolders>(root, QString(), fleet::FolderDefaults{});
        folders->Rescan();
    }
};

Accounts& TheAccounts() {
    static Accounts accounts;
    return accounts;
}

// A needed condition, not a sufficient one: the token may stand anywhere in the field. The query
// is decoded first, so a token whose leading 0 is written %30 counts as shown.
bool ShowsToken(const fleet::GateRequest& request) {
    return request.authorization.contains(kToken) || request.cookie.contains(kToken) ||
           QUrl::fromPercentEncoding(request.query).toUtf8().contains(kToken);
}

// Returns the first broken rule, or an empty string. The checks for a leaked token come first
// because they bind refusals too.
std::string CheckVerdict(const fleet::GateRequest& request, const fleet::GateVerdict& verdict) {
    using Kind = fleet::GateVerdict::Kind;
    if (verdict.body.contains(kToken))
        return "the token in an answer's body";
    for (const auto& [key, value] : verdict.headers) {
        if (key == "Set-Cookie")
            continue;
        // The address a browser is sent on to keeps its path as it came (a path that spells the
        // token is the asker's own); its query is the gate's.
        const QByteArray told = key == "Location" && value.startsWith(request.path)
                                    ? value.mid(request.path.size())
                                    : value;
        // For path "/a" and Location "/a?x=1" only "?x=1" is searched.
        if (told.contains(kToken))
            return "the token in a header other than the cookie";
        if (value.contains('\r') || value.contains('\n'))
            return "a line end in a header";
        // An item named token counts whatever its value is.
        if (key == "Location" && QUrlQuery(QUrl(QString::fromLatin1(value)).query())
                                     .hasQueryItem(QStringLiteral("token")))
            return "the token left in the address";
    }
    if (verdict.kind == Kind::Refuse)
        return verdict.status >= 400 && verdict.status < 500 ? "" : "a refusal that is no 4xx";
    if (!ShowsToken(request))
        return "let through without the token";
    if (verdict.kind == Kind::Trade && (request.method != "GET" || verdict.status != 303))
        return "a trade that is no redirect of a GET";
    if (verdict.kind == Kind::Pass && request.method == "POST") {
        const bool bearer = request.authorization.startsWith("Bearer ");
        if (request.origin.isEmpty() ? !bearer : request.origin != "http://" + request.host)
            return "a change from another origin";
    }
    return "";
}

} // namespace

const char* FleetFuzzToken() {
    return kToken.constData();
}

FleetRequestRun RunFleetRequestInput(const std::uint8_t* data, std::size_t size) {
    FleetRequestRun run;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<QByteArray> fields = input.split('\n');
    // Padding lets a short input be read by index; its absent fields are empty.
    while (fields.size() < 7)
        fields.append(QByteArray());
    // Taken by offset because the body may hold line ends itself. In "GET\n/a\n\n\n\nh\nx\ny" the
    // six fields have 6 bytes and their line ends 6 more, so the body starts at 12 and is "x\ny".
    // With fewer than six line ends the offset lies past the end and the body is empty.
    const QByteArray body = input.mid(
        static_cast<qsizetype>(fields[0].size() + fields[1].size() + fields[2].size() +
                               fields[3].size() + fields[4].size() + fields[5].size() + 6));
    // As the server has it: the request line's target read into a URL, given back encoded.
    const QUrl url(QString::fromLatin1(fields[1]));
    // Filled by position: the order here must follow the members of GateRequest.
    const fleet::GateRequest request{fields[0],
                                     url.path(QUrl::FullyEncoded).toLatin1(),
                                     url.query(QUrl::FullyEncoded).toLatin1(),
                                     fields[2],
                                     fields[3],
                                     fields[4],
                                     fields[5],
                                     QStringLiteral("127.0.0.1")};

    fleet::RequestGate gate(kToken, false);
    const fleet::GateVerdict verdict = gate.Check(request, kNow);
    if (const std::string why = CheckVerdict(request, verdict); !why.empty())
        return run.failed = why, run;
    using Kind = fleet::GateVerdict::Kind;
    // The conditional picks the counter itself, which is then incremented; a kind other than Pass
    // or Trade counts as refused.
    ++(verdict.kind == Kind::Pass    ? run.passed
       : verdict.kind == Kind::Trade ? run.traded
                                     : run.refused);

    const QByteArray given = QUrlQuery(QString::fromUtf8(body))
                                 .queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded)
                                 .toUtf8();
    // Tried whatever the method and the verdict above, so one input can count as refused and as
    // logged in.
    const fleet::GateVerdict login = gate.Login(request, given, kNow);
    if (login.kind != Kind::Refuse) {
        if (given != kToken || request.origin != "http://" + request.host)
            return run.failed = "logged in without the token from the page's own origin", run;
        ++run.loggedIn;
    } else if (login.body.contains(kToken)) {
        return run.failed = "the token in the login's refusal", run;
    }

    if (const std::optional<fleet::AccountRoute> route = fleet::AccountRouteOf(request.path)) {
        Accounts& accounts = TheAccounts();
        if (const fleet::AccountFolder* folder = accounts.folders->Named(route->name)) {
            // The folder's parent must be the root itself: root/a fits the name "a", while
            // root/a/b would fail. A name without a folder is no failure and is not counted.
            const QFileInfo info(folder->path);
            if (info.absolutePath() != accounts.root || info.fileName() != route->name)
                return run.failed = "a route to a folder that is no account's", run;
            ++run.routed;
        }
    }
    return run;
}

} // namespace xy::fuzz
