#pragma once

#include "engine/base/color_ig.h"
#include "engine/base/export.h"

// What the drawing context asks of its OpenGL back end. The OpenGL ES driver implements it; the
// context owns one through this interface and deletes it through the virtual destructor. Colours are
// colour words with the alpha in the top byte.
class QUORV_API IDCDriver {
 public:
  virtual ~IDCDriver() = default;

  virtual void SetColor(TColorIG const& c) = 0;
  virtual void SetLineWidth(float w) = 0;
  virtual void SetTextColor(TColorIG const& c) = 0;
  virtual void SetTextFlags(int flags) = 0;
  // Waits until everything sent has been drawn.
  virtual void Finish() = 0;
};
