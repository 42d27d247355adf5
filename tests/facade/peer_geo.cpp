// The peer runner of the position tests, for the UTM lines of the workspace files.
#include "tests/geo/peer.cpp"
