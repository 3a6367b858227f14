#pragma once

// Names of maps, skills and pet species, and the experience of each level, looked up by number in
// the reference text and the experience table (GBK texts in the form the game data comes in).
// Every lookup searches the text itself; a miss yields the empty text.

#include "util/text.h"

#include <filesystem>
#include <string_view>

namespace xy {

// The built-in reference text and experience table, or refdata.txt and exptable.txt of the given
// working folder when the player has put the complete game data there. A refdata.txt without the
// markers of all three sections, or a file of more than 4 MiB, is no game data: the built-in text
// is used instead and folderFileRejected (when given) is set.
Text ReferenceText(const std::filesystem::path& workFolder = {},
                   bool* folderFileRejected = nullptr);
Text ExperienceTable(const std::filesystem::path& workFolder = {});

class ReferenceData {
public:
    ReferenceData();

    // Splits a reference text into its three sections (names, then maps, then skills).
    void LoadReferenceData(std::string_view referenceText);
    void SetExperienceTable(Text table);

    Text MapName(std::string_view id) const;
    Text SkillName(std::string_view code) const;
    Text PetName(std::string_view number) const;
    Text LevelExperience(std::string_view level) const;

private:
    Text m_maps;
    Text m_skills;
    Text m_names;
    Text m_experience;
};

} // namespace xy
