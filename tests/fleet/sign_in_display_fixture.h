#pragma once

// Stand-ins for the pieces of a sign-in display, as scripts in a temporary folder: an X server
// that tells display 77 and waits, a VNC server that listens on its -unixsock (python3, the RFB
// greeting, then everything it gets sent back), and a sign-in program that keeps a sign-in in
// its --workdir once the test writes "go" into the account's folder (or ends with 1 on "fail").
// Each writes its arguments and its process id beside itself.

#include "fleet/sign_in_display.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace xy::test {

inline const QByteArray kKeptLines =
    "# kept by the stand-in\n.game.test\tTRUE\t/\tFALSE\t4102444800\tsession\tsecret-value\n";

class SignInStandIns {
public:
    SignInStandIns() {
        Script(QStringLiteral("Xvfb"),
               "echo \"$@\" > \"$here/Xvfb.args\"\necho $$ > \"$here/Xvfb.pid\"\n"
               "echo 77\nexec sleep 1000\n");
        Script(QStringLiteral("x11vnc"),
               "echo \"$@\" > \"$here/x11vnc.args\"\necho $$ > \"$here/x11vnc.pid\"\n"
               "exec /usr/bin/python3 -c '\n"
               "import socket, sys\n"
               "args = sys.argv[1:]\n"
               "server = socket.socket(socket.AF_UNIX)\n"
               "server.bind(args[args.index(\"-unixsock\") + 1])\n"
               "server.listen(4)\n"
               "while True:\n"
               "    peer, _ = server.accept()\n"
               "    peer.sendall(b\"RFB 003.008\\n\")\n"
               "    while True:\n"
               "        got = peer.recv(65536)\n"
               "        if not got:\n"
               "            break\n"
               "        peer.sendall(got)\n"
               "    peer.close()\n"
               "' \"$@\"\n");
        Script(QStringLiteral("xingye"),
               "echo \"$@\" > \"$here/xingye.args\"\necho $$ > \"$here/xingye.pid\"\n"
               "workdir=\"$3\"\naccount=$(dirname \"$5\")\n"
               "while [ ! -f \"$account/go\" ] && [ ! -f \"$account/fail\" ]; do sleep 0.02; done\n"
               "[ -f \"$account/fail\" ] && echo 'xingye: 没有保存登录' >&2 && exit 1\n"
               "umask 077\nprintf '" +
                   QByteArray(kKeptLines).replace("\n", "\\n").replace("\t", "\\t") +
                   "' > \"$workdir/sign-in.cookies\"\nexit 0\n");
    }

    fleet::SignInDisplaySetup Setup(int idleMs = 600'000) const {
        fleet::SignInDisplaySetup setup;
        setup.xvfb = m_dir.filePath(QStringLiteral("Xvfb"));
        setup.vncServer = m_dir.filePath(QStringLiteral("x11vnc"));
        setup.signIn = m_dir.filePath(QStringLiteral("xingye"));
        setup.idleMs = idleMs;
        return setup;
    }

    QString Arguments(const QString& program) const {
        QFile file(m_dir.filePath(program + QStringLiteral(".args")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }
    // The stand-in runs now.
    bool Alive(const QString& program) const {
        QFile file(m_dir.filePath(program + QStringLiteral(".pid")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const int pid = file.readAll().trimmed().toInt();
        return pid > 0 && ::kill(pid, 0) == 0;
    }
    void Forget() {
        for (const QString& program :
             {QStringLiteral("Xvfb"), QStringLiteral("x11vnc"), QStringLiteral("xingye")}) {
            QFile::remove(m_dir.filePath(program + QStringLiteral(".pid")));
            QFile::remove(m_dir.filePath(program + QStringLiteral(".args")));
        }
    }

private:
    void Script(const QString& name, const QByteArray& body) {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nhere='" + m_dir.path().toUtf8() + "'\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
};

} // namespace xy::test
