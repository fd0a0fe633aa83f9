#pragma once
// The odds converter: one ZARN odds file (records of one race each) into one VORTAN odds file
// (one comma-separated line per horse).
#include <span>
#include <string_view>

#include "convert/comment_store.h"
#include "convert/run_control.h"
#include "settings/settings.h"
#include "text/bytes.h"

namespace orvane {

// The text with "0" in front up to the width; empty when the text is not an integer, the width
// is 0 or less, or the text is longer than the width.
Bytes PadWithZeros(std::string_view text, int width);

// The text with blanks in front up to the width; empty when the width is 0 or less or the text is
// longer than the width.
Bytes PadWithBlanks(std::string_view text, int width);

// The bracket of horse h (1-based) among n runners.
int BracketNumber(int h, int n);

// The pair odds field of horse index i with partner index j (both 0-based): seven bytes, or
// "    0.0" for the horse with itself and for a pair the record leaves blank.
Bytes PairField(std::string_view record, int i, int j);

// The 37 comma-joined fields of the line of horse h (1-based) among n runners of a record.
Bytes OddsLine(std::string_view record, int h, int n);

// All lines of a record: horses 1 to N, N from columns 9-10. Throws NotANumberError when those
// columns are not an integer.
Lines OddsLines(std::string_view record);

// HostFolder + "HDATA/OD" + bytes 3 to 8 of the chosen file's name + ".CSV". Throws Error when
// those bytes hold a folder separator or a control byte, which would name a file elsewhere.
Bytes OddsFilePath(const Bytes& hostFolder, const Bytes& chosenName);

// Converts the records of a prepared odds file and saves the odds file into the store in one
// save, streamed (CommentStore::SaveStreamed): the store may make the file from the records after
// this returns, so the records and what they view must live as long as the store, up to its
// commit. (The overload for lines keeps views of them with the store's writer: the lines alone
// must live.)
// Nothing is saved when any record fails. Progress is reported after every record; a stop is
// asked for before each record after the first, and when granted nothing is saved (the one file
// is written whole or not at all) and RunEnd::Cancelled is returned. Throws Error.
RunEnd ConvertOdds(std::span<const std::string_view> records, const Bytes& chosenName,
                   const Settings& settings, CommentStore& store, const RunControl& control = {});
RunEnd ConvertOdds(const Lines& lines, const Bytes& chosenName, const Settings& settings,
                   CommentStore& store, const RunControl& control = {});

}  // namespace orvane
