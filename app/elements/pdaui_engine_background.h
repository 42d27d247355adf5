#pragma once

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/graphics/rect_ig.h"

class IDC;
class TDibIG;
class TFicheroZKV;
class TPDAUIEngineBorder;
class TPDAUIEngineResources;

// What fills an element's rectangle in one of its states: a value record copied with plain
// assignment. The image is borrowed from the page's resources and never freed here; the skin scale
// and transparent colour come from the skin settings.
class TPDAUIEngineBackground {
 public:
  enum Kind {
    kNone,
    // "#" and a colour.
    kColour,
    // The image name alone: the whole image stretched.
    kImage,
    // "name(x y w h)": that part stretched.
    kImagePart,
    // "=name[(a b cw ch)]": nine parts with corners cw x ch.
    kFrame,
    // "-name[(x y w h [c])]": left part scaled, middle stretched, right cap of c pixels.
    kBar,
    // "!name": tiled from the top-left corner.
    kTiled,
    // "%name": natural size at the top-left corner, not clipped.
    kNatural,
    // "$name": natural size, centred.
    kCentred,
    // "?name": scaled by the skin scale, at the bottom-left corner.
    kScaled,
    // "\name": natural size, its last column and row stretched over the rest.
    kExtended,
    kNumKinds
  };

  TPDAUIEngineBackground();
  ~TPDAUIEngineBackground();
  TPDAUIEngineBackground(TPDAUIEngineBackground const&) = default;
  TPDAUIEngineBackground& operator=(TPDAUIEngineBackground const&) = default;

  // An empty text leaves the record as it is; numbers no rule sets keep their values. Images are
  // looked up in the resources (frame references included); without resources the image is none.
  void Parse(char const* text, TPDAUIEngineResources* resources);
  // The compiled-page form; reading leaves the image none (the element's reader loads it). A record
  // the stream does not hold whole is refused: false, the record unchanged.
  bool Read(TFicheroZKV& stream);
  // ".bmp" in the image name is written as ".qbmp", the packed form compiled skins carry.
  void Write(TFicheroZKV& stream) const;
  // Nothing for an empty rectangle, kind None, an image kind without image or with an image of no
  // pixels, or a kind this system does not know.
  void Draw(IDC& dc, TRectIG const& r) const;
  // Shrinks a normal-state background's rectangle so that it leaves the border visible.
  static void FitInsideBorder(TRectIG& r, TPDAUIEngineBorder const& border);

  int kind;
  // Of kind 1.
  TColorIG colour;
  DString imageName;
  TDibIG* image;
  // Of kind 1; 255 opaque.
  int alpha;
  int rectX;
  int rectY;
  int rectWidth;
  int rectHeight;
  int capSize;
};
