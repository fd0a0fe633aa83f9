#pragma once
// What the programs need of the console they run in: the command line and the output streams as
// the system hands them over, so that the rest of the program sees UTF-8 on every system. Both
// programs use it, so it sits below both: orvane-cli all of it, the window program
// (app/main.cpp) the user's language, standard output and DisplayAvailable for its --help,
// --version and the check for a display. One implementation per system (posix/console.cpp,
// windows/console.cpp).
#include <ostream>
#include <string>
#include <vector>

namespace orvane {

// True when standard error is a terminal (a console window), where a line can be drawn over
// again; false when it goes to a file, a pipe or the null device, as in scripts and tests.
bool StandardErrorIsTerminal();

// The name of the user's language for messages, as a locale names it ("ja_JP.UTF-8", "C", "en"):
// POSIX: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, else "" (the C
// locale). Windows: "ja" when the user's UI language (GetUserDefaultUILanguage) is Japanese, else
// "en".
std::string UserLanguage();

// Whether a window can be shown. POSIX: DISPLAY or WAYLAND_DISPLAY is set and not empty, or
// QT_QPA_PLATFORM names a platform of its own (offscreen, for tests). Windows: always.
bool DisplayAvailable();

// The arguments after the program's name, as UTF-8. POSIX: argv as it is (a UTF-8 system).
// Windows: CommandLineToArgvW(GetCommandLineW()), since argv is in the narrow code page and loses
// every character outside it.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output and standard error, taking UTF-8. POSIX: std::cout and std::cerr. Windows: a
// console gets the text through WriteConsoleW, right in any code page; a file or pipe gets it as
// RedirectedEncoding says.
std::ostream& StandardOutput();
std::ostream& StandardError();

// What a file or a pipe gets on Windows, where the programs that read it (type, find, Notepad, a
// batch file's >> log) read the console's code page with CR LF, not UTF-8:
// - System: the console's output code page (CP932 on a Japanese system; without a console, the
//   OEM code page, which is its default), every LF as CR LF. A character the code page cannot
//   hold is written as the code page's replacement character, never left out.
// - Utf8: the UTF-8 bytes unchanged, LF as it is: the same bytes as on Linux.
// POSIX always writes UTF-8, and ignores this.
enum class RedirectedEncoding { System, Utf8 };
// For everything written from now on; System until it is called.
void SetRedirectedEncoding(RedirectedEncoding encoding);

}  // namespace orvane
