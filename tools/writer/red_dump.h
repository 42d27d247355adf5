#pragma once

#include <string>

class TRedMapa;

// A text listing of a network's decoded blocks, node by node (positions in angle units, links, edges,
// values and names), for fixtures checked in beside their streams. Names are enabled first.
std::string Dump_Network(TRedMapa& red);
