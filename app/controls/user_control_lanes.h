#pragma once

#include <string>

#include "app/controls/user_control_pattern.h"

// The lanes of the road ahead of the next manoeuvre, one picture per lane as the engine's lane
// characters give them, with the recommended lanes kept in view when the road has many.
class TUserControlLanes : public TUserControlPattern {
 public:
  explicit TUserControlLanes(TTarvikApp* app);
  ~TUserControlLanes() override;

  void Draw(IDC& dc, int x, int y) override;

  // The lane text as drawn: the number sign gone, a long text cut around its recommended lanes.
  static std::string Shortened(std::string lanes);
  // The pixels the pictures and separators of the text take.
  static int LanesWidth(std::string const& lanes);
};
