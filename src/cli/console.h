#pragma once
// The command line and the output streams as the system hands them over, so that cli.cpp sees
// UTF-8 on every system. One implementation per system: posix/console.cpp and windows/console.cpp.
#include <ostream>
#include <string>
#include <vector>

namespace orvane::cli {

// The arguments after the program's name, as UTF-8. POSIX: argv as it is (a UTF-8 system).
// Windows: CommandLineToArgvW(GetCommandLineW()), since argv is in the narrow code page and loses
// every character outside it.
std::vector<std::string> Arguments(int argc, char** argv);

// Standard output and standard error, taking UTF-8. Windows: a console gets the text through
// WriteConsoleW, right in any code page; a file or pipe gets the UTF-8 bytes unchanged (no CR
// added before LF), so that the output is the same as on Linux.
std::ostream& Out();
std::ostream& Err();

}  // namespace orvane::cli
