// The coordinate tests' peer runner (GeographicLib's GeodSolve, PROJ's cs2cs), built into this program as well.
#include "tests/geo/peer.cpp"
