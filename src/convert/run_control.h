#pragma once
// What the caller of an import follows and asks while it runs: how far it is, and whether to
// stop. The command's caller gives them in RunOptions (data_folder.h); the importers get them here.
#include <cstddef>
#include <functional>

#include "text/bytes.h"

namespace orvane {

// What a run is doing, for a caller that shows it: reading the input and working out the new
// files; writing and flushing the new files (each named as it goes; the run can still stop with
// nothing replaced); replacing the files (from here on the run finishes and no longer asks
// whether to stop); taking an import back.
enum class RunPhase { Importing, Saving, Replacing, Undoing };

struct RunControl {
  // Records done of the records in the input: (0, total) first, then after every record. Called
  // on the thread of the run, so it must be quick and safe there.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // Asked, on the thread of the run, where the run can stop with what it has saved whole; true
  // stops it there.
  std::function<bool()> cancelRequested;
  // Called on the thread of the run when it enters a phase, and in Saving and Undoing for each
  // file as it comes to it (file empty when the phase names none).
  std::function<void(RunPhase phase, const Bytes& file)> phaseChanged;

  void Report(std::size_t done, std::size_t total) const {
    if (progress) progress(done, total);
  }
  bool StopRequested() const { return cancelRequested && cancelRequested(); }
  void Enter(RunPhase phase, const Bytes& file = {}) const {
    if (phaseChanged) phaseChanged(phase, file);
  }
};

// How an import ended: every record done, or stopped on request.
enum class RunEnd { Finished, Cancelled };

}  // namespace orvane
