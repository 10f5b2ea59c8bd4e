// A movie written as a whole: its frames are staged under temporary names as
// they are made and put in place together when the run ends, with the older
// movie's frames beyond the new last one removed, so a kill leaves either the
// old movie or the new one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_set.h"

namespace tarvel {

struct MovieFiles {
    std::filesystem::path folder;
    std::string base;  // the movie's name before its point: DAY for DAY.MOV
    int frames = 0;
    FileSet files;
};

// The file name of frame `k` of the movie saved as `saveName`: the save name
// itself for the first, then BASE.1, BASE.2, ...
std::string movieFrameName(const std::string& saveName, int k);

MovieFiles startMovieFiles(const std::filesystem::path& folder, const std::string& saveName);
// Stages the next frame for `target` (its host path), unsynced until the movie
// is finished. False when it cannot be written; the frames staged before it
// stay staged.
bool addMovieFrame(MovieFiles& movie, const std::filesystem::path& target, std::string_view bytes);
// Stages another file to go in place with the frames (the description).
bool addMovieFile(MovieFiles& movie, const std::filesystem::path& target, std::string_view bytes);
// Puts the staged files in place and removes BASE.n, BASE.n+1, ... while they
// exist (n the number of frames; names matched without regard to case when
// `caseBlind`); see commitFileSet for the ends and `failed`.
CommitEnd finishMovieFiles(MovieFiles& movie, bool caseBlind, std::filesystem::path& failed);
// Drops every staged file: the old movie stays as it was.
bool abandonMovieFiles(MovieFiles& movie, std::filesystem::path* failed = nullptr);

}  // namespace tarvel
