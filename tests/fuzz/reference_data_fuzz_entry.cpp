/*
 * Writes the input as two data files into a private folder, loads the reference data from there,
 * and checks whether the file or the built-in text was taken. Names are then looked up by ids
 * found in the input, and the experience table is run through the pet statistics. The folder is
 * shared by all inputs of the process, so both files are rewritten before anything is read.
 */
#include "reference_data_fuzz_entry.h"

#include "game/pet_bag_packets.h"
#include "game/reference_data.h"
#include "stats/pet_progress.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace xy::fuzz {

namespace {

// Levels run one past this in the checks, so the table below has 102 slots: 1 to 101 are used and
// 0 stays empty.
constexpr int kTopLevel = 100;

// A working folder of this process's own, made once and removed at exit.
class Folder {
public:
    Folder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("xy-reference-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~Folder() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    // A copy would delete the folder when it went away, while the first object still used it.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    void Write(const char* name, std::string_view bytes) const {
        // The stream is a temporary, closed at the end of the statement, so the bytes are written
        // out before the readers open the file.
        std::ofstream(m_path / name, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path m_path;
};

// Numbers to look up: a few fixed ones and those that follow a "[" in the input, as ids do.
std::vector<std::string> Keys(std::string_view input) {
    std::vector<std::string> keys = {"0", "1", "25", "240", "988", "1000", ""};
    // Seven keys are fixed, so at most nine come from the input, however many brackets it has.
    for (std::size_t at = input.find('['); at != std::string_view::npos && keys.size() < 16;
         at = input.find('[', at + 1)) {
        std::size_t end = at + 1;
        // Takes up to eight digits: "[25]" gives "25" and "[123456789" gives "12345678". A bracket
        // with no digit after it adds no key.
        while (end < input.size() && end - at <= 8 && input[end] >= '0' && input[end] <= '9')
            ++end;
        if (end > at + 1)
            keys.emplace_back(input.substr(at + 1, end - at - 1));
    }
    return keys;
}

std::string CheckExperience(const ReferenceData& reference, ReferenceRun& run) {
    // The table's needs once, as the statistics read them; they ask level by level.
    std::array<std::int64_t, kTopLevel + 2> needs{};
    const stats::LevelNeed tableNeed = stats::TableNeed(reference);
    for (int level = 1; level <= kTopLevel + 1; ++level) {
        needs[static_cast<std::size_t>(level)] = tableNeed(level);
        run.levelsFound += needs[static_cast<std::size_t>(level)] != 0 ? 1 : 0;
    }
    // Answers from the stored needs, and 0 outside levels 1 to 101, which keeps the index inside
    // the array whatever level is asked for.
    const stats::LevelNeed need = [&needs](int level) {
        return level >= 1 && level <= kTopLevel + 1 ? needs[static_cast<std::size_t>(level)] : 0;
    };

    // A pet low and high in a few levels, as the bag list shows it.
    PetRecord species;
    SetPetField(species, PetField::Number, "1", reference);
    std::vector<stats::PetProgress> readings;
    for (const int level : {1, 2, 3, 50, kTopLevel - 1, kTopLevel, kTopLevel + 1}) {
        // The lowest and the highest 32-bit unsigned value; over seven levels this makes 14
        // readings.
        for (const char* experience : {"0", "4294967295"}) {
            PetRecord pet = species;
            SetPetField(pet, PetField::Level, std::to_string(level), reference);
            SetPetField(pet, PetField::Experience, experience, reference);
            if (pet.experienceToGo.empty())
                return "the experience to go is empty beside a level";
            readings.push_back(stats::ProgressOf(pet, 1, need));
        }
    }
    // All 196 ordered pairs are tried, including a reading with itself and pairs where the level
    // falls. No result is accepted; a negative one is not.
    for (const stats::PetProgress& before : readings)
        for (const stats::PetProgress& after : readings) {
            const auto gained = stats::ExperienceGained(before, after, need);
            if (gained && *gained < 0)
                return "negative experience gained";
        }
    return {};
}

} // namespace

ReferenceRun RunReferenceDataInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    ReferenceRun run;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // "ab", a NUL and "cd" give the files "ab" and "cd". Without a NUL both files get the whole
    // input, and later NULs stay in the second.
    const std::size_t nul = input.find('\0');
    const std::string_view refdata = input.substr(0, nul);
    const std::string_view exptable = nul == std::string_view::npos ? input : input.substr(nul + 1);
    folder.Write("refdata.txt", refdata);
    folder.Write("exptable.txt", exptable);

    const Text builtIn = ReferenceText();
    const Text text = ReferenceText(folder.Path(), &run.folderFileRejected);
    // A file equal to the built-in text cannot be told apart by the result, so a non-empty match
    // counts as used.
    run.folderFileUsed = text != builtIn || (!refdata.empty() && refdata == builtIn);
    if (run.folderFileUsed && text != refdata)
        return run.failed = "the reference text is not the file", run;
    // A rejected file must leave the built-in text in place, and an empty file must not be
    // reported as rejected.
    if (run.folderFileRejected && (text != builtIn || refdata.empty()))
        return run.failed = "a rejected file is used", run;

    ReferenceData reference;
    reference.LoadReferenceData(text);
    reference.SetExperienceTable(ExperienceTable(folder.Path()));
    for (const std::string& key : Keys(input)) {
        run.namesFound += reference.MapName(key).empty() ? 0 : 1;
        run.namesFound += reference.SkillName(key).empty() ? 0 : 1;
        run.namesFound += reference.PetName(key).empty() ? 0 : 1;
    }
    run.failed = CheckExperience(reference, run);
    return run;
}

} // namespace xy::fuzz
