/*
 * Draws a strip of lane pictures while the distance to the manoeuvre lies within a fixed range and
 * the config allows it. Draw reads the distance and the lane text, has Shortened cut a long text,
 * sizes the ground with LanesWidth and then blits one picture per character. Both helpers and the
 * drawing loop rely on the same split between separators and picture characters.
 */
#include "app/controls/user_control_lanes.h"

#include <algorithm>
#include <cstdlib>

#include "app/elements/pdaui_engine_background.h"
#include "app/elements/pdaui_engine_border.h"
#include "app/shell/tarvik_app.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"

namespace {
constexpr TEnumCampo kFieldDistanceToManoeuvre = 300;
constexpr TEnumCampo kFieldLanes = 364;
// Lanes are shown only while the manoeuvre is near, in the engine's internal units.
constexpr double kNearest = 0.0001;
constexpr double kFarthest = 1000.0;
constexpr int kLeastHeight = 40;
constexpr int kPictureHeight = 32;
constexpr int kPictureRun = 32;
constexpr int kSeparatorRun = 4;
// Up to this many characters every lane is shown.
constexpr size_t kMostCharacters = 10;

// Zero is left out, so a '0' counts as a picture character.
bool IsDigit(char c) { return c >= '1' && c <= '9'; }
bool IsSeparator(char c) { return IsDigit(c) || c == '(' || c == ')'; }
}  // namespace

TUserControlLanes::TUserControlLanes(TTarvikApp* a) : TUserControlPattern(a, "usercontrol/usercontrolLanes") {}

TUserControlLanes::~TUserControlLanes() = default;

std::string TUserControlLanes::Shortened(std::string lanes) {
  if (!lanes.empty() && lanes[0] == '#') lanes.erase(0, 1);
  if (lanes.size() <= kMostCharacters) return lanes;
  int const length = static_cast<int>(lanes.size());
  int first = -1, last = -1;
  for (int i = 0; i < length; ++i) {
    // A lane starts at a character that is no digit and is either the first or follows a digit.
    // Only starts in upper case move first and last; with none of them the text is returned uncut.
    bool const starts = !IsDigit(lanes[i]) && (i == 0 || IsDigit(lanes[i - 1]));
    if (!starts || lanes[i] < 'A' || lanes[i] > 'Z') continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return lanes;
  // The side with more to spare is cut. In "a1b1C1d1e1f1" first and last are 4, and 4 < 12 - 4, so
  // k is 7 and the result is "a1b1C1d)". In "a1b1c1d1e1F1" both are 10, so the front goes and
  // "(e1F1" remains.
  if (first < length - last) {
    int const k = std::max(last + 1, 7);
    if (k < length) {
      lanes[k] = ')';
      lanes.resize(k + 1);
    }
  } else if (first - 3 > 0) {
    lanes[first - 3] = '(';
    lanes.erase(0, first - 3);
  }
  return lanes;
}

int TUserControlLanes::LanesWidth(std::string const& lanes) {
  int width = 0;
  for (size_t i = 0; i < lanes.size(); ++i) {
    bool const separator = IsSeparator(lanes[i]);
    // Only the first character of a run adds width: "a1b1C1d)" has four picture runs and four
    // separator runs, 4 * 32 + 4 * 4 = 144.
    if (i > 0 && IsSeparator(lanes[i - 1]) == separator) continue;
    width += separator ? kSeparatorRun : kPictureRun;
  }
  return width;
}

void TUserControlLanes::Draw(IDC& dc, int x, int y) {
  if (app == nullptr || app->engine.config == nullptr || !app->engine.config->Draw_Lane_Info) return;
  TValCampo distance;
  ReadField(kFieldDistanceToManoeuvre, distance, true, false);
  // The negated comparison also turns away a distance that is not a number.
  if (!(distance.numero >= kNearest) || distance.numero > kFarthest) return;
  TValCampo text;
  if (ReadField(kFieldLanes, text) && EngineHasNone(text)) return;
  if (text.texto.IsEmpty()) return;
  if (height < kLeastHeight) height = kLeastHeight;
  std::string const lanes = Shortened(text.texto.c_str());
  int const l = left + x;
  int const t = top + y;
  TRectIG ground(l, t, l + LanesWidth(lanes) + 8, t + height);
  // The ground has taken its height by now, so this does not shrink it; the next Draw lifts 32
  // back to 40.
  height = kPictureHeight;
  TRectIG inside = ground;
  TPDAUIEngineBackground::FitInsideBorder(inside, borders[kNormal]);
  backgrounds[kNormal].Draw(dc, inside);
  borders[kNormal].Draw(dc, ground);
  int px = l + borders[kNormal].GetLeftWidth() + padding.left;
  int const py = t + borders[kNormal].GetTopWidth() + padding.top + 4;
  int previousWidth = 0;
  bool drewAny = false;
  bool previousSeparator = false;
  for (char c : lanes) {
    TDibIG* picture = app->engine.GetDibLaneInfoChar(c);
    // A character without a picture is skipped before the bookkeeping, so it neither moves px nor
    // ends a run.
    if (picture == nullptr) continue;
    bool const separator = IsSeparator(c);
    // Consecutive picture characters lie on top of each other: together they are one lane.
    if (drewAny && separator != previousSeparator) px += previousWidth;
    int const w = picture->Width();
    int const h = std::abs(picture->Height());
    dc.StretchDIBits_Transparent(TRectIG(px, py, px + w, py + kPictureHeight), TRectIG(0, 0, w, h), *picture, nullptr);
    previousWidth = w;
    previousSeparator = separator;
    drewAny = true;
  }
}
