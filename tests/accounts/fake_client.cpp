// A stand-in for the client program that the accounts window starts: it takes the client's
// command line, answers on the folder's control channel, and is steered by files in its working
// folder, so that a test decides when it signs in and how it ends.
//
//   args.txt       written at start: the arguments, one a line
//   phase          the phase it reports (default signing-in), read at every status request
//   battles        the battle count it reports (default 0)
//   exit-code      once it appears, the program ends with that code
//   requests.txt   every request other than status, one a line, appended

#include "control/control_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString ReadText(const QDir& folder, const QString& name, const QString& fallback) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    return QString::fromUtf8(file.readAll()).trimmed();
}

void Append(const QDir& folder, const QString& name, const QByteArray& text) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const qsizetype at = arguments.indexOf(u"--workdir"_s);
    if (at < 0 || at + 1 >= arguments.size()) {
        std::fputs("fake client: --workdir DIR is needed\n", stderr);
        return 2;
    }
    const QDir folder(arguments[at + 1]);
    // Whole or not at all: a test that sees the file reads every line of it.
    QSaveFile args(folder.filePath(u"args.txt"_s));
    if (!args.open(QIODevice::WriteOnly))
        return 2;
    args.write(arguments.join(u'\n').toUtf8() + '\n');
    if (!args.commit())
        return 2;

    QString loop = arguments.contains(u"wild"_s) ? u"wild"_s : u"none"_s;
    xy::control::ControlServer server(
        folder.path(), [&](const xy::control::Request& request) -> QJsonObject {
            using Kind = xy::control::RequestKind;
            if (request.kind == Kind::Status) {
                xy::control::Status status;
                status.phase = ReadText(folder, u"phase"_s, u"signing-in"_s);
                status.loop = loop;
                status.account = status.phase == u"signing-in" ? QString() : folder.dirName();
                status.nickname = ReadText(folder, u"nickname"_s, {});
                status.battles = ReadText(folder, u"battles"_s, u"0"_s).toLongLong();
                return xy::control::StatusAnswer(status);
            }
            Append(folder, u"requests.txt"_s,
                   xy::control::RequestName(request.kind).toUtf8() + '\n');
            if (request.kind == Kind::Start)
                loop = u"wild"_s;
            else if (request.kind == Kind::Stop)
                loop = u"none"_s;
            else if (request.kind == Kind::Quit)
                QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
            return xy::control::OkAnswer();
        });
    QString error;
    if (!server.Listen(&error)) {
        std::fprintf(stderr, "fake client: %s\n", qPrintable(error));
        return 2;
    }

    QTimer exitWatch;
    QObject::connect(&exitWatch, &QTimer::timeout, &app, [&folder] {
        const QString code = ReadText(folder, u"exit-code"_s, {});
        if (!code.isEmpty())
            QCoreApplication::exit(code.toInt());
    });
    exitWatch.start(50);
    return app.exec();
}
