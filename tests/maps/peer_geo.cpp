// The coordinate tests' runner of peer programs, built into this program too.
#include "tests/geo/peer.cpp"
