#pragma once
// A temporary folder tree for preparing one input, and a run of PrepareInput that checks that it
// created, removed or changed no file anywhere in that tree and left the current directory alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "input/prepare.h"
#include "support/folder_snapshot.h"
#include "support/temp_dir.h"
#include "text/cp932.h"
#include "text/error.h"

namespace orvane::test {

inline const std::filesystem::path kFixtures = ORVANE_TEST_DATA "/fixtures";

inline Bytes PathBytes(const std::filesystem::path& path) { return BytesFromPath(path).value(); }

struct Outcome {
  bool refused = false;
  std::optional<Lines> lines;   // when neither refused nor failed
  std::optional<Bytes> error;   // the error's text
  std::uint64_t inputSize = 0;  // PreparedInput's, when not failed
  Bytes inputChecksum;
};

// The chosen files live two levels down (root/a/b), so that a stored name with ".." parts would
// have somewhere inside the tree to land.
class Sandbox {
 public:
  Sandbox() { std::filesystem::create_directories(folder()); }

  const std::filesystem::path& root() const { return temp_.path(); }
  std::filesystem::path folder() const { return root() / "a" / "b"; }

  std::filesystem::path Copy(const std::filesystem::path& fixture,
                             const std::filesystem::path& name) const {
    const auto target = folder() / name;
    std::filesystem::copy_file(kFixtures / fixture, target);
    return target;
  }

  std::filesystem::path Write(const std::string& name, const std::string& data) const {
    const auto target = folder() / name;
    WriteAll(target, data);
    return target;
  }

  Outcome Prepare(const std::filesystem::path& chosen, InputKind kind) const {
    return Prepare(PathBytes(chosen), kind);
  }

  Outcome Prepare(const Bytes& chosen, InputKind kind) const {
    const auto before = Files(root(), Record::Stamps);
    const auto cwd = std::filesystem::current_path();
    Outcome outcome;
    try {
      auto prepared = PrepareInput(chosen, kind);
      EXPECT_EQ(prepared.chosenName, NamePart(chosen));
      outcome.refused = prepared.refused;
      if (!prepared.refused)
        outcome.lines = Lines(prepared.records.begin(), prepared.records.end());
      outcome.inputSize = prepared.inputSize;
      outcome.inputChecksum = prepared.inputChecksum;
    } catch (const Error& e) {
      outcome.error = e.Text();
    }
    EXPECT_EQ(Files(root(), Record::Stamps), before) << FromCp932(chosen);
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    return outcome;
  }

 private:
  TempDir temp_;
};

}  // namespace orvane::test
