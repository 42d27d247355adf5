#include "engine/graphics/idc_var.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The widths of PolylinePerspective are whole pixels, so the trapezoid factor is 1.0 in 16.16.
constexpr int kFactorTrapecio = 65536;

// An end exactly on the eye plane is read as lying this far behind it, relative to its largest
// coordinate: its pixel then lands about 2^24 pixels out, far beyond any screen yet well inside the
// 32-bit and float ranges, so the clipped segment keeps its direction.
constexpr double kHDetrasOjo = 1.0 / 16777216.0;

TPointIG PixelHomogeneo(vector3D const& h) {
  double H = h.z;
  if (H == 0.0) H = -std::max({std::fabs(h.x), std::fabs(h.y), 1.0}) * kHDetrasOjo;
  return TPointIG(TruncaIG(h.x / H), TruncaIG(h.y / H));
}

}  // namespace

bool IDCvar::Begin3D(float) { return false; }

void IDCvar::End3D() {}

void IDCvar::Begin3DHeight(int) {}

void IDCvar::MovePointToRow(TPointIG& p, TPointIG const& q, int row) {
  if (p.x == q.x) {
    p.y = row;
    return;
  }
  if (p.y == q.y) return;
  // Differences in 64 bits: far pixels of clipped ends may span more than 32 bits.
  float const slope = static_cast<float>(int64_t{p.x} - q.x) / static_cast<float>(int64_t{p.y} - q.y);
  float const x = static_cast<float>(q.x) - static_cast<float>(q.y) * slope + static_cast<float>(row) * slope;
  p.y = row;
  p.x = TruncaIG(static_cast<double>(x));
}

bool IDCvar::ProjectSegment(vector3D const& a, vector3D const& b, TPointIG& pa, TPointIG& pb) {
  if (mode == 0) {
    pa = TPointIG(TruncaIG(a.x), TruncaIG(a.y));
    pb = TPointIG(TruncaIG(b.x), TruncaIG(b.y));
    return true;
  }
  bool const va = a.z > 0.0;
  bool const vb = b.z > 0.0;
  if (!va && !vb) return false;
  pa = PixelHomogeneo(a);
  pb = PixelHomogeneo(b);
  if (va && vb) return true;
  int const bottom = GetClientRect().bottom;
  if (va)
    MovePointToRow(pb, pa, bottom);
  else
    MovePointToRow(pa, pb, bottom);
  return true;
}

void IDCvar::ClipPointsToRow(int& count, int row, bool closed, TPointIG* points, uint8_t* flags, bool may_insert) {
  if (count < 1 || points == nullptr || flags == nullptr) return;
  if (!closed)
    for (int i = 0; i < count; ++i)
      if (flags[i] == 1 && points[i].y > row) flags[i] = 0;
  for (int i = 0; i < count; ++i) {
    if (flags[i] != 0) continue;
    int const prev = i > 0 ? i - 1 : (closed ? count - 1 : -1);
    int const next = i + 1 < count ? i + 1 : (closed ? 0 : -1);
    bool const pv = prev >= 0 && flags[prev] == 1;
    bool const nv = next >= 0 && flags[next] == 1;
    if (closed && pv && nv) {
      TPointIG a = points[i];
      TPointIG b = points[i];
      MovePointToRow(a, points[prev], row);
      MovePointToRow(b, points[next], row);
      if (may_insert) {
        points[i] = a;
        std::memmove(points + i + 2, points + i + 1, sizeof(TPointIG) * static_cast<size_t>(count - i - 1));
        std::memmove(flags + i + 2, flags + i + 1, static_cast<size_t>(count - i - 1));
        points[i + 1] = b;
        flags[i + 1] = 0;
        ++count;
        ++i;
        may_insert = false;
      } else {
        points[i] = TPointIG(static_cast<int32_t>((int64_t{a.x} + b.x) >> 1), static_cast<int32_t>((int64_t{a.y} + b.y) >> 1));
      }
    } else if (pv) {
      MovePointToRow(points[i], points[prev], row);
    } else if (nv) {
      MovePointToRow(points[i], points[next], row);
    } else {
      points[i].y = row;
    }
  }
}

void IDCvar::ClipBufferToRow(int& count, int row, bool closed) {
  if (count < 1 || GetBufferPointsMax() < count || GetBufferAuxWMax() < count) return;
  TPointIG* const points = SetBufferPoints(count);
  uint8_t* const flags = SetBufferAuxW(count);
  // The inserted point needs a slot in both buffers.
  bool const room = GetBufferPointsMax() > count && GetBufferAuxWMax() > count;
  ClipPointsToRow(count, row, closed, points, flags, closed && room);
}

int IDCvar::ProjectPolyline(int count, int row, int) {
  ClipBufferToRow(count, row, false);
  return count;
}

void IDCvar::PolylinePerspective(TPointIG const* points, int n, float width, int minimum) {
  if (points == nullptr || n < 2) return;
  std::unique_ptr<int[]> const widths(new (std::nothrow) int[static_cast<size_t>(n)]);
  if (!widths) return;
  for (int i = 0; i < n; ++i)
    widths[i] = std::max(TruncaIG(static_cast<double>(GetScaleAtRow(points[i].y) * width)), minimum);
  PolylineTrapz(points, widths.get(), n, false, kFactorTrapecio);
}
