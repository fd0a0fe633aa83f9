#pragma once
// The four comment importers. Each is ImportComments over its range of display items with a
// field table: for each item the record columns it reads and the formatter, if any, that turns
// them into the value. Every item's value is computed for every record, enabled or not, so a
// code that is not a number stops the run whatever the layouts say.
//
// All of them report progress, stop on request and throw Error as ImportComments does; what
// reaches the disk is the store's to say (comment_store.h).
#include <span>

#include "convert/comment_store.h"
#include "convert/import.h"
#include "convert/run_control.h"
#include "input/prepare.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

// The field table of a kind whose records go into the comments, rows in ascending and contiguous
// item order: horse data items 0-31, information 32-37, results 38-62, pre-race 63-66. Empty for
// odds, which are converted into odds files (odds.h), not placed.
std::span<const FieldRow> FieldsOf(InputKind kind);

// ImportComments over the items of a field table.
RunEnd ImportFields(Records records, const Settings& settings, std::span<const FieldRow> fields,
                    CommentStore& store, const RunControl& control = {});
RunEnd ImportFields(const Lines& records, const Settings& settings,
                    std::span<const FieldRow> fields, CommentStore& store,
                    const RunControl& control = {});

RunEnd ImportHorseData(const Lines& records, const Settings& settings, CommentStore& store,
                       const RunControl& control = {});
RunEnd ImportInformationData(const Lines& records, const Settings& settings, CommentStore& store,
                             const RunControl& control = {});
RunEnd ImportResultsData(const Lines& records, const Settings& settings, CommentStore& store,
                         const RunControl& control = {});
RunEnd ImportPreRaceData(const Lines& records, const Settings& settings, CommentStore& store,
                         const RunControl& control = {});

}  // namespace orvane
