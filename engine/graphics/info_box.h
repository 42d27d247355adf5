#pragma once

#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"

class IDC;

// A one-line status over the map: a filled box of the colour of its kind across the lower third of
// the rectangle (light cyan for information, light red when a warning goes with it) with the text
// in black inside it. The warning text only chooses the colour; null counts as empty, and an empty
// main text draws the box alone.
QUORV_API void DrawInfoBox(IDC& dc, TRectIG const& rect, char16_t const* texto, char16_t const* aviso);
