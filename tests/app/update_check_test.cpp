/*
 * Passes small update files, encoded in GBK, to EvaluateUpdateFile and checks the verdict: whether
 * the version counts as current, the text found between the markers, and the exact wording of the
 * question.
 */
#include "app/update_check.h"
#include "util/gbk.h"

#include <gtest/gtest.h>

using namespace xy;

namespace {

struct UpdateCase {
    const char* file; // UTF-8, converted to GBK as the maker's server sends it
    bool current;
    // UTF-8 again; empty where the file has no 【xy】 pair.
    const char* version;
};

// GoogleTest picks this up by its name; without it a case would print as raw bytes, pointers
// included.
void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << (c.current ? "current" : "outdated");
}

class UpdateCheckTest : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateCheckTest, OnlyVersionOneLetsThePlayerGoOn) {
    const auto& c = GetParam();
    const UpdateVerdict verdict = EvaluateUpdateFile(GbkFromUtf8(c.file));
    EXPECT_EQ(verdict.current, c.current);
    EXPECT_EQ(Utf8FromGbk(verdict.versionText), c.version);
}

// 1, 1.0 and 1.00 all pass, while 0.9 fails just as 1.1 does: a lower version is outdated too.
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateCheckTest,
    testing::Values(UpdateCase{"【xy】1.0【xy】", true, "1.0"},
                    UpdateCase{"【xy】1【xy】", true, "1"},
                    UpdateCase{"【xy】1.00【xy】\r\nhttp://example.invalid/xywg.zip", true, "1.00"},
                    UpdateCase{"【xy】1.1【xy】", false, "1.1"},
                    UpdateCase{"【xy】0.9【xy】", false, "0.9"},
                    UpdateCase{"【XY】1.0【XY】", false, ""}, // markers are case-sensitive
                    UpdateCase{"1.0", false, ""}, UpdateCase{"", false, ""},
                    UpdateCase{"【xy】abc【xy】", false, "abc"}));

TEST(UpdateCheck, TheQuestionNamesBothVersions) {
    const UpdateVerdict verdict = EvaluateUpdateFile(GbkFromUtf8("【xy】1.1【xy】"));
    EXPECT_EQ(verdict.message,
              QString::fromUtf8("       →当前有新版本，请立即更新！←      \r\n当前版本：V1.0  "
                                "最新版本：V1.1    \r\n       请立即更新辅助哟！亲~"));
    EXPECT_EQ(verdict.title, QString::fromUtf8("最新版本:1.1当前版本:V1.0   "));
}

TEST(UpdateCheck, AFileWithAZeroByteIsReadUpToIt) {
    // The cut leaves 【xy】1 with no closing marker, so even the 1 does not pass.
    const std::string file =
        GbkFromUtf8("【xy】1") + std::string(1, '\0') + GbkFromUtf8(".5【xy】");
    EXPECT_FALSE(EvaluateUpdateFile(file).current);
}

} // namespace
