#pragma once

#include <string>

class TDibVect;

namespace quorv_test {

// A decoded cell as text, one line per value group, for expected files and for debugging.
std::string Cell_Dump(TDibVect const& d);

}  // namespace quorv_test
