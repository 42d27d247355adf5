// The peer runner of the position tests, for the moving object's cross-checks.
#include "tests/geo/peer.cpp"
