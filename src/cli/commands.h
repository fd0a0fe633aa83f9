#pragma once
// orvane-cli's commands and options, each in one row of a table (commands.cpp): its name, what it
// takes, which commands it goes with and its lines in the help. ParseArguments (cli.h), the checks
// of a command line and the --help text are all made from those tables.
//
// An option is one row of kOptions: its name (and letter), its argument's name if it takes one,
// what it sets in the Invocation, the command it does not go with, if any, and its text in the
// help (msg::CliHelp, text/messages). An option that only one command takes is named in that
// command's row instead of in the help's list of options.
#include <string>
#include <string_view>

#include "text/messages.h"

namespace orvane::cli {

inline constexpr std::string_view kProgram = "orvane-cli";

// orvane-cli --help, in language (UTF-8, its lines separated by '\n', none after the last).
std::string UsageText(msg::CliLanguage language);

}  // namespace orvane::cli
