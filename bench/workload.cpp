#include "bench/workload.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "convert/importers.h"
#include "convert/odds.h"
#include "text/cp932.h"

namespace orvane::bench {
namespace {

// Items enabled in the prediction comment (0) and in the result comment (1): each importer has
// some in both.
constexpr int kPrediction[] = {0, 4, 35, 37, 58, 63, 66};
constexpr int kResult[] = {0, 38, 39, 62, 36, 66};

template <std::size_t N>
void Lay(Settings& settings, CommentKind kind, const int (&items)[N]) {
  int position = 0;
  for (const int item : items) {
    ItemLayout& layout = settings.Layout(item, kind);
    const int width = static_cast<int>(layout.frontText.size() + Picture(item).size() + layout.backText.size());
    if (position + width > kCommentWidth) throw std::logic_error("bench layout runs past the comment");
    layout.enabled = true;
    layout.frontPos = position;
    position += width;
  }
}

}  // namespace

Settings BenchSettings(const Bytes& hostFolder) {
  Settings settings;
  SetDefaultSettings(settings, hostFolder);
  settings.hostFolder = hostFolder;
  Lay(settings, CommentKind::Prediction, kPrediction);
  Lay(settings, CommentKind::Result, kResult);
  return settings;
}

void RunImport(InputKind kind, const Lines& lines, const Bytes& chosenName, const Settings& settings) {
  switch (kind) {
    case InputKind::Odds: ConvertOdds(lines, chosenName, settings); return;
    case InputKind::Horse: ImportHorseData(lines, settings); return;
    case InputKind::Information: ImportInformationData(lines, settings); return;
    case InputKind::Results: ImportResultsData(lines, settings); return;
    case InputKind::PreRace: ImportPreRaceData(lines, settings); return;
  }
}

void WriteTree(const Bytes& folder, const std::map<Bytes, Bytes>& files) {
  for (const auto& [name, contents] : files) {
    const auto path = PathFromBytes(folder + name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
}

void ResetHost(const Bytes& folder) {
  for (const char* sub : {"MDATA", "HDATA"}) {
    const auto path = PathFromBytes(folder + sub);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
}

const char* KindName(InputKind kind) {
  switch (kind) {
    case InputKind::Odds: return "odds";
    case InputKind::Horse: return "horse";
    case InputKind::Information: return "info";
    case InputKind::Results: return "results";
    case InputKind::PreRace: return "prerace";
  }
  return "?";
}

}  // namespace orvane::bench
