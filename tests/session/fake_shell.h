/*
 * Records requests to the main window and the status log instead of showing anything. Calls append
 * to plain members that a test reads afterwards, so the order of requests can be checked as well
 * as their content.
 */
#pragma once

// Stand-ins for the main window in the tests: they record what the client asked of it.

#include "session/shell_actions.h"
#include "session/status_log.h"

#include <QThread>

#include <string>
#include <vector>

namespace xy::test {

class FakeShell : public ShellActions {
public:
    void ShowMessage(const QString& text, const QString& title) override {
        calls.push_back("message " + text.toStdString() + " | " + title.toStdString());
    }
    void EndProgram(int exitCode) override { calls.push_back("end " + std::to_string(exitCode)); }
    void HideMainWindow() override { calls.push_back("hide"); }
    void SetMainTitle(const QString& title) override {
        // The list gets only the word title; the text itself is kept here, and a later title
        // overwrites it.
        this->title = title;
        calls.push_back("title");
    }

    std::vector<std::string> calls;
    QString title;
};

class FakeLogSink : public LogSink {
public:
    void ShowStatusLog(const QString& content) override {
        shown = content;
        // One entry for each call, whereas shown keeps only the latest content.
        threads.push_back(QThread::currentThread());
    }

    QString shown;
    std::vector<QThread*> threads;
};

} // namespace xy::test
