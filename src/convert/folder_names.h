#pragma once
// The names a run finds its files by in the data folder. The program names every file as the
// data program writes it ("MDATA", upper case), but on a file system that tells case apart the
// folder may hold it in another case, written by another tool or copied from elsewhere: each part
// of a path below the host folder is looked up on disk once per run and the answer kept.
#include <map>
#include <optional>
#include <vector>

#include "text/bytes.h"

namespace orvane {

class FolderNames {
 public:
  explicit FolderNames(Bytes hostFolder) : host_(std::move(hostFolder)) {}

  // The path on disk for path: each part below the host folder is the entry that equals it byte
  // for byte, else the first in byte order that equals it ignoring ASCII case, else (a new file or
  // folder) as given. A path not below the host folder is returned as it is. With noLinkNow, also
  // whether the name itself was looked at just now and found to be there and no link: the look
  // that Locate makes once a run, for a caller that checks for links next.
  Bytes Locate(const Bytes& path, bool* noLinkNow = nullptr);
  // The names in folder (with its trailing separator), listed once per run; none when it cannot be
  // listed.
  const std::vector<Bytes>& Entries(const Bytes& folder);
  // Forgets every answer: the folder may have changed since they were found.
  void Forget();

 private:
  std::optional<Bytes> MatchIgnoringCase(const Bytes& folder, const Bytes& name);

  Bytes host_;
  std::map<Bytes, Bytes> located_;                // the program's path -> the path on disk
  std::map<Bytes, std::vector<Bytes>> listings_;  // folder -> its entries
};

}  // namespace orvane
