// The end of the program after unplugged power or before a forced shutdown, and the hand-over to an
// updater found on a storage card.

#include "app/shell/tarvik_app.h"

int TTarvikApp::MessageAndShutdown(char const*, bool, int) { return 0; }
