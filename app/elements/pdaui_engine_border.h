#pragma once

#include "engine/base/color_ig.h"
#include "engine/graphics/rect_ig.h"

class IDC;
class TFicheroZKV;

// What is drawn along an element's edges in one of its states: a value record of six fields, copied
// with plain assignment. Widths and radius are pixels at the skin scale.
class TPDAUIEngineBorder {
 public:
  enum Style {
    kNone,
    kSolid,
    kRound,
    kOutset,
    kDotted,
    kGroove,
    kTop,
    kLeft,
    kRight,
    kBottom,
    kLeftRightBottom,
    kLeftRightTop,
    kRightBottom,
    kLeftBottom,
    kLeftTop,
    kNumStyles
  };
  // The style words of skins, by style.
  static char const* const kStyleWords[kNumStyles];
  // The compiled-page record's size.
  static constexpr int kRecordBytes = 12;

  // Width 0, None, black, second colour 0, opaque, radius 4.
  TPDAUIEngineBorder();

  // "style width colour [colour2 | radius]", words split at single spaces. An empty text leaves the
  // record, "None" sets style None, a text of fewer than three words changes nothing; an unknown style
  // word is Solid. Width and a Round radius are multiplied by the skin scale (truncated).
  void Parse(char const* text);
  // Width and radius are stored divided by the skin scale and multiplied by it when read (toward zero).
  // A record the stream does not hold whole is refused: false, the record unchanged.
  bool Read(TFicheroZKV& stream);
  void Write(TFicheroZKV& stream) const;
  // Lines inward from the rectangle's edges, one per unit of width; bottom sides start on the row of
  // r.bottom. Nothing for None, widths below 1 or styles this system does not know.
  void Draw(IDC& dc, TRectIG const& r) const;

  // The width on that side when the style draws it, else 0.
  int GetTopWidth() const;
  int GetBottomWidth() const;
  int GetLeftWidth() const;
  int GetRightWidth() const;

  int width;
  int style;
  TColorIG colour;
  // Shadow side of Outset, inner half of Groove.
  TColorIG colour2;
  // Read from the colour texts and stored; not drawn.
  int alpha;
  int radius;
};
