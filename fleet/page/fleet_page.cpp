/*
 * Answers the requests of the fleet's web page: its built-in files, the WebSocket opening, and the
 * calls for one account's log, plan, experience plot and sign-in file. Handle tries the fixed
 * paths first and passes the account paths to HandleAccount. True means the request has been dealt
 * with; false leaves it to the caller with nothing written. Only the WebSocket path is put to the
 * gate here, so the caller must have judged the other requests before.
 */
#include "fleet_page.h"

#include "accounts/accounts_model.h"
#include "ctl/status_log_reader.h"
#include "fleet/account_view.h"
#include "fleet/fleet_supervisor.h"
#include "fleet/http_answer.h"
#include "fleet/page/account_feed.h"
#include "fleet/page/exp_by_hour.h"
#include "fleet/page/exp_plot_svg.h"
#include "fleet/page/sign_in_upload.h"
#include "fleet/web_socket_door.h"
#include "plan/plan_file.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

constexpr int kLogLines = 200;

struct Asset {
    QByteArray path;  // as the page asks for it
    const char* file; // in the resources
    QByteArray type;
};

// Everything the page is made of, compiled in: nothing comes from elsewhere, and a name the page
// did not list is no file at all.
const QList<Asset>& Assets() {
    static const QList<Asset> assets = {
        {"/", ":/fleet-page/index.html", "text/html; charset=utf-8"},
        {"/page/fleet.css", ":/fleet-page/fleet.css", "text/css; charset=utf-8"},
        {"/page/fleet.js", ":/fleet-page/fleet.js", "text/javascript; charset=utf-8"},
        {"/page/cards.js", ":/fleet-page/cards.js", "text/javascript; charset=utf-8"},
        {"/page/account.js", ":/fleet-page/account.js", "text/javascript; charset=utf-8"},
        {"/page/icon.svg", ":/fleet-page/icon.svg", "image/svg+xml"},
    };
    return assets;
}

QByteArray Resource(const char* name) {
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject Refusal(const QString& error) {
    return {{u"ok"_s, false}, {u"error"_s, error}};
}

// One line a task, in the order kind, choice, start, end, joined by " · "; the choice is left out
// when it has no text.
QJsonArray TaskTexts(const plan::Plan& plan) {
    QJsonArray tasks;
    for (const plan::PlanTask& task : plan.tasks) {
        QString text = plan::KindText(task.kind);
        if (const QString choice = plan::ChoiceText(task); !choice.isEmpty())
            text += u" · "_s + choice;
        text += u" · "_s + plan::StartText(task.start) + u" · 到 "_s + plan::EndText(task.until);
        tasks.append(text);
    }
    return tasks;
}

// Gives the plan both as parsed and as raw text, so that a file with faults can be shown beside
// its problems. The text is cut at kPlanReadLimit bytes, and a missing file gives exists false
// with empty text.
QJsonObject PlanJson(const QString& path) {
    const plan::PlanRead read = plan::LoadPlan(path);
    QFile file(path);
    QByteArray text;
    if (read.exists && file.open(QIODevice::ReadOnly))
        text = file.read(plan::kPlanReadLimit);
    return {{u"exists"_s, read.exists},
            {u"text"_s, QString::fromUtf8(text)},
            {u"repeat"_s, read.plan.repeat == plan::Repeat::Daily ? u"daily"_s : u"once"_s},
            {u"tasks"_s, TaskTexts(read.plan)},
            {u"problems"_s, QJsonArray::fromStringList(read.problems)}};
}

} // namespace

// Making the feed also registers its WebSocket route with the server's door, so this must come
// before Handle admits a socket. The feed has the server as its QObject parent, and ExpByHour
// starts counting from here.
FleetPage::FleetPage(QAbstractHttpServer* server, FleetSupervisor* supervisor, RequestGate* gate)
    : QObject(server), m_server(server), m_supervisor(supervisor), m_gate(gate),
      m_expByHour(std::make_unique<ExpByHour>(supervisor->Model())),
      m_feed(new AccountFeed(server, supervisor)) {}

FleetPage::~FleetPage() = default;

bool FleetPage::Handle(const QHttpServerRequest& request, QTcpSocket* socket,
                       const GateRequest& gated, QHttpServerResponder& responder) {
    if (gated.path == AccountFeed::kPath) {
        // Opening the WebSocket is judged as a change is: the token, and the page's own Origin
        // (a browser always sends one), so that no other site can open it with the cookie.
        GateRequest asChange = gated;
        asChange.method = "POST";
        // Taken before the Upgrade header is looked at, so a plain request to this path is put to
        // the gate too. A Trade verdict is answered with 400 instead of its own status. On a pass
        // nothing is written to the responder, as the socket itself goes to the door.
        const GateVerdict verdict = m_gate->Check(asChange, QDateTime::currentMSecsSinceEpoch());
        if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0)
            Answer(responder, 400, "text/plain; charset=utf-8", "只接受 WebSocket");
        else if (verdict.kind != GateVerdict::Kind::Pass)
            Answer(responder, verdict.kind == GateVerdict::Kind::Trade ? 400 : verdict.status,
                   "text/plain; charset=utf-8", verdict.body);
        else
            WebSocketDoor::Of(m_server)->Admit(socket, gated.path);
        return true;
    }
    // The path must match an entry exactly; anything else goes on to the routes below.
    if (gated.method == "GET") {
        for (const Asset& asset : Assets()) {
            if (asset.path == gated.path) {
                Answer(responder, 200, asset.type, Resource(asset.file));
                return true;
            }
        }
    }
    // A connection counts as insecure when it is not a TLS socket and reached this machine on an
    // address other than loopback.
    if (gated.method == "GET" && gated.path == "/api/page") {
        // Said in red on the page: what it shows and the token travel in the clear.
        const bool insecure =
            !qobject_cast<QSslSocket*>(socket) && !socket->localAddress().isLoopback();
        AnswerJson(responder, 200, QJsonObject{{u"insecure_http"_s, insecure}});
        return true;
    }
    if (gated.path.startsWith("/api/accounts/"))
        return HandleAccount(request, gated, responder);
    return false;
}

bool FleetPage::HandleAccount(const QHttpServerRequest& request, const GateRequest& gated,
                              QHttpServerResponder& responder) {
    // "/api/accounts/NAME/plan" splits into an empty part, "api", "accounts", the name and "plan":
    // five parts, with the name at 3 and the action at 4. The name is decoded only after the
    // split, so an encoded slash in it cannot add a part.
    const QList<QByteArray> parts = gated.path.split('/');
    if (parts.size() != 5)
        return false;
    const QByteArray& what = parts[4];
    const bool get = gated.method == "GET";
    const bool post = gated.method == "POST";
    // The branches below lean on this list: the bare get branch can only mean exp.svg, and the
    // final else only sign-in-file. A new action added here needs its own branch before those, or
    // it would be handled as one of them.
    const bool known = (get && (what == "log" || what == "plan" || what == "exp.svg")) ||
                       (post && (what == "plan" || what == "sign-in-file"));
    if (!known)
        return false;
    // Only a folder the fleet runs, by its exact name: a path's tricks name none of them.
    const AccountFolder* folder =
        m_supervisor->Folders()->Named(QUrl::fromPercentEncoding(parts[3]));
    if (!folder) {
        AnswerJson(responder, 404, Refusal(u"没有这个账号"_s));
        return true;
    }
    const QString planPath = QDir(folder->path).filePath(plan::PlanFileName());
    if (get && what == "log") {
        ctl::StatusLogReader reader(folder->path);
        AnswerJson(responder, 200,
                   QJsonObject{{u"lines"_s, QJsonArray::fromStringList(reader.Tail(kLogLines))}});
    } else if (get && what == "plan") {
        AnswerJson(responder, 200, PlanJson(planPath));
    } else if (get) {
        // The gains are looked up by the folder's path, which must be the same string as the model
        // row's folder they were recorded under; an account with no record gets a plot of zeros.
        // The hours are labelled in the time zone of the machine the fleet runs on.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        Answer(responder, 200, "image/svg+xml",
               ExpPlotSvg(m_expByHour->Of(folder->path, now), QTimeZone::systemTimeZone()));
    } else if (what == "plan") {
        // The checks of every plan.ini: a plan with a fault is not written, and each fault is
        // named with its line.
        const plan::PlanRead read = plan::ParsePlan(request.body());
        // A faulty plan gives 422 and leaves the file alone; a failed write gives 500. What is
        // saved is the parsed plan, not the body as sent, so the answer reads the file again and
        // shows the page what is now in it.
        if (!read.Ok()) {
            AnswerJson(responder, 422,
                       QJsonObject{{u"ok"_s, false},
                                   {u"error"_s, u"计划有错，没有保存"_s},
                                   {u"problems"_s, QJsonArray::fromStringList(read.problems)}});
        } else if (!plan::SavePlan(planPath, read.plan)) {
            AnswerJson(responder, 500, Refusal(u"无法写入 plan.ini"_s));
        } else {
            AnswerJson(responder, 200,
                       QJsonObject{{u"ok"_s, true}, {u"plan"_s, PlanJson(planPath)}});
        }
    } else {
        // An account without a row in the model has no phase to show, so KeepUploadedSignIn gets
        // an empty one. It settles the status itself, and an empty error is what makes the answer
        // ok.
        const int row = m_supervisor->Model()->RowOf(folder->path);
        const QString phase =
            row < 0 ? QString()
                    : ViewAccount(*m_supervisor, row, QDateTime::currentDateTime()).phase;
        const SignInUpload upload = KeepUploadedSignIn(folder->path, phase, request.body());
        AnswerJson(responder, upload.status,
                   upload.error.isEmpty() ? QJsonObject{{u"ok"_s, true}} : Refusal(upload.error));
    }
    return true;
}

} // namespace xy::fleet
