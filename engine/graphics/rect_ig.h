#pragma once

#include <cstdint>

// Integer pixel point and rectangle. Their member layout is part of the library's interface (the
// application exchanges them), so the members stay plain 32-bit fields in this order.

class TPointIG {
 public:
  TPointIG() : x(0), y(0) {}
  TPointIG(int32_t px, int32_t py) : x(px), y(py) {}

  int32_t x;
  int32_t y;
};

// Left, top, right, bottom as in a Windows RECT; nothing keeps it normalised.
class TRectIG {
 public:
  // Members left uninitialised, as a RECT on the stack.
  TRectIG() {}
  TRectIG(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
