/*
 * Turns a finished render folder into a Fingerprint and compares it with the stored expectation,
 * or writes that expectation when updating. A render that passes, or that was just written as the
 * expectation, is moved into the last-pass folder, which describeDifferences reads after a later
 * failure to name the exact frames and lines.
 */
#include "GoldenCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace golden {

namespace fs = std::filesystem;

Fingerprint fingerprintRender(const fs::path& folder, size_t linesPerHash) {
  Fingerprint fingerprint;
  // Walks subfolders too, so loops saved under out/ are included with names such as out/..., using
  // forward slashes on every platform; only the top-level in.wav is left out.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(entry.path(), folder).generic_string();
    if (entry.is_regular_file() && entry.path().extension() == ".wav" && name != "in.wav")
      fingerprint.files.push_back(fingerprintWav(name, readWav(entry.path())));
  }
  // Sorting makes the file list independent of the order in which the directory is iterated.
  std::sort(fingerprint.files.begin(), fingerprint.files.end(),
            [](const FileFingerprint& a, const FileFingerprint& b) { return a.name < b.name; });
  std::vector<std::string> log = readLogLines(folder / kLogName, folder);
  // A 0 lets the log's length choose the grouping; when checking, the expectation's grouping is
  // passed instead, so that the two sets of hashes line up.
  fingerprint.log = fingerprintLog(log, linesPerHash ? linesPerHash : linesPerHashFor(log.size()));
  return fingerprint;
}

namespace {

void keepAsLastPass(const fs::path& folder, const fs::path& lastPass) {
  // The previous pass is removed first, since renaming onto a non-empty directory fails; after the
  // rename the render folder itself no longer exists.
  fs::remove_all(lastPass);
  fs::create_directories(lastPass.parent_path());
  fs::rename(folder, lastPass);
}

}  // namespace

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string checkRender(const GoldenCase& c, const fs::path& folder, const fs::path& expectedDir,
                        const fs::path& lastPass, bool update) {
  fs::path expectation = expectedDir / (c.name + ".txt");
  if (update) {
    std::ofstream(expectation, std::ios::binary) << toText(fingerprintRender(folder, 0), c.name);
    keepAsLastPass(folder, lastPass);
    return "";
  }
  if (!fs::exists(expectation)) return expectation.string() + " is missing: write it with TAPIR_UPDATE_GOLDEN=1";
  Fingerprint expected = fromText(readText(expectation));
  Fingerprint actual = fingerprintRender(folder, expected.log.linesPerHash);
  std::vector<std::string> differences = describeDifferences(expected, actual, folder, lastPass, kLogName);
  if (differences.empty()) {
    keepAsLastPass(folder, lastPass);
    return "";
  }
  std::string report = "case " + c.name + " (" + c.script + ", " + std::to_string(c.rate) + " Hz, block " +
                       std::to_string(c.block) + ") differs from " + expectation.string() + ":\n";
  for (const auto& difference : differences) report += "  " + difference + "\n";
  return report + "render folder: " + folder.string() +
         "\nIf the sound changed on purpose: TAPIR_UPDATE_GOLDEN=1, and say why in the commit.";
}

}  // namespace golden
