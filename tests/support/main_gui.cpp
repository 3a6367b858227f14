// The main of the window suites: a QApplication on the offscreen platform. The suite's environment
// selects that platform; the defaults below cover a run by hand and the listing of the tests, and
// reach the sign-in helpers (Qt WebEngine) that the suites start.

#include <QApplication>

#include <gtest/gtest.h>

namespace {
void SetDefault(const char* name, const char* value) {
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}
} // namespace

int main(int argc, char** argv) {
    SetDefault("QT_QPA_PLATFORM", "offscreen");
    SetDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
    SetDefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
