#pragma once
// The temporary files that a killed run left in the data folder. They are known by their names
// (TargetOfTempFile, file_system.h) and removed only while the folder's lock is held, when no
// other run can be writing them.
#include <map>

#include "convert/folder_names.h"
#include "text/bytes.h"

namespace orvane {

class Leftovers {
 public:
  // Removes the temporary files of earlier runs for target, a file about to be written. Each
  // folder is listed once (through names, whose listing the name lookup shares).
  void RemoveFor(const Bytes& target, FolderNames& names);
  // Forgets the listings, for a run that starts again.
  void Forget() { byFolder_.clear(); }

 private:
  std::map<Bytes, std::multimap<Bytes, Bytes>> byFolder_;  // folder -> target name -> leftover
};

}  // namespace orvane
