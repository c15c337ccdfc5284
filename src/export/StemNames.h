#pragma once
// The file names of a set of stems: "03 Drums.mp3" for the third track (grid row 2) whose loops
// come from the group Drums, the groups of a track that holds several joined in the order they
// first appear from the left ("05 Bass + Keys.mp3"), and "Mix.mp3" for the mix. Group names
// come from the content server: their safe form has no path separator, no control character and
// none of the characters other systems refuse in file names, and is cut to a length every file
// system takes, so a name is always a plain file name of the folder it is written to. An export
// made in the app keeps its stems in a folder beside its MP3, named after it (folderFor).
#include <string>
#include <vector>

namespace orlenti::Vesmira::comp::TrackList {

class StemNames {
public:
    static constexpr const char* MIX_FILE = "Mix.mp3";
    // Bytes of group names kept in one file name at most (cut at a character's boundary).
    static constexpr size_t MAX_GROUPS_BYTES = 120;

    // The folder of an export's stems beside its MP3 file: "Vesmira X.mp3" -> "Vesmira X stems".
    static std::string folderFor(const std::string& mp3FileName);
    // The stem of grid row `row` (0..14, shown as track row + 1) holding loops of `groups`.
    static std::string fileName(int row, const std::vector<std::string>& groups);
    // `text` as a part of a file name: each character a file name cannot hold replaced by "_",
    // white space and dots trimmed at both ends.
    static std::string safePart(const std::string& text);
};

}  // namespace orlenti::Vesmira::comp::TrackList
