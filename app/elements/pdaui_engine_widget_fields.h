#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/elements/pdaui_engine_element.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/rect_ig.h"

// What the leaf widgets share in reading their own fields and placing their content: stream parts
// checked against what the stream still holds (a record cut short stops where it ends), saturating
// sums for rectangles of elements that may lie anywhere in the int range, and the skin values.
namespace widget_fields {

inline bool Holds(TFicheroZKV& f, int64_t bytes) { return f.FileSize64() - f.PosActual64() >= bytes; }

// The compiled form of a text: a 16-bit length, the characters and a zero byte.
inline bool ReadText(TFicheroZKV& f, DString& text) {
  if (!Holds(f, 2)) return false;
  unsigned short length = 0;
  f >> length;
  if (!Holds(f, static_cast<int64_t>(length) + 1)) return false;
  std::string bytes(static_cast<size_t>(length) + 1, '\0');
  if (!f.LeeBytes(&bytes[0], length + 1)) return false;
  bytes.resize(std::strlen(bytes.c_str()));
  text = bytes.c_str();
  return true;
}

inline bool ReadBool(TFicheroZKV& f, bool& value) {
  if (!Holds(f, 1)) return false;
  f >> value;
  return true;
}

inline bool ReadInt(TFicheroZKV& f, int& value) {
  if (!Holds(f, 4)) return false;
  f >> value;
  return true;
}

inline bool ReadFloat(TFicheroZKV& f, float& value) {
  if (!Holds(f, 4)) return false;
  f >> value;
  return true;
}

inline int Clamp(int64_t v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v)); }

// Toward zero; beyond an int the nearest int, no number 0.
inline int Truncated(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

inline TPDAUIEngineSkinSettings const* Settings(TPDAUIEngine const* engine) {
  return engine != nullptr ? &engine->skinSettings : g_PDAUIEngineSkinSettings;
}
inline float SkinScale(TPDAUIEngine const* engine) {
  TPDAUIEngineSkinSettings const* s = Settings(engine);
  return s != nullptr ? s->scale : 1.0f;
}
inline int ThemeMode(TPDAUIEngine const* engine) {
  TPDAUIEngineSkinSettings const* s = Settings(engine);
  return s != nullptr ? s->themeMode : 0;
}
inline bool RightToLeft(TPDAUIEngine const* engine) {
  TPDAUIEngineSkinSettings const* s = Settings(engine);
  return s != nullptr && s->rightToLeft;
}

// The attribute's text of that variant into the field, when the node holds the attribute.
inline void Text(TPDAUIEngineXml const& node, char const* name, int variant, DString& field) {
  static char const kAbsent[] = "\x7F\x01";
  DString text;
  node.GetAttribute(text, name, kAbsent, variant);
  if (std::string(text.c_str()) != kAbsent) field = text;
}

// The element's bounds moved by the offset.
inline TRectIG Outer(TPDAUIEngineElement const& e, int x, int y) {
  int64_t const l = int64_t{e.left} + x, t = int64_t{e.top} + y;
  return TRectIG(Clamp(l), Clamp(t), Clamp(l + e.width), Clamp(t + e.height));
}

// The outer rectangle less the normal border width on each side and the paddings.
inline TRectIG Content(TPDAUIEngineElement const& e, TRectIG const& outer) {
  int64_t const b = e.borders[TPDAUIEngineElement::kNormal].width;
  return TRectIG(Clamp(outer.left + b + e.padding.left), Clamp(outer.top + b + e.padding.top),
                 Clamp(outer.right - b - e.padding.right), Clamp(outer.bottom - b - e.padding.bottom));
}

// A state's background and border: the normal background inside the border's inset, the others over
// the whole rectangle; the border on the outer rectangle.
inline void DrawLook(IDC& dc, TPDAUIEngineElement const& e, int state, TRectIG const& outer) {
  TRectIG inner = outer;
  if (state == TPDAUIEngineElement::kNormal)
    TPDAUIEngineBackground::FitInsideBorder(inner, e.borders[TPDAUIEngineElement::kNormal]);
  e.backgrounds[state].Draw(dc, inner);
  e.borders[state].Draw(dc, outer);
}

// The preferred size raised to the minimum and capped at the maximum.
inline int Clamped(int64_t v, int minimum, int maximum) {
  int r = Clamp(v);
  if (r < minimum) r = minimum;
  return r > maximum ? maximum : r;
}

}  // namespace widget_fields
