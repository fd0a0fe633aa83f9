#pragma once
// The comment import that all four comment importers share: the meeting loop over the records
// of a ZARN file, writing item values into the horses' prediction (MD) and result (MS) comments.
#include <span>
#include <string_view>
#include <vector>

#include "convert/comment_store.h"
#include "convert/formatters.h"
#include "convert/run_control.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

// The records of an input, as views into its text (PreparedInput, prepare.h).
using Records = std::span<const std::string_view>;

// Views of lines, for a caller that holds its records as lines: valid while lines are.
std::vector<std::string_view> ViewsOf(const Lines& lines);

// One row of a field table: the item's value is columns firstColumn..firstColumn+width-1 of the
// record (what the record holds of them), through format when it is set.
struct FieldRow {
  int item;
  int firstColumn;
  int width;
  Formatter format;  // nullptr: the field's bytes unchanged
};

// Runs the records in file order. Whenever columns 1-6 (the meeting key) change, the meeting left
// is left and the one entered is entered: its two files are loaded (MD, then MS; a missing file is
// empty). Each record's horse (columns 1-10) has its comments taken out of both files (60 blanks
// when it has none); the items of the field table (rows in ascending and contiguous item order)
// are computed in that order, each placed into the prediction comment and then into the result
// comment by its layouts; the comments go back at the end of their files unless they are 60
// blanks. No record is skipped and no length is required.
//
// Saves: the files of a meeting left are saved (MD, then MS) as they were when it was left, but a
// meeting left lately is kept in memory a while: coming back to it goes on in the files as left,
// without a load, and its saves wait until it drops out of the few kept, the run ends, stops, or
// stops with an Error. The saves come in the order of the meetings' last leaves, so a store that
// keeps each file's last save, in the order of the last saves, ends exactly as if both files had
// been saved at every leave and loaded again at every entry.
//
// Progress is reported at the start, then whenever the percentage done changes (after the last
// record too), and before an Error is thrown, with the records done so far. A
// stop is asked for at each change of meeting, after the meeting has been left: when it is granted,
// every meeting left is saved, the run ends there and returns RunEnd::Cancelled, nothing of the
// next meeting loaded.
//
// Throws Error and stops there: every meeting left is saved as it was when last left, nothing
// done in the current meeting is saved. A racecourse code that is not a number throws
// NotANumberError when the files of its meeting are to be loaded, after the meeting left has been
// left (and so saved). A meeting key whose columns 3-5 hold a folder separator or a control byte
// throws at the same point, before any file of that meeting is named, loaded or saved, so that no
// record can make the import write elsewhere; its text (msg::UnsafeMeetingKey) shows columns 3-5,
// control bytes as \xHH.
RunEnd ImportComments(Records records, const Settings& settings, std::span<const FieldRow> fields,
                      CommentStore& store, const RunControl& control = {});
RunEnd ImportComments(const Lines& records, const Settings& settings,
                      std::span<const FieldRow> fields, CommentStore& store,
                      const RunControl& control = {});

}  // namespace orvane
