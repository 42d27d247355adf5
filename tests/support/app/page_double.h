#pragma once

#include <string>
#include <vector>

class TPDAUIEngineElementPage;

namespace quorv_test {

// The page operations of the test double that are recorded rather than carried out.
struct PageMove {
  TPDAUIEngineElementPage* page;
  // "next", "previous", "up" or "down".
  std::string move;
};

// Every focus move asked of any page since the last clear.
std::vector<PageMove>& PageFocusMoves();

}  // namespace quorv_test
