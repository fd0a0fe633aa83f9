#pragma once
// What the caller of an import follows and asks while it runs: how far it is, and whether to
// stop. The command's caller gives them in RunOptions (data_folder.h); the importers get them here.
#include <cstddef>
#include <functional>

namespace orvane {

struct RunControl {
  // Records done of the records in the input: (0, total) first, then after every record. Called
  // on the thread of the run, so it must be quick and safe there.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // Asked, on the thread of the run, where the run can stop with what it has saved whole; true
  // stops it there.
  std::function<bool()> cancelRequested;

  void Report(std::size_t done, std::size_t total) const {
    if (progress) progress(done, total);
  }
  bool StopRequested() const { return cancelRequested && cancelRequested(); }
};

// How an import ended: every record done, or stopped on request.
enum class RunEnd { Finished, Cancelled };

}  // namespace orvane
