#pragma once

// A control server in a folder of the test's own that answers every request with its name, and a
// peer on the test's own thread that never blocks, so that the server goes on answering meanwhile.

#include "control/control_protocol.h"
#include "control/control_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace xy::test {

// A peer on the test's own thread: it never blocks, so the server goes on answering meanwhile.
class TestPeer {
public:
    explicit TestPeer(const QString& name) {
        m_socket.connectToServer(name);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m_socket.state() == QLocalSocket::ConnectedState; }, 5000));
    }
    void Send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The next answers, waited for up to five seconds.
    QList<QJsonObject> Answers(int count) {
        (void)QTest::qWaitFor(
            [&] {
                m_received += m_socket.readAll();
                return m_received.count('\n') >= count;
            },
            5000);
        QList<QJsonObject> answers;
        for (int i = 0; i < count; ++i) {
            const qsizetype end = m_received.indexOf('\n');
            if (end < 0)
                break;
            answers.append(QJsonDocument::fromJson(m_received.left(end)).object());
            m_received.remove(0, end + 1);
        }
        return answers;
    }
    QLocalSocket& Socket() { return m_socket; }

private:
    QLocalSocket m_socket;
    QByteArray m_received;
};

class ControlChannel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        server = std::make_unique<control::ControlServer>(
            folder.path(), [this](const control::Request& request) {
                asked.append(request);
                QJsonObject answer = control::OkAnswer();
                answer.insert(QStringLiteral("request"), control::RequestName(request.kind));
                if (!padding.isEmpty())
                    answer.insert(QStringLiteral("padding"), padding);
                return answer;
            });
        QString error;
        ASSERT_TRUE(server->Listen(&error)) << error.toStdString();
    }

    QTemporaryDir folder;
    std::unique_ptr<control::ControlServer> server;
    QList<control::Request> asked;
    QString padding;
};

} // namespace xy::test
