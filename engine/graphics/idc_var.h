#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/gl3d/interface_grafico_cvar.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/rect_ig.h"

// The drawing context with projected coordinates: an IDC whose second base holds the view's
// projection. The map and graph contexts derive from it; the projection's mode tells the plan view
// (0) from the perspective views (1, 2). The scale at the view centre is each context's own.
class QUORV_API IDCvar : public IDC, public TInterfaceGraficoCVAR {
 public:
  IDCvar() = default;
  ~IDCvar() override = default;

  // A 3D drawing pass: this context has none, so drawing goes on in 2D.
  virtual bool Begin3D(float height);
  virtual void End3D();
  virtual void Begin3DHeight(int height);

  // ---- Projected line drawing ----
  // Moves p along the line through p and q onto the row, in float arithmetic; a horizontal line
  // leaves p as it is.
  static void MovePointToRow(TPointIG& p, TPointIG const& q, int row);
  // The pixels of a segment given as homogeneous screen points (X, Y, H) from ProjectWithDepth
  // (truncated, no half pixel). False when both ends are at or behind the eye; an end behind the eye
  // is brought onto the client rectangle's bottom row along the segment. An end with H exactly 0
  // counts as just behind the eye.
  bool ProjectSegment(vector3D const& a, vector3D const& b, TPointIG& pa, TPointIG& pb);
  // Clips a projected polyline (closed false) or polygon against a screen row well below the drawing
  // area. flags[i] is 1 for a point to keep and 0 for one to bring onto the row; a polyline's points
  // below the row are flagged 0 first. A polygon point between two kept ones is split into its two row
  // crossings when `may_insert` (once per call; both arrays then need room for count + 1), otherwise
  // replaced by their midpoint.
  static void ClipPointsToRow(int& count, int row, bool closed, TPointIG* points, uint8_t* flags, bool may_insert);
  // The same on the shared point and flag buffers the caller has filled (SetBufferPoints,
  // SetBufferAuxW). A polygon may grow by one point when both buffers have room for it. Nothing
  // happens when the buffers hold fewer than count entries.
  void ClipBufferToRow(int& count, int row, bool closed);
  // The polyline form the painters call: the clipped count.
  int ProjectPolyline(int count, int row, int reserved);
  // A polyline whose width at each point is the scale at its row times `width` (world units), at
  // least `minimum` pixels.
  void PolylinePerspective(TPointIG const* points, int n, float width, int minimum);
};
