#include "text/console.h"

#include <windows.h>

namespace orvane {

// _isatty also says yes for the null device, a character device like the console; only a console
// has a console mode.
bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace orvane
