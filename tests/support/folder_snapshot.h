#pragma once
// What a folder holds, for comparing it before and after a run or with an expected folder.
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace orvane::test {

// Path relative to the folder -> what was recorded of the entry.
using Snapshot = std::map<std::string, std::string>;

// What a snapshot records. Contents: every regular file with its bytes, for comparing outputs.
// Stamps: every file with its size and modification time, and every folder (its path with a
// trailing "/"), for showing that a run touched nothing; it reads no data, so a tree may hold
// huge (sparse) files.
enum class Record { Contents, Stamps };

// The snapshot of everything under folder; empty when the folder does not exist.
inline Snapshot Files(const std::filesystem::path& folder, Record record = Record::Contents) {
  Snapshot files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (record == Record::Contents) {
      if (entry.is_regular_file()) files[name] = ReadAll(entry.path());
    } else if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      files[name] = std::to_string(entry.file_size()) + " " +
                    std::to_string(entry.last_write_time().time_since_epoch().count());
    }
  }
  return files;
}

// The snapshot without the import history that the imports keep in the data folder
// (OrvaneBackup): the files the data program reads.
inline Snapshot DataFiles(const std::filesystem::path& folder, Record record = Record::Contents) {
  Snapshot files = Files(folder, record);
  std::erase_if(files, [](const auto& file) { return file.first.starts_with("OrvaneBackup/"); });
  return files;
}

}  // namespace orvane::test
