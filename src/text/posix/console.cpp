/*
 * Tells whether standard error is a terminal, by asking isatty.
 */
#include "text/console.h"

#include <unistd.h>

namespace orvane {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace orvane
