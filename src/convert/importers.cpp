#include "convert/importers.h"

#include <stdexcept>

namespace orvane {
namespace {

std::string_view LsRating(const Settings&, std::string_view code) { return FormatLsRating(code); }

constexpr FieldRow kHorseData[] = {
    {0, 55, 5, nullptr},  // IDM
    {1, 60, 5, nullptr},  // jockey index
    {2, 65, 5, nullptr},  // information index
    {3, 85, 5, nullptr},  // overall index
    {4, 90, 1, FormatRunningStyle},
    {5, 91, 1, FormatDistanceAptitude},
    {6, 92, 1, FormatImprovement},
    {7, 93, 3, nullptr},    // rotation
    {8, 96, 5, nullptr},    // base win odds
    {9, 101, 2, nullptr},   // base win popularity
    {10, 103, 5, nullptr},  // base place odds
    {11, 108, 2, nullptr},  // base place popularity
    {12, 110, 3, nullptr},  // specific information marks ◎ ○ ▲ △ ×
    {13, 113, 3, nullptr},
    {14, 116, 3, nullptr},
    {15, 119, 3, nullptr},
    {16, 122, 3, nullptr},
    {17, 125, 3, nullptr},  // overall information marks ◎ ○ ▲ △ ×
    {18, 128, 3, nullptr},
    {19, 131, 3, nullptr},
    {20, 134, 3, nullptr},
    {21, 137, 3, nullptr},
    {22, 140, 5, nullptr},  // popularity index
    {23, 145, 5, nullptr},  // training index
    {24, 150, 5, nullptr},  // stable index
    {25, 155, 1, FormatTrainingArrow},
    {26, 156, 1, FormatStableRating},
    {27, 157, 4, nullptr},  // jockey's expected top-two rate
    {28, 161, 3, nullptr},  // upset index
    {29, 164, 2, FormatHoof},
    {30, 166, 1, FormatHeavyTrackAptitude},
    {31, 167, 2, FormatRaceClass},
};

constexpr FieldRow kInformationData[] = {
    {32, 65, 5, nullptr},  // CID training raw score
    {33, 70, 5, nullptr},  // CID stable raw score
    {34, 75, 5, nullptr},  // CID raw score
    {35, 80, 3, nullptr},  // CID
    {36, 83, 5, nullptr},  // LS index
    {37, 88, 1, LsRating},
};

constexpr FieldRow kResultsData[] = {
    {38, 70, 2, FormatTrackCondition},
    {39, 183, 3, nullptr},  // IDM
    {40, 186, 3, nullptr},  // raw score
    {41, 189, 3, nullptr},  // track variant
    {42, 192, 3, nullptr},  // pace
    {43, 195, 3, nullptr},  // slow start
    {44, 198, 3, nullptr},  // position taken
    {45, 201, 3, nullptr},  // interference: overall, early, middle, late
    {46, 204, 3, nullptr},
    {47, 207, 3, nullptr},
    {48, 210, 3, nullptr},
    {49, 213, 3, nullptr},  // race rating
    {50, 216, 1, FormatCoursePath},
    {51, 217, 1, FormatImprovement},
    {52, 218, 2, FormatRaceClass},
    {53, 220, 1, FormatBodyCondition},
    {54, 221, 1, FormatDemeanour},
    {55, 222, 1, nullptr},  // race pace and horse pace: the code itself, no table
    {56, 223, 1, nullptr},
    {57, 224, 5, nullptr},  // early-speed, finishing, pace and race-pace indexes
    {58, 229, 5, nullptr},
    {59, 234, 5, nullptr},
    {60, 239, 5, nullptr},
    {61, 259, 3, nullptr},  // first and last three furlongs
    {62, 262, 3, nullptr},
};

constexpr FieldRow kPreRaceData[] = {
    {63, 26, 5, nullptr},  // odds index
    {64, 31, 5, nullptr},  // paddock index
    {65, 41, 5, nullptr},  // overall pre-race index
    {66, 46, 1, FormatGearChange},
};

}  // namespace

std::span<const FieldRow> FieldsOf(InputKind kind) {
  switch (kind) {
    case InputKind::Horse: return kHorseData;
    case InputKind::Information: return kInformationData;
    case InputKind::Results: return kResultsData;
    case InputKind::PreRace: return kPreRaceData;
    case InputKind::Odds: break;
  }
  return {};
}

RunEnd ImportFields(const Lines& records, const Settings& settings,
                    std::span<const FieldRow> fields, CommentStore& store,
                    const RunControl& control) {
  return ImportFields(Records(ViewsOf(records)), settings, fields, store, control);
}

RunEnd ImportFields(Records records, const Settings& settings, std::span<const FieldRow> fields,
                    CommentStore& store, const RunControl& control) {
  if (fields.empty()) throw std::logic_error("empty field table");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].item != fields.front().item + static_cast<int>(i)) {
      throw std::logic_error("field table items are not contiguous");
    }
  }
  return ImportComments(records, settings, fields, store, control);
}

RunEnd ImportHorseData(const Lines& records, const Settings& settings, CommentStore& store,
                       const RunControl& control) {
  return ImportFields(records, settings, FieldsOf(InputKind::Horse), store, control);
}
RunEnd ImportInformationData(const Lines& records, const Settings& settings, CommentStore& store,
                             const RunControl& control) {
  return ImportFields(records, settings, FieldsOf(InputKind::Information), store, control);
}
RunEnd ImportResultsData(const Lines& records, const Settings& settings, CommentStore& store,
                         const RunControl& control) {
  return ImportFields(records, settings, FieldsOf(InputKind::Results), store, control);
}
RunEnd ImportPreRaceData(const Lines& records, const Settings& settings, CommentStore& store,
                         const RunControl& control) {
  return ImportFields(records, settings, FieldsOf(InputKind::PreRace), store, control);
}

}  // namespace orvane
