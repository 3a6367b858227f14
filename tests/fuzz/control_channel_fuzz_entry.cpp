/*
 * Replays a peer's traffic: the input is cut into reads of one fixed size, the reads go through a
 * line splitter, and each finished line goes through the request parser. A parsed request is
 * written out and parsed again to prove that both directions agree. The splitter keeps its
 * unfinished line between reads, so one instance serves the whole input. The first broken check
 * ends the run with its reason in the result.
 */
#include "control_channel_fuzz_entry.h"

#include "control/control_protocol.h"
#include "control/request_lines.h"

namespace xy::fuzz {

ControlRun RunControlChannelInput(const std::uint8_t* data, std::size_t size) {
    ControlRun run;
    if (size == 0)
        return run;
    // The first byte: how many bytes each read brings (1 … 256).
    const std::size_t chunk = static_cast<std::size_t>(data[0]) + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size - 1));
    // With a first byte of 2 the chunk is 3, so "ab\ncd" arrives as "ab\n" and then "cd"; the
    // splitter has to carry "cd" over as pending.
    control::RequestLines lines;
    int pieces = 0;
    for (qsizetype from = 0; from < bytes.size(); from += static_cast<qsizetype>(chunk)) {
        for (const auto& piece : lines.Add(bytes.mid(from, static_cast<qsizetype>(chunk)))) {
            ++pieces;
            if (piece.tooLong) {
                ++run.refused;
                continue;
            }
            if (piece.line.size() > control::kLongestRequest || piece.line.contains('\n'))
                return run.failed = "a line past the limit or holding a line end", run;
            const control::ParsedRequest parsed = control::ParseRequest(piece.line);
            if (!parsed.request) {
                if (parsed.error.isEmpty())
                    return run.failed = "a refusal without a reason", run;
                ++run.refused;
                continue;
            }
            ++run.requests;
            const QByteArray again = control::RequestLine(*parsed.request);
            // The written line carries its line end, which the parser is not given, so the last
            // byte comes off first.
            const control::ParsedRequest back = control::ParseRequest(again.chopped(1));
            if (!back.request || back.request->kind != parsed.request->kind ||
                back.request->monster != parsed.request->monster ||
                back.request->skill != parsed.request->skill)
                return run.failed = "a request does not read back the same", run;
        }
        // Checked after each read, so growth in the middle of a long line shows at once.
        if (lines.Pending() > control::kLongestRequest + 1)
            return run.failed = "more kept than a line may hold", run;
    }
    // At most one answer for each line end, and one for the line left unended.
    if (pieces > static_cast<int>(bytes.count('\n')) + 1)
        return run.failed = "more answers than lines", run;
    return run;
}

} // namespace xy::fuzz
