/*
 * Chooses the reference text and the experience table from the working folder or from bytes built
 * into the program, and answers lookups by cutting out what stands between a key and its closing
 * mark. A new ReferenceData holds only the experience table, so map, skill and pet names are not
 * found until LoadReferenceData has run. The class has no lock: loading must be finished before
 * other threads look anything up.
 */
#include "reference_data.h"

#include "util/gbk.h"

#include <array>
#include <fstream>
#include <optional>

// The arrays are declared without a length, so sizeof cannot be used on them and each size comes
// as a variable of its own.
extern const unsigned char xy_refdata[];
extern const std::size_t xy_refdata_size;
extern const unsigned char xy_exptable[];
extern const std::size_t xy_exptable_size;

namespace xy {

namespace {

// The game's own files are a few kilobytes; one past this is no game data, and is not read whole.
constexpr std::size_t kMaxFileSize = 4 << 20;

// The file's bytes, or nullopt when it is longer than kMaxFileSize.
std::optional<Text> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as empty, which the caller treats like an absent file and
    // not as a rejected one.
    if (!in)
        return Text();
    Text bytes;
    std::array<char, 64 * 1024> chunk;
    // The last, partly filled chunk makes read fail, so gcount has to be tested too: a file of 100
    // KiB arrives as 64 KiB and then 36 KiB.
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxFileSize)
            return std::nullopt;
    }
    return bytes;
}

const char* const kSectionMarkers[] = {"[名称数据开始]", "[名称数据结尾]", "[地图数据开始]",
                                       "[地图数据结尾]", "[技能数据开始]", "[技能数据结尾]"};

// The markers are converted first because the text searched is GBK. Their order is not checked.
bool HoldsEverySection(std::string_view text) {
    for (const char* marker : kSectionMarkers) {
        if (text.find(GbkFromUtf8(marker)) == std::string_view::npos)
            return false;
    }
    return true;
}

// The file of the working folder when it is there and passes the check, else the built-in text;
// rejected tells whether a file was there but did not pass.
Text FromFolderOr(const std::filesystem::path& workFolder, const char* fileName,
                  const unsigned char* builtIn, std::size_t builtInSize,
                  bool (*accept)(std::string_view), bool* rejected) {
    if (rejected != nullptr)
        *rejected = false;
    if (!workFolder.empty()) {
        std::error_code error;
        const auto file = workFolder / fileName;
        // The overload with an error code reports a missing or unreachable path as false instead
        // of throwing.
        if (std::filesystem::is_regular_file(file, error)) {
            const std::optional<Text> bytes = ReadWholeFile(file);
            Text text = bytes ? TextFromBytes(*bytes) : Text();
            if (!text.empty() && (accept == nullptr || accept(text)))
                return text;
            // Too long a file and a non-empty one that fails the check count as rejected; an empty
            // one does not.
            if ((!bytes || !text.empty()) && rejected != nullptr)
                *rejected = true;
        }
    }
    return Text(reinterpret_cast<const char*>(builtIn), builtInSize);
}

} // namespace

Text ReferenceText(const std::filesystem::path& workFolder, bool* folderFileRejected) {
    return FromFolderOr(workFolder, "refdata.txt", xy_refdata, xy_refdata_size, HoldsEverySection,
                        folderFileRejected);
}

// Without a check, any non-empty table within the size limit replaces the built-in one, and a file
// that is too long is passed over without a report.
Text ExperienceTable(const std::filesystem::path& workFolder) {
    return FromFolderOr(workFolder, "exptable.txt", xy_exptable, xy_exptable_size, nullptr,
                        nullptr);
}

// No folder is given here, so this is the built-in table; one from a folder has to come through
// SetExperienceTable.
ReferenceData::ReferenceData() : m_experience(ExperienceTable()) {}

void ReferenceData::LoadReferenceData(std::string_view referenceText) {
    m_names = TextBetween(referenceText, GBK("[名称数据开始]"), GBK("[名称数据结尾]"));
    m_maps = TextBetween(referenceText, GBK("[地图数据开始]"), GBK("[地图数据结尾]"));
    m_skills = TextBetween(referenceText, GBK("[技能数据开始]"), GBK("[技能数据结尾]"));
}

void ReferenceData::SetExperienceTable(Text table) {
    m_experience = std::move(table);
}

// The bracket and the equals sign enclose the id, so 8 does not match the row of 18.
Text ReferenceData::MapName(std::string_view id) const {
    return TextBetween(m_maps, ConcatTexts("[", id, "="), "]");
}

Text ReferenceData::SkillName(std::string_view code) const {
    return TextBetween(m_skills, ConcatTexts("[", code, "="), "]");
}

// Pet rows have no equals sign: the name follows the padded number directly, so 25 is searched as
// "[025".
Text ReferenceData::PetName(std::string_view number) const {
    return TextBetween(m_names, ConcatTexts("[", PadWithZeros(number, 3)), "]");
}

// For level 5 the key is "-5,", which does not match "-15,"; the result is what stands between the
// comma and the next equals sign.
Text ReferenceData::LevelExperience(std::string_view level) const {
    return TextBetween(m_experience, ConcatTexts("-", level, ","), "=");
}

} // namespace xy
