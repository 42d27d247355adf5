// The peer runner of the position tests, for the datum cross-check of the options apply.
#include "tests/geo/peer.cpp"
