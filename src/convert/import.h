#pragma once
// The comment import that all four comment importers share: the meeting loop over the records
// of a ZARN file, writing item values into the horses' prediction (MD) and result (MS) comments.
#include <functional>
#include <string_view>

#include "convert/comment_store.h"
#include "convert/run_control.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

// The value text of a display item for a record. May throw Error (a code that is not a number).
using ValueRule = std::function<Bytes(int item, std::string_view record)>;

// Runs the records in file order. Whenever columns 1-6 (the meeting key) change, the two files
// of the meeting left are saved (MD, then MS) and those of the meeting entered are loaded (MD,
// then MS; a missing file is empty). Each record's horse (columns 1-10) has its comments taken
// out of both files (60 blanks when it has none); the items firstItem..lastItem are computed in
// ascending order, each placed into the prediction comment and then into the result comment by
// its layouts; the comments go back at the end of their files unless they are 60 blanks. After
// the last record both files of the last meeting are saved. No record is skipped and no length
// is required.
//
// Progress is reported after every record (RunControl). A stop is asked for at each change of
// meeting, after the meeting left has been saved: when it is granted, the run ends there and
// returns RunEnd::Cancelled, the meetings saved so far saved and nothing of the next one loaded.
//
// Throws Error and stops there: files saved before stay written, nothing of the current meeting
// is saved. A racecourse code that is not a number throws NotANumberError when the files of its
// meeting are to be loaded, after the meeting left has been saved. A meeting key whose columns
// 3-5 hold a folder separator or a control byte throws at the same point, before any file of that
// meeting is named, loaded or saved, so that no record can make the import write elsewhere; its
// text (msg::UnsafeMeetingKey) shows columns 3-5, control bytes as \xHH.
RunEnd ImportComments(const Lines& records, const Settings& settings, int firstItem, int lastItem,
                      const ValueRule& value, CommentStore& store, const RunControl& control = {});

}  // namespace orvane
