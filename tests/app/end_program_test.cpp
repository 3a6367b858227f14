// Ending the program: through the handler a test sets, or by ending the window thread's event
// loops with the exit code.

#include "app/end_program.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace xy::app;

namespace {

TEST(EndProgram, GoesThroughTheHandler) {
    std::vector<int> codes;
    SetEndProgramHandler([&](int code) { codes.push_back(code); });
    EndProgram(3);
    SetEndProgramHandler({});
    EXPECT_EQ(codes, std::vector<int>{3});
}

TEST(EndProgramDeathTest, EndsTheEventLoopWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTimer::singleShot(0, [] { EndProgram(7); });
            std::exit(QCoreApplication::exec());
        },
        testing::ExitedWithCode(7), "");
}

TEST(EndProgramDeathTest, EndsALoopThatStartsLater) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EndProgram(0);
            std::exit(QCoreApplication::exec() == 0 ? 9 : 1);
        },
        testing::ExitedWithCode(9), "");
}

} // namespace
