/*
 * Translates between the control channel's lines and the structures the program works with. On the
 * answering side ParseRequest reads a request, and StatusAnswer, OkAnswer and ErrorAnswer build
 * objects that AnswerLine makes into a line. On the asking side RequestLine writes the request and
 * StatusFromAnswer reads the status back. Field names are spelled out in both halves, so a change
 * to one needs the same change in the other. Apart from the constant table of request names the
 * functions share no state.
 */
#include "control_protocol.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

// Read in both directions, by RequestName and by ParseRequest. A new kind needs an entry here and
// a larger array size; without the entry its name is empty and its request is refused as unknown.
constexpr std::array<std::pair<RequestKind, const char*>, 10> kNames{{
    {RequestKind::Status, "status"},
    {RequestKind::Start, "start"},
    {RequestKind::Stop, "stop"},
    {RequestKind::Show, "show"},
    {RequestKind::Quit, "quit"},
    {RequestKind::PlanStart, "plan-start"},
    {RequestKind::PlanStop, "plan-stop"},
    {RequestKind::Bag, "bag"},
    {RequestKind::Stats, "stats"},
    {RequestKind::SignIn, "sign-in"},
}};

// A text, or a whole number given as one; nothing for anything else.
std::optional<QString> TextOrNumber(const QJsonValue& value) {
    // A missing member is allowed and gives an empty text, which is distinct from the nullopt of a
    // wrong type.
    if (value.isUndefined())
        return QString();
    if (value.isString())
        return value.toString();
    // toInt() gives 0 for a number that is not whole or does not fit an int. So 2 becomes "2",
    // while 2.5 is compared with 0 and refused, as is 3000000000.
    if (value.isDouble() && value.toDouble() == static_cast<double>(value.toInt()))
        return QString::number(value.toInt());
    return std::nullopt;
}

ParsedRequest Error(const QString& text) {
    return {std::nullopt, text};
}

// How many members the outermost object of a valid JSON text names, counting a repeated name as
// often as it comes (the parser keeps only one of them).
qsizetype OutermostMemberCount(const QByteArray& json) {
    // Only strings at depth 1 that come after '{' or ',' are counted. In {"a":1,"a":[{"b":2}]}
    // both "a" count and "b", at depth 3, does not: the result is 2, where the parsed object holds
    // 1 member. The text must already have passed the parser, as nothing here checks its form.
    qsizetype members = 0;
    int depth = 0;
    bool inString = false;
    char before = 0; // the last character outside a string, spaces aside
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // The escaped character is skipped, otherwise the quote in "a\"b" would end the string
            // early and the rest would be read as structure.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            // A name opens the object or follows a comma; a value follows a colon.
            if (depth == 1 && (before == '{' || before == ','))
                ++members;
            inString = true;
            before = '"';
            break;
        case '{':
        case '[':
            ++depth;
            before = c;
            break;
        case '}':
        case ']':
            --depth;
            before = c;
            break;
        // Spaces leave before untouched, so that in { "a":1} the name is still seen to follow the
        // brace.
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            break;
        default:
            before = c;
            break;
        }
    }
    return members;
}

// An invalid time is written as null, which TimeFrom reads back as an invalid one.
QJsonValue TimeValue(const QDateTime& time) {
    return time.isValid() ? QJsonValue(time.toString(Qt::ISODateWithMs)) : QJsonValue();
}

// Text that is no ISO time also gives an invalid QDateTime, so callers cannot tell it from null.
QDateTime TimeFrom(const QJsonValue& value) {
    return value.isString() ? QDateTime::fromString(value.toString(), Qt::ISODateWithMs)
                            : QDateTime();
}

} // namespace

QString RequestName(RequestKind kind) {
    for (const auto& [k, name] : kNames)
        if (k == kind)
            return QString::fromLatin1(name);
    return {};
}

ParsedRequest ParseRequest(const QByteArray& line) {
    // Tested before parsing, so an overlong line costs no parse; 4096 bytes still pass, 4097 do
    // not.
    if (line.size() > kLongestRequest)
        return Error(u"request too long"_s);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Error(u"not a JSON object"_s);
    const QJsonObject object = document.object();
    // {"request":"status","request":"quit"} is not taken as either of them.
    if (OutermostMemberCount(line) != object.size())
        return Error(u"duplicate key"_s);
    const QJsonValue name = object.value("request"_L1);
    if (!name.isString())
        return Error(u"no request named"_s);
    for (const auto& [kind, text] : kNames) {
        if (name.toString() != QLatin1StringView(text))
            continue;
        Request request{kind, {}, {}, {}, {}, {}};
        // The text is required here but may be empty. The refusal names the field without
        // repeating its value, because the value is a secret.
        if (kind == RequestKind::SignIn) {
            const QJsonValue cookies = object.value("cookies"_L1);
            if (!cookies.isString())
                return Error(u"cookies is a text"_s);
            request.cookies = cookies.toString();
        }
        if (kind == RequestKind::Start) {
            const QJsonValue monster = object.value("monster"_L1);
            const QJsonValue skill = object.value("skill"_L1);
            // Leaving a member out is fine and reads as an empty text below; an explicit null is
            // not undefined and is refused.
            if ((!monster.isUndefined() && !monster.isString()) ||
                (!skill.isUndefined() && !skill.isString()))
                return Error(u"monster and skill are texts"_s);
            request.monster = monster.toString();
            request.skill = skill.toString();
            const std::optional<QString> temple = TextOrNumber(object.value("temple"_L1));
            const std::optional<QString> credit = TextOrNumber(object.value("credit"_L1));
            if (!temple || !credit)
                return Error(u"temple and credit are texts or numbers"_s);
            // Only two filled values clash here. With "temple":"2" and "credit":"" this test
            // passes, and the empty credit is refused further down.
            if (!temple->isEmpty() && !credit->isEmpty())
                return Error(u"temple and credit exclude each other"_s);
            // Named but empty chooses nothing: it is no wild start in disguise.
            if (object.contains("temple"_L1) && temple->trimmed().isEmpty())
                return Error(u"temple names no method"_s);
            if (object.contains("credit"_L1) && credit->trimmed().isEmpty())
                return Error(u"credit names no project"_s);
            // Kept as given, with any surrounding spaces; whether such a method or project exists
            // is not tested here.
            request.temple = *temple;
            request.credit = *credit;
        }
        return {request, {}};
    }
    return Error(u"unknown request"_s);
}

// The counterpart of ParseRequest. Empty choices are left out rather than sent as "", because a
// temple or credit that is named but empty would be refused there.
QByteArray RequestLine(const Request& request) {
    QJsonObject object{{u"request"_s, RequestName(request.kind)}};
    if (request.kind == RequestKind::Start) {
        if (!request.monster.isEmpty())
            object.insert(u"monster"_s, request.monster);
        if (!request.skill.isEmpty())
            object.insert(u"skill"_s, request.skill);
        if (!request.temple.isEmpty())
            object.insert(u"temple"_s, request.temple);
        if (!request.credit.isEmpty())
            object.insert(u"credit"_s, request.credit);
    }
    // Sent even when empty, since ParseRequest insists on the member being a text.
    if (request.kind == RequestKind::SignIn)
        object.insert(u"cookies"_s, request.cookies);
    // Compact JSON holds no raw line break, as those inside texts are escaped; even a cookies text
    // of several lines stays one line, and the added '\n' is its sole end mark.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Every key is present in the answer; what the client does not know yet is null, so an unknown
// level differs from level 0.
QJsonObject StatusAnswer(const Status& status) {
    QJsonObject answer = OkAnswer();
    answer.insert(u"account"_s,
                  status.account.isEmpty() ? QJsonValue() : QJsonValue(status.account));
    answer.insert(u"nickname"_s,
                  status.nickname.isEmpty() ? QJsonValue() : QJsonValue(status.nickname));
    answer.insert(u"phase"_s, status.phase);
    answer.insert(u"loop"_s, status.loop);
    answer.insert(u"battles"_s, status.battles);
    answer.insert(u"exp_per_hour"_s, status.expPerHour);
    answer.insert(u"battles_per_hour"_s,
                  status.battlesPerHour ? QJsonValue(*status.battlesPerHour) : QJsonValue());
    answer.insert(u"level"_s, status.level ? QJsonValue(*status.level) : QJsonValue());
    answer.insert(u"next_level_s"_s,
                  status.nextLevelSec ? QJsonValue(*status.nextLevelSec) : QJsonValue());
    answer.insert(u"last_log"_s, status.lastLog);
    // Anything but an object, an undefined value included, goes out as null, so a reader meets
    // just these two forms.
    answer.insert(u"plan"_s, status.plan.isObject() ? status.plan : QJsonValue());
    answer.insert(u"last_progress"_s, TimeValue(status.lastProgress));
    answer.insert(u"loop_since"_s, TimeValue(status.loopSince));
    answer.insert(u"suspended"_s, status.suspended);
    const auto count = [](const std::optional<qint64>& value) {
        return value ? QJsonValue(*value) : QJsonValue();
    };
    answer.insert(u"experience"_s, count(status.experience));
    answer.insert(u"battles_today"_s, count(status.battlesToday));
    answer.insert(u"exp_today"_s, count(status.expToday));
    answer.insert(u"reconnections"_s, count(status.reconnections));
    answer.insert(u"push_failures"_s, count(status.pushFailures));
    answer.insert(u"headless"_s, status.headless);
    return answer;
}

// Reads the fields leniently: a missing one or one of the wrong type leaves the text empty, the
// number 0 or the optional unset, so an answer with fewer fields can still be read. It does not
// look at "ok"; that is up to the caller.
Status StatusFromAnswer(const QJsonObject& answer) {
    Status status;
    status.account = answer.value("account"_L1).toString();
    status.nickname = answer.value("nickname"_L1).toString();
    status.phase = answer.value("phase"_L1).toString();
    status.loop = answer.value("loop"_L1).toString();
    status.battles = answer.value("battles"_L1).toInteger();
    status.expPerHour = answer.value("exp_per_hour"_L1).toDouble();
    if (answer.value("battles_per_hour"_L1).isDouble())
        status.battlesPerHour = answer.value("battles_per_hour"_L1).toDouble();
    if (answer.value("level"_L1).isDouble())
        status.level = answer.value("level"_L1).toInt();
    if (answer.value("next_level_s"_L1).isDouble())
        status.nextLevelSec = answer.value("next_level_s"_L1).toInteger();
    status.lastLog = answer.value("last_log"_L1).toString();
    if (answer.value("plan"_L1).isObject())
        status.plan = answer.value("plan"_L1);
    status.lastProgress = TimeFrom(answer.value("last_progress"_L1));
    status.loopSince = TimeFrom(answer.value("loop_since"_L1));
    status.suspended = answer.value("suspended"_L1).toBool();
    // Needs a number before it fills the optional, as toInteger() would report 0 for a figure the
    // client does not count.
    const auto count = [&answer](QLatin1StringView key) -> std::optional<qint64> {
        const QJsonValue value = answer.value(key);
        return value.isDouble() ? std::optional<qint64>(value.toInteger()) : std::nullopt;
    };
    status.experience = count("experience"_L1);
    status.battlesToday = count("battles_today"_L1);
    status.expToday = count("exp_today"_L1);
    status.reconnections = count("reconnections"_L1);
    status.pushFailures = count("push_failures"_L1);
    status.headless = answer.value("headless"_L1).toBool();
    return status;
}

// Returns a fresh object on each call, which BagAnswer and StatusAnswer extend with their own
// fields.
QJsonObject OkAnswer() {
    return {{u"ok"_s, true}};
}

QJsonObject ErrorAnswer(const QString& error) {
    return {{u"ok"_s, false}, {u"error"_s, error}};
}

// Ends the line as RequestLine does; the asking side reads until this '\n' and would otherwise
// wait for its timeout.
QByteArray AnswerLine(const QJsonObject& answer) {
    return QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace xy::control
