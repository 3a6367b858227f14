// The two signing services' own examples: the same timestamp and secret give the same sign.

#include "push/push_request.h"

#include <gtest/gtest.h>

namespace xy::test {
namespace {

TEST(Signature, DingTalkMatchesTheDocumentedAlgorithm) {
    // HMAC-SHA256 of "1700000000000\nsecret" keyed with "secret", Base64, percent-encoded.
    EXPECT_EQ(push::DingTalkSignature(1700000000000, QStringLiteral("secret")),
              "OuzzJR5%2BxZ4%2FEYwqtNt6sMYZQMTa%2FHEGvc9miJe7XzY%3D");
}

TEST(Signature, FeishuKeysWithTimestampAndSecretOverAnEmptyMessage) {
    EXPECT_EQ(push::FeishuSignature(1599360473, QStringLiteral("demo")),
              "l1N0gAcBjdwBvGm1xMjOF0XSyaLRpR7tuO5dHfhAYc8=");
}

TEST(Signature, ASecretWithCharactersOutsideAsciiIsSignedAsUtf8) {
    EXPECT_NE(push::DingTalkSignature(1, QStringLiteral("密")),
              push::DingTalkSignature(1, QStringLiteral("?")));
}

} // namespace
} // namespace xy::test
