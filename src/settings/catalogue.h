#pragma once
// The 67 display items and the 17 code tables, fixed and built in.
#include <array>
#include <cstddef>

#include "text/bytes.h"

namespace orvane {

inline constexpr int kItemCount = 67;
inline constexpr int kKindCount = 2;
inline constexpr int kLayoutCount = kItemCount * kKindCount;
inline constexpr int kCommentWidth = 60;

enum class CommentKind { Prediction = 0, Result = 1 };

// Index of the layout of an item for a comment kind.
constexpr int LayoutIndex(int item, CommentKind kind) {
  return item + kItemCount * static_cast<int>(kind);
}

// The code tables, in the order of their lines 3 to 19 of the settings file.
enum class TableId {
  RunningStyle,
  DistanceAptitude,
  Improvement,
  TrainingArrow,
  StableRating,
  Hoof,
  HeavyTrackAptitude,
  TurfClass,
  DirtClass,
  OtherClass,
  JumpClass,
  TrackCondition,
  CoursePath,
  BodyCondition,
  Demeanour,
  Pace,
  Gear,
};
inline constexpr int kTableCount = 17;

// One display item. All texts are CP932.
struct DisplayItem {
  Bytes label;             // caption in the settings dialog
  Bytes defaultFrontText;  // front text of both its layouts after SetDefaultSettings
  Bytes picture;           // sample value, as wide as the value its importer places
};

// Item 0 to 66.
const DisplayItem& CatalogueItem(int item);
const Bytes& Picture(int item);

// The default line of a code table, description included (CP932).
const Bytes& DefaultTableLine(TableId table);

}  // namespace orvane
