#include "cli/commands.h"

#include <getopt.h>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "input/prepare.h"
#include "text/cp932.h"

namespace orvane::cli {
namespace {

using enum msg::CliText;
using msg::CliHelp;

// What stands after a command.
enum class Operands {
  Files,      // one or more FILE
  OneFolder,  // exactly one DIR
  None,
};

// The command line as the options leave it, before the command is known.
struct Parsed {
  Invocation invocation;
  bool help = false;
  bool version = false;
  std::optional<std::string> unknownEncoding;  // --output-encoding with a word it does not take
};

// A row of kOptions, written with designated initializers: a field left out is its default.
struct Option {
  const char* name;                // the long name, without "--"
  const char* argument = nullptr;  // the name of its argument in the help; nullptr: it takes none
  void (*set)(Parsed& parsed, const char* argument);
  // The command it may not be given with, and what is said then; nullptr when it goes with all.
  const char* notWith = nullptr;
  std::optional<CliHelp> help = std::nullopt;  // nothing: shown in its command's text
  msg::CliText notWithRefusal = NoCommand;
  char letter = 0;  // the short name, or 0
};

// In the order of the help.
const Option kOptions[] = {
    {.name = "new",
     .set = [](Parsed& p, const char*) { p.invocation.onlyNew = true; },
     .notWith = "undo",
     .help = CliHelp::NewOption,
     .notWithRefusal = NewNotForUndo},
    {.name = "ini",
     .argument = "FILE",
     .set = [](Parsed& p, const char* a) { p.invocation.ini = a; },
     .help = CliHelp::IniOption},
    {.name = "host",
     .argument = "DIR",
     .set = [](Parsed& p, const char* a) { p.invocation.host = a; },
     .help = CliHelp::HostOption},
    {.name = "dry-run",
     .set = [](Parsed& p, const char*) { p.invocation.dryRun = true; },
     .help = CliHelp::DryRunOption,
     .letter = 'n'},
    {.name = "quiet",
     .set = [](Parsed& p, const char*) { p.invocation.quiet = true; },
     .help = CliHelp::QuietOption,
     .letter = 'q'},
    {.name = "verbose",
     .set = [](Parsed& p, const char*) { p.invocation.verbose = true; },
     .help = CliHelp::VerboseOption,
     .letter = 'v'},
    {.name = "help",
     .set = [](Parsed& p, const char*) { p.help = true; },
     .help = CliHelp::HelpOption,
     .letter = 'h'},
    {.name = "version",
     .set = [](Parsed& p, const char*) { p.version = true; },
     .help = CliHelp::VersionOption},
    {.name = "output-encoding",
     .argument = "ENC",
     .set =
         [](Parsed& p, const char* a) {
           p.invocation.outputEncoding = ReadOutputEncoding(a);
           if (!p.invocation.outputEncoding) p.unknownEncoding = a;
         },
     .help = CliHelp::OutputEncodingOption},
    // undo's own (Commands()), shown in its text.
    {.name = "force", .set = [](Parsed& p, const char*) { p.invocation.force = true; }},
    {.name = "list", .set = [](Parsed& p, const char*) { p.invocation.list = true; }},
    {.name = "drop", .set = [](Parsed& p, const char*) { p.invocation.drop = true; }},
};

// A row of Commands(), written with designated initializers as kOptions.
struct Command {
  const char* name = nullptr;  // nullptr for a kind's command, named by its row of Kinds()
  std::optional<InputKind> kind = std::nullopt;
  Invocation::Action action = Invocation::Action::Run;
  Operands operands = Operands::Files;
  msg::CliText operandRefusal = NoFile;  // when the operands are not as operands says
  CliHelp help;
  // The options that go with this command only, of which one at a time, and what is said when
  // one is given with another command, or several with this one.
  std::vector<std::string_view> own = {};
  msg::CliText ownElsewhere = NoCommand;
  msg::CliText ownTogether = NoCommand;
};

// In the order of the help.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {.kind = InputKind::Odds, .help = CliHelp::OddsCommand},
      {.kind = InputKind::Horse, .help = CliHelp::HorseCommand},
      {.kind = InputKind::Information, .help = CliHelp::InformationCommand},
      {.kind = InputKind::Results, .help = CliHelp::ResultsCommand},
      {.kind = InputKind::PreRace, .help = CliHelp::PreRaceCommand},
      {.name = "auto", .help = CliHelp::AutoCommand},
      {.name = "watch",
       .action = Invocation::Action::Watch,
       .operands = Operands::OneFolder,
       .operandRefusal = WatchOneFolder,
       .help = CliHelp::WatchCommand},
      {.name = "undo",
       .action = Invocation::Action::Undo,
       .operands = Operands::None,
       .operandRefusal = UndoTakesNoFile,
       .help = CliHelp::UndoCommand,
       .own = {"force", "list", "drop"},
       .ownElsewhere = UndoOptionsOnly,
       .ownTogether = ListOrForce},
  };
  return commands;
}

std::string_view NameOf(const Command& command) {
  return command.name ? command.name : KindOf(*command.kind).command;
}

std::string Text(msg::CliText text, msg::CliLanguage language) {
  return FromCp932(msg::CliMessage(text, language));
}
std::string Text(msg::CliText text, msg::CliLanguage language, std::string_view argument) {
  return msg::Format(FromCp932(msg::CliMessage(text, language)), argument);
}

// --- Parsing ------------------------------------------------------------------------------

// getopt_long's value for kOptions[i]: its letter, else a number past every character.
int ValueOf(std::size_t i) {
  return kOptions[i].letter ? kOptions[i].letter : 256 + static_cast<int>(i);
}
std::optional<std::size_t> OptionOf(int value) {
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    if (ValueOf(i) == value) return i;
  }
  return std::nullopt;
}

std::vector<option> LongOptions() {
  std::vector<option> options;
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    options.push_back({kOptions[i].name, kOptions[i].argument ? required_argument : no_argument,
                       nullptr, ValueOf(i)});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

// The leading '-' hands each operand back in its place (as option 1), so that options may follow
// COMMAND also where POSIXLY_CORRECT would otherwise stop the scan at the first operand; the ':'
// after it tells a missing argument apart from an unknown option.
std::string ShortOptions() {
  std::string letters = "-:";
  for (const Option& o : kOptions) {
    if (!o.letter) continue;
    letters += o.letter;
    if (o.argument) letters += ':';
  }
  return letters;
}

std::string LongName(std::size_t option) { return std::string("--") + kOptions[option].name; }

Invocation UsageError(msg::CliLanguage language, std::string reason) {
  Invocation invocation;
  invocation.language = language;
  invocation.usageError = std::move(reason);
  return invocation;
}

// getopt_long's own messages would name the path the program was started by; these name the
// program, in the words of the GNU tools. arg is the element getopt_long stopped at, optionValue
// its optopt: a known option given an argument, an unknown letter, or 0 for an unknown or
// ambiguous long option.
std::string BadOption(std::string_view arg, int optionValue, msg::CliLanguage language) {
  if (const auto known = OptionOf(optionValue); known && optionValue != 0)
    return Text(NoArgumentAllowed, language, LongName(*known));
  if (optionValue != 0)
    return Text(InvalidOption, language, std::string(1, static_cast<char>(optionValue)));
  // An unknown long option, or an abbreviation that fits several.
  std::string_view name = arg.starts_with("--") ? arg.substr(2) : arg;
  name = name.substr(0, name.find('='));
  std::string candidates;
  int count = 0;
  for (const Option& o : kOptions) {
    if (!std::string_view(o.name).starts_with(name)) continue;
    candidates += std::string(" '--") + o.name + "'";
    ++count;
  }
  if (count > 1) return Text(AmbiguousOption, language, arg) + candidates;
  return Text(UnrecognizedOption, language, arg);
}

// --- The help -------------------------------------------------------------------------------

// The columns a UTF-8 text takes in a terminal: two for each character beyond ASCII (the help's
// are all Japanese of full width).
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      ++columns;
    else if (byte >= 0xC0)
      columns += 2;
  }
  return columns;
}

// A term and its text in two columns: the term indented by two and padded to width, each later
// line of the text indented to its column. A term too long for its column, with two spaces
// after it, has its text start on the next line.
void AddEntry(std::string& help, std::string_view term, std::size_t width,
              const std::string& text) {
  const std::string column(2 + width, ' ');
  std::string first = "  " + std::string(term);
  if (term.size() + 2 > width)
    first += '\n' + column;
  else
    first.resize(column.size(), ' ');
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    help += '\n' + (start == 0 ? first : column) + text.substr(start, end - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

std::string Piece(CliHelp piece, msg::CliLanguage language) {
  return FromCp932(msg::CliHelpMessage(piece, language));
}

// The synopsis after "orvane-cli [OPTION]... " for command: the commands that take FILE stand
// together as COMMAND.
std::string Synopsis(const Command& command) {
  switch (command.operands) {
    case Operands::Files: {
      // The options that not every command takes (--new: not undo, and always so for watch)
      // belong to these.
      std::string line = "COMMAND";
      for (const Option& o : kOptions) {
        if (o.notWith) line += std::string(" [--") + o.name + "]";
      }
      return line + " FILE...";
    }
    case Operands::OneFolder: return std::string(NameOf(command)) + " DIR";
    case Operands::None: break;
  }
  std::string line = std::string(NameOf(command));
  for (std::size_t i = 0; i < command.own.size(); ++i)
    line += std::string(i == 0 ? " [--" : " | --") + std::string(command.own[i]);
  return command.own.empty() ? line : line + "]";
}

}  // namespace

std::string UsageText(msg::CliLanguage language) {
  constexpr std::size_t kCommandWidth = 9, kOptionWidth = 15;
  const std::string prefix = Piece(CliHelp::UsagePrefix, language);
  std::string help;
  bool filesShown = false;
  for (const Command& command : Commands()) {
    if (command.operands == Operands::Files && std::exchange(filesShown, true)) continue;
    help += help.empty() ? prefix : '\n' + std::string(Columns(prefix), ' ');
    help += std::string(kProgram) + " [OPTION]... " + Synopsis(command);
  }
  help += '\n' + Piece(CliHelp::Summary, language) + "\nCOMMAND:";
  for (const Command& command : Commands())
    AddEntry(help, NameOf(command), kCommandWidth, Piece(command.help, language));
  help += '\n' + Piece(CliHelp::OptionsHeading, language);
  // An option without a letter that follows one with a letter lines up with the long names.
  bool lettered = false;
  for (const Option& o : kOptions) {
    if (!o.help) continue;
    std::string term = o.letter ? std::string("-") + o.letter + ", " : lettered ? "    " : "";
    term += std::string("--") + o.name;
    if (o.argument) term += std::string(" ") + o.argument;
    lettered = lettered || o.letter;
    AddEntry(help, term, kOptionWidth, Piece(*o.help, language));
  }
  return help + '\n' + Piece(CliHelp::Closing, language);
}

Invocation ParseArguments(std::span<const char* const> args, msg::CliLanguage language) {
  // getopt_long reorders the array it is given (never the texts), so it gets a copy of its own.
  std::vector<std::string> texts{std::string(kProgram)};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());
  const auto usageError = [language](std::string reason) {
    return UsageError(language, std::move(reason));
  };
  static const std::vector<option> longOptions = LongOptions();
  static const std::string shortOptions = ShortOptions();

  Parsed parsed;
  parsed.invocation.language = language;
  std::vector<bool> given(std::size(kOptions));
  opterr = 0;  // its messages are ours (BadOption)
  optind = 0;  // a fresh scan, also when called again
  std::vector<char*> operands;
  for (int c; (c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(),
                               nullptr)) != -1;) {
    if (c == 1) {
      operands.push_back(optarg);
      continue;
    }
    if (const auto known = OptionOf(c)) {
      const Option& o = kOptions[*known];
      // An empty name, such as an unset variable in a script gives, would stand for the
      // current folder's or the root's files.
      if (o.argument && *optarg == '\0')
        return usageError(Text(EmptyArgument, language, LongName(*known)));
      o.set(parsed, optarg);
      if (parsed.unknownEncoding)
        return usageError(Text(UnknownEncoding, language, *parsed.unknownEncoding));
      given[*known] = true;
      continue;
    }
    // ':' is a missing argument; mingw-w64's getopt_long also answers ':' for an argument given
    // to an option that takes none (--quiet=x), where glibc's answers '?'.
    if (const auto known = OptionOf(optopt); c == ':' && known && kOptions[*known].argument)
      return usageError(Text(MissingArgument, language, LongName(*known)));
    return usageError(BadOption(argv[static_cast<std::size_t>(optind - 1)], optopt, language));
  }
  Invocation& invocation = parsed.invocation;
  if (parsed.help || parsed.version) {
    invocation.action = parsed.help ? Invocation::Action::Help : Invocation::Action::Version;
    return invocation;
  }
  operands.insert(operands.end(), argv.data() + optind, argv.data() + argc);  // after "--"
  if (operands.empty()) return usageError(Text(NoCommand, language));
  const std::string_view name = operands[0];
  const std::span<char* const> after(operands.begin() + 1, operands.end());

  const auto isGiven = [&](std::string_view option) {
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
      if (given[i] && kOptions[i].name == option) return true;
    }
    return false;
  };
  // Another command's own options first: they say which command was meant.
  for (const Command& other : Commands()) {
    if (NameOf(other) == name) continue;
    if (std::ranges::any_of(other.own, isGiven))
      return usageError(Text(other.ownElsewhere, language));
  }
  const auto found =
      std::ranges::find_if(Commands(), [&](const Command& c) { return NameOf(c) == name; });
  if (found == Commands().end()) return usageError(Text(UnknownCommand, language, name));
  const Command& command = *found;
  const bool operandsFit = command.operands == Operands::Files       ? !after.empty()
                           : command.operands == Operands::OneFolder ? after.size() == 1
                                                                     : after.empty();
  if (!operandsFit) return usageError(Text(command.operandRefusal, language));
  if (std::ranges::count_if(command.own, isGiven) > 1)
    return usageError(Text(command.ownTogether, language));
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    if (given[i] && kOptions[i].notWith && kOptions[i].notWith == name)
      return usageError(Text(kOptions[i].notWithRefusal, language));
  }
  // As for --ini and --host: an empty FILE names no file at all.
  if (std::ranges::any_of(after, [](const char* operand) { return *operand == '\0'; })) {
    return usageError(
        Text(EmptyArgument, language, command.operands == Operands::OneFolder ? "DIR" : "FILE"));
  }
  invocation.kind = command.kind;
  invocation.files.assign(after.begin(), after.end());
  invocation.onlyNew = invocation.onlyNew || command.action == Invocation::Action::Watch;
  invocation.action = command.action;
  return invocation;
}

}  // namespace orvane::cli
