// The one reader of INI lines, over the forms each settings file has always had: which blanks
// go, byte order marks, where a header ends, comments after a value and quotes.

#include "util/ini_lines.h"

#include <gtest/gtest.h>

#include <string>

using namespace xy;
using Kind = ini::Line::Kind;

namespace {

enum class Format { Config, Options, Plan, Secrets, AccountList };

ini::Syntax SyntaxOf(Format format) {
    switch (format) {
    case Format::Config:
        return ini::ConfigSyntax();
    case Format::Options:
        return ini::OptionsSyntax();
    case Format::Plan:
        return ini::PlanSyntax();
    case Format::Secrets:
        return ini::SecretsSyntax();
    case Format::AccountList:
        return ini::AccountListSyntax();
    }
    return {};
}

struct LineCase {
    const char* name;
    Format format;
    const char* line; // UTF-8 bytes
    Kind kind;
    const char* section = ""; // Section
    const char* key = "";     // Entry
    const char* value = "";   // Entry
    bool firstLine = true;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class IniLines : public testing::TestWithParam<LineCase> {};

TEST_P(IniLines, ReadsAsTheFileAlwaysRead) {
    const LineCase& c = GetParam();
    const ini::Line line = ini::ReadLine(QByteArrayView(c.line), SyntaxOf(c.format), c.firstLine);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.section.toStdString(), c.section);
    EXPECT_EQ(line.key.toStdString(), c.key);
    EXPECT_EQ(line.value.toStdString(), c.value);
}

// Blanks beyond ASCII that a Chinese keyboard types: the ideographic space and the no-break one.
#define WIDE "\xE3\x80\x80"
#define NBSP "\xC2\xA0"
#define BOM "\xEF\xBB\xBF"

INSTANTIATE_TEST_SUITE_P(
    Formats, IniLines,
    testing::Values(
        // config.ini
        LineCase{"ConfigEntry", Format::Config, "  zone_host = a.example  \r", Kind::Entry, "",
                 "zone_host", "a.example"},
        LineCase{"ConfigWideBlanks", Format::Config, WIDE "caption" WIDE "=" NBSP "星野" WIDE,
                 Kind::Entry, "", "caption", "星野"},
        LineCase{"ConfigQuotesKeepBlanks", Format::Config, "caption = \" 星野 \"", Kind::Entry, "",
                 "caption", " 星野 "},
        LineCase{"ConfigOneQuoteStays", Format::Config, "caption = \"", Kind::Entry, "", "caption",
                 "\""},
        LineCase{"ConfigNoCommentAfterAValue", Format::Config, "caption = a ; b", Kind::Entry, "",
                 "caption", "a ; b"},
        LineCase{"ConfigComment", Format::Config, "  ; zone_host = x", Kind::Comment},
        LineCase{"ConfigHashComment", Format::Config, "# x", Kind::Comment},
        LineCase{"ConfigByteOrderMarks", Format::Config, BOM BOM " [Services] ", Kind::Section,
                 "Services"},
        LineCase{"ConfigMarkOnALaterLine", Format::Config, BOM "[services]", Kind::Other, "", "",
                 "", false},
        LineCase{"ConfigMarkInAKeyStays", Format::Config, BOM "key = 1", Kind::Entry, "", BOM "key",
                 "1", false},
        LineCase{"ConfigHeaderEndsAtItsBracket", Format::Config, "[ services ] ; c", Kind::Section,
                 "services"},
        LineCase{"ConfigUnclosedHeader", Format::Config, "[services", Kind::Section, "services"},
        LineCase{"ConfigNothingBeforeEquals", Format::Config, "= x", Kind::Other},
        LineCase{"ConfigNoEquals", Format::Config, "zone_host", Kind::Other},
        LineCase{"ConfigBlank", Format::Config, " \t\r", Kind::Blank},
        // options.ini
        LineCase{"OptionsEntry", Format::Options, "enabled = true   ; 断线重连\r", Kind::Entry, "",
                 "enabled", "true"},
        LineCase{"OptionsHashAfterABlank", Format::Options, "at = 08:00 # x", Kind::Entry, "", "at",
                 "08:00"},
        LineCase{"OptionsCommentStartingTheValue", Format::Options, "at =  ; x", Kind::Entry, "",
                 "at", ""},
        LineCase{"OptionsMarkInsideAValue", Format::Options, "user = a;b#c", Kind::Entry, "",
                 "user", "a;b#c"},
        LineCase{"OptionsWideBlanksStayInValues", Format::Options, "user = " WIDE "a" WIDE,
                 Kind::Entry, "", "user", WIDE "a" WIDE},
        LineCase{"OptionsWideBlanksLeaveKeys", Format::Options, WIDE "user" WIDE "= a", Kind::Entry,
                 "", "user", "a"},
        LineCase{"OptionsNoQuotes", Format::Options, "user = \"a\"", Kind::Entry, "", "user",
                 "\"a\""},
        LineCase{"OptionsByteOrderMarks", Format::Options, BOM BOM BOM "[stop]", Kind::Section,
                 "stop"},
        LineCase{"OptionsHeaderMustEndTheLine", Format::Options, "[stop] ; x", Kind::Unclosed},
        LineCase{"OptionsMarkLeavesAKey", Format::Options, "x=1", Kind::Entry, "", "x", "1"},
        LineCase{"OptionsMarkLeavesALaterKey", Format::Options, BOM "key = 1", Kind::Entry, "",
                 "key", "1", false},
        LineCase{"OptionsHeaderNameTrimmed", Format::Options, "[ push." WIDE "] ", Kind::Section,
                 "push."},
        // plan.ini
        LineCase{"PlanEntry", Format::Plan, "kind = wild ; 刷野", Kind::Entry, "", "kind", "wild"},
        LineCase{"PlanOnlySpaceSemicolonComments", Format::Plan, "map = 72#x;y", Kind::Entry, "",
                 "map", "72#x;y"},
        LineCase{"PlanValueStartingWithSemicolon", Format::Plan, "map = ;x", Kind::Entry, "", "map",
                 ";x"},
        LineCase{"PlanMarkAfterBlanks", Format::Plan, "  " BOM "[plan]", Kind::Section, "plan"},
        LineCase{"PlanMarkBeforeBlanks", Format::Plan, BOM " [plan]", Kind::Section, "plan"},
        LineCase{"PlanTwoMarks", Format::Plan, BOM BOM "[plan]", Kind::Section, "plan"},
        LineCase{"PlanThreeMarks", Format::Plan, BOM BOM BOM "[plan]", Kind::Other},
        LineCase{"PlanNoBlanksAfterTheSecondMark", Format::Plan, BOM " " BOM " [plan]",
                 Kind::Other},
        LineCase{"PlanMarkInAKeyStays", Format::Plan, "a" BOM "=1", Kind::Entry, "", "a" BOM, "1"},
        LineCase{"PlanUnclosedHeader", Format::Plan, "[task1", Kind::Unclosed},
        LineCase{"PlanHeader", Format::Plan, "[ Task1 ]", Kind::Section, "Task1"},
        LineCase{"PlanEmptyHeader", Format::Plan, "[]", Kind::Section, ""},
        // push-secrets.ini
        LineCase{"SecretsEntry", Format::Secrets, " ntfy.key = a%3Db \r", Kind::Entry, "",
                 "ntfy.key", "a%3Db"},
        LineCase{"SecretsNoHeaders", Format::Secrets, "[push]", Kind::Other},
        LineCase{"SecretsBracketsInAKey", Format::Secrets, "[a]=b", Kind::Entry, "", "[a]", "b"},
        LineCase{"SecretsMarkLeavesAKey", Format::Secrets, BOM "key=" BOM "v", Kind::Entry, "",
                 "key", "v", false},
        // A key that only blanks (and a mark) set apart is the key: the 通知 page writes it so.
        LineCase{"SecretsMarkAndBlankLeaveAKey", Format::Secrets, BOM " key = v", Kind::Entry, "",
                 "key", "v", false},
        LineCase{"SecretsWideBlanksLeaveAKey", Format::Secrets, WIDE "key" WIDE "=v", Kind::Entry,
                 "", "key", "v"},
        LineCase{"SecretsWideBlanksStay", Format::Secrets, "key=" WIDE "v", Kind::Entry, "", "key",
                 WIDE "v"},
        LineCase{"SecretsNoCommentAfterAValue", Format::Secrets, "key=a ;b", Kind::Entry, "", "key",
                 "a ;b"},
        // the accounts window's list
        LineCase{"AccountListHeader", Format::AccountList, " [folders] ", Kind::Section, "folders"},
        LineCase{"AccountListEntry", Format::AccountList, "1\\path=/home/a", Kind::Entry, "",
                 "1\\path", "/home/a"},
        LineCase{"AccountListMarkIsText", Format::AccountList, BOM "[General]", Kind::Other},
        LineCase{"AccountListComment", Format::AccountList, "; size=2", Kind::Comment}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The value's place in the line is where an edit writes a new one: before a comment, and before
// the "\r" of a line that ends in "\r\n", also when the value is empty.
TEST(IniLinesValuePlace, IsBeforeTheCommentAndTheCarriageReturn) {
    struct Case {
        const char* line;
        qsizetype start;
        qsizetype end;
    };
    for (const Case& c : {Case{"at = 08:00\r", 5, 10}, Case{"at =\r", 4, 4}, Case{"at =  \r", 6, 6},
                          Case{"at = ; x\r", 5, 5}, Case{"at = 1 ; x", 5, 6}}) {
        SCOPED_TRACE(c.line);
        const ini::Line line = ini::ReadLine(QByteArrayView(c.line), ini::OptionsSyntax(), false);
        ASSERT_EQ(line.kind, Kind::Entry);
        EXPECT_EQ(line.valueStart, c.start);
        EXPECT_EQ(line.valueEnd, c.end);
    }
}

} // namespace
