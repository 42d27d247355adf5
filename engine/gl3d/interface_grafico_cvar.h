#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rect_ig.h"

// A ground matrix and its inverse, as the map context saves and restores them around a placed drawing.
struct QUORV_API TMatrices3 {
  TMatriz3 ground;
  TMatriz3 inverse;
};

// The projection layer of every map drawing context: the view transform as a 3x3 ground matrix G
// (points of the plane z = 0), a 4x4 world-to-screen matrix W (points with height) and fixed-point
// copies of both, with the conversions between world points and pixels in the plan view (mode 0), the
// perspective of the ground plane (mode 1) and the perspective with heights (mode 2). The owning
// context decides the view and fills the matrices; this class converts and keeps the push/pop stacks.
//
// Conventions of every conversion: a homogeneous divisor H <= 0 means behind the eye and answers
// false with the divided point still written; H exactly 0 answers false and leaves the output as it
// was. Pixels come from doubles by "pixel rounding" (v + 0.5 truncated toward zero, -2.7 gives -2)
// unless an operation says truncation; every conversion to an integer clamps to 32 bits and takes NaN
// as 0.
//
// Accuracy of the integer paths (after PrepareIntegerMatrix) against the double path with pixel
// rounding, for an integer point (x, y) whose exact pixel is u (its larger coordinate) with divisor H:
// - cvar_Pt_Pt in mode 0: the shift floors where pixel rounding adds a half and truncates toward zero,
//   so 1 pixel, 2 where the pixel is negative; the rounded elements add (|x| + |y| + 1) / 2^(s3+1),
//   0.03 at the 4080 bound.
// - cvar_Pt_Pt in a perspective mode: the rounded third row moves H by up to e = (|x| + |y| + 1) /
//   2^(s3+1), which moves the pixel by (1 + |u|) e / (H - e); the truncated reciprocal q = 2^30 / H
//   adds |u| / q and the floor 1 more. Pixels on a 640x480 screen stay within 2 pixels of the double
//   path; far off-screen points at the 4080 bound drift further (52 pixels measured at |u| = 7000,
//   H = 0.5).
// - ProjectIntPoint3D's 4x4 path: the same with e = (|x| + |y| + |z| + 1) / 2^(s4+1) and a truncating
//   division.
// The integer sums and products are formed in 64 bits (128 for the reciprocal product) and clamped to
// 32 bits, so no input wraps: points beyond the bound only lose accuracy, never their sign.
class QUORV_API TInterfaceGraficoCVAR {
 public:
  TInterfaceGraficoCVAR();
  TInterfaceGraficoCVAR(TInterfaceGraficoCVAR const&) = delete;
  TInterfaceGraficoCVAR& operator=(TInterfaceGraficoCVAR const&) = delete;
  virtual ~TInterfaceGraficoCVAR();

  // ---- Conversions (the mode is read at every call) ----
  virtual bool cvar_3D_2D(vector3D const& world, vector2D& screen);
  virtual bool cvar_3D_Pt(vector3D const& world, TPointIG& screen);
  virtual bool cvar_2D_2D(vector2D const& world, vector2D& screen);
  virtual bool cvar_2D_Pt(vector2D const& world, TPointIG& screen);
  // In a perspective mode true whatever the sign of H (the caller clips itself).
  virtual bool cvar_2Df_2D(vector2Df const& world, vector2D& screen);
  virtual bool cvar_2Df_Pt(vector2Df const& world, TPointIG& screen);
  // Fixed-point projection of an integer world point; `limit` bounds the coordinates that may take
  // the integer path in a perspective mode (3 < x < limit and 3 < y < limit). Defined here so that
  // painters holding a known context get the per-point path without a call.
  virtual bool cvar_Pt_Pt(TPointIG const& world, TPointIG& screen, int limit) {
    int32_t const* i = ground_int;
    int32_t const x = world.x;
    int32_t const y = world.y;
    if (mode == 0) {
      if (ground_int_valid == 0) return Entrega(PtPtFloat(x, y), screen);
      screen.x = Satura32((int64_t{y} * i[1] + int64_t{x} * i[0] + i[2]) >> s3);
      screen.y = Satura32((int64_t{y} * i[4] + int64_t{x} * i[3] + i[5]) >> s3);
      return true;
    }
    if (ground_int_valid == 1 && 3 < x && x < limit && 3 < y && y < limit) {
      int64_t const X = int64_t{y} * i[1] + int64_t{x} * i[0] + i[2];
      int64_t const Y = int64_t{y} * i[4] + int64_t{x} * i[3] + i[5];
      int64_t const H = int64_t{y} * i[7] + int64_t{x} * i[6] + i[8];
      if (H == 0) return false;
      // Beyond 2^30 the reciprocal would be 0 and every such point would land on the origin; the
      // float copy takes those.
      if (H <= kUno30 && H >= -kUno30) {
        // |H| <= 2^30: the double quotient truncates to the integer one (see Cociente).
        int32_t const q = static_cast<int32_t>(double(kUno30) / static_cast<double>(H));
        screen.x = Satura32(ProductoShift30(X, q));
        screen.y = Satura32(ProductoShift30(Y, q));
        return H > 0;
      }
    }
    return Entrega(PtPtFloat(x, y), screen);
  }
  // Screen (x, y, depth) back to the world. In mode 0 out.z is not written and nothing is divided.
  virtual bool cvar_3D_3D(vector3D const& screen, vector3D& world);
  // While a 3D pass is open the pixel's ray is cut with the ground plane.
  virtual bool cvar_inv_2D_2D(vector2D const& screen, vector2D& ground);
  virtual bool cvar_inv_Pt_3D(TPointIG const& screen, vector3D& out);
  virtual bool cvar_inv_Pt_2D(TPointIG const& screen, vector2D& out);
  virtual void Reservado1() {}

  // ---- Scale queries: pixels per world unit ----
  virtual float GetScale() = 0;
  virtual float GetScaleAtRow(int row);
  // 16.16 fixed point.
  virtual int32_t GetScaleAtRow16(int row);
  virtual int64_t GetScaleAtRow16_64(int row);
  virtual int GetScaleFracBits() { return 16; }
  virtual float GetScaleAt3D(int x, int y, int z, int row);
  // World units per pixel; `frac_bits` is for the contexts that answer in fixed point and is not
  // written here. A zero scale gives INT32_MAX.
  virtual int32_t GetUnitsPerPixelAt3D(int x, int y, int z, int row, int& frac_bits);
  virtual void Reservado2() {}

  // ---- Matrix stacks ----
  // Saves G and G^-1, then G = m (compose false), m * G (screen side) or G * m. False when the new G
  // is singular: G^-1 then keeps its previous value, and the matching pop still undoes the push.
  virtual bool PushMatriz3(TMatriz3 const& m, bool screen_side, bool compose);
  // A pop without a push throws the container's "VDGerr:" error.
  virtual void PopMatriz3();
  virtual void SetMatrices3(TMatrices3 const& saved);
  virtual void GetMatrices3(TMatrices3& saved);
  virtual float GetRotation() { return 0.0f; }
  virtual bool IsInteracting() { return false; }
  // The same pushes on W and the model-view matrix (m acting on x and y, z unchanged); the result is
  // that of inverting the new W. A pop with nothing pushed does nothing.
  virtual bool PushMatriz4(TMatriz3 const& m, bool screen_side, bool compose);
  virtual void PopMatriz4();

  // ---- Non-virtual operations ----
  // The homogeneous screen point (X, Y, H) before division, for callers that clip at the eye plane.
  // Heights below one unit in magnitude are projected as ground points.
  bool ProjectWithDepth(vector3D const& world, vector3D& out);
  // An integer world point with its height: the 4x4 path in mode 2 for a non-zero height, else
  // cvar_Pt_Pt.
  bool ProjectIntPoint3D(TPointIG const& world, int height, TPointIG& screen, int limit) {
    if (mode != 2 || height == 0) return cvar_Pt_Pt(world, screen, limit);
    int32_t const x = world.x;
    int32_t const y = world.y;
    int32_t const tope = limit < kExacto ? limit : kExacto;
    // Below 2^21 the sums are exact in doubles, so they equal the 64-bit integer sums, and the
    // quotients truncate as Cociente's do; the packed division gives both as two divisions would.
    if (int4_valid && 3 < x && x < tope && 3 < y && y < tope && height > -kExacto && height < kExacto) {
      double const dx = x, dy = y, dz = height;
      Par const* e = mundo_exacto;
      Par const XY = dy * e[1] + dx * e[0] + dz * e[2] + e[3];
      double const H = dy * e[4][1] + dx * e[4][0] + dz * e[5][0] + e[5][1];
      if (H == 0.0) return false;
      Par const q = XY / H;
      screen.x = Satura32(static_cast<int64_t>(q[0]));
      screen.y = Satura32(static_cast<int64_t>(q[1]));
      return H > 0.0;
    }
    return Entrega(Pt3DLento(world, height, limit), screen);
  }
  // Derives the float and fixed-point copies of G (and of W in mode 2) for a batch of integer points.
  // The shifts are the largest (at most 22 fractional bits) for which coordinates up to 4080 in
  // magnitude keep every scaled term within 2^30.
  void PrepareIntegerMatrix(bool one_more_bit);
  static void PushCompose4(TMatriz3 const& m, bool screen_side, bool compose, TMatriz4& target,
                           Vector<TMatriz4>& stack);
  // Starts a repaint: no primitives counted, the pass timed from now (milliseconds).
  void ResetTimer();

  // The coordinate bound of PrepareIntegerMatrix's overflow test.
  static constexpr int kMaxCoordEntera = 4080;

  // ---- State, in the order the map contexts read it ----
  // 0 plan view; 1 perspective of the ground plane; 2 perspective with heights.
  int mode = 0;
  // W: (x, y, z, 1) to (X, Y, Z, H), pixel (X/H, Y/H).
  TMatriz4 world_to_screen;
  TMatriz4 screen_to_world;
  // projection * view.
  TMatriz4 clip_matrix;
  // World to eye; pushes leave it alone.
  TMatriz4 view_matrix;
  // The view matrix with the pushed 4x4 transforms; its third row is the eye depth of a world point.
  TMatriz4 model_view;
  TMatriz4 projection;
  // A 3D drawing pass is open (the map context's Begin3D and End3D).
  bool pass_3d = false;
  Vector<TMatriz4> world_to_screen_stack;
  Vector<TMatriz4> model_view_stack;
  // Primitives drawn since ResetTimer; the painters count them.
  int primitive_counter = 0;
  uint32_t pass_start_time = 0;
  // G: (x, y, 1) to (X, Y, H). In the plan view an affine map (only its first two rows are used); in
  // the perspective views rows and columns 0, 1 and 3 of W.
  TMatriz3 ground;
  TMatriz3 ground_inverse;
  // The snapshot of PrepareIntegerMatrix, row by row.
  float ground_float[9] = {};
  int32_t ground_int[9] = {};
  int32_t world_to_screen_int[16] = {};
  int s3 = 0;
  int s4 = 0;
  bool int4_valid = false;
  int ground_int_valid = 0;
  // With pass_3d, cvar_3D_2D projects through W in every mode (the raster drawing pass sets it).
  bool full_projection = false;
  // Third row of the model-view matrix times 256, truncated (eye depth with 8 fractional bits).
  int32_t depth_row_int[4] = {};
  bool depth_row_ready = false;
  // Written by the map-set paint before it draws and read by the vector-map painter.
  int raster_mode = 0;
  int drawn_content = 1;
  // Rows above the horizon that the map context computes for its painters.
  int band_rows[2] = {-1, -1};
  Vector<TMatriz3> ground_stack;
  Vector<TMatriz3> ground_inverse_stack;
  // Screen row of the horizon in a perspective view (0 in the plan view), and the row of the view's
  // far distance beside it.
  int horizon_row = 0;
  int far_row = 0;

 private:
  // The homogeneous 4x4 product in doubles: out = W (x, y, z, 1) and friends.
  static void Producto4(TMatriz4 const& m, double x, double y, double z, double out[4]);
  bool RayoSuelo(vector2D const& screen, vector2D& ground);
  // The per-point paths' rarer cases, out of line so that the common one stays small: the float
  // copy, and the 4x4 path's 64-bit integers beyond the exact-double range.
  // They write nothing but their answer (declared pure), so a caller's loop keeps the matrices it
  // has loaded: `escrito` false leaves the output as it was (a divisor of 0).
  struct Respuesta {
    TPointIG pixel;
    bool escrito;
    bool delante;
  };
  __attribute__((pure)) Respuesta Pt3DLento(TPointIG const& world, int height, int limit) const;
  static bool Entrega(Respuesta const& r, TPointIG& screen) {
    if (r.escrito) screen = r.pixel;
    return r.delante;
  }
  // The float copy of G, in 32-bit float sums as the fixed-point snapshot's companion.
  __attribute__((pure)) Respuesta PtPtFloat(int32_t x, int32_t y) const;
  // W (x, y, z, 1) in doubles, divided, with pixel rounding.
  __attribute__((pure)) Respuesta Pt3DFloat(TPointIG const& world, int height) const;

  static constexpr int64_t kUno30 = int64_t{1} << 30;
  // Coordinates below this in magnitude keep every product of a 2^30-bounded element, and the sum of
  // up to four of them, an exact integer in a double.
  static constexpr int32_t kExacto = int32_t{1} << 21;
  typedef double Par __attribute__((vector_size(16)));
  // The integer 4x4 copy again as doubles, by column, so that ProjectIntPoint3D loads it ready for
  // the packed products: (j0, j4), (j1, j5), (j2, j6), (j3, j7), (j12, j13), (j14, j15). Filled with
  // the integer copy.
  alignas(16) Par mundo_exacto[6] = {};
  static int32_t TruncaFloat(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
  }
  // Branch-free, so that a loop of points can keep its pace.
  static int32_t Satura32(int64_t v) {
    int64_t const lo = INT32_MIN, hi = INT32_MAX;
    return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
  }
  // a / b truncated toward zero, as the integer division gives it. Below 2^53 in magnitude the
  // double quotient truncates to the same integer: a non-integer quotient k - r/b (r >= 1) lies at
  // least 1/|a| below k in relative terms, far more than the 2^-53 of the division's rounding. The
  // processor divides doubles several times faster than 64-bit integers.
  static int64_t Cociente(int64_t a, int64_t b) {
    constexpr int64_t k53 = int64_t{1} << 53;
    if (a > -k53 && a < k53 && b > -k53 && b < k53)
      return static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
    return a / b;
  }
  // (v * q) >> 30 with an arithmetic shift; 64 bits suffice below 2^32 in magnitude (|q| <= 2^30).
  static int64_t ProductoShift30(int64_t v, int32_t q) {
    if (v > -(int64_t{1} << 32) && v < (int64_t{1} << 32)) return (v * q) >> 30;
    __int128 const r = (static_cast<__int128>(v) * q) >> 30;
    return r > INT64_MAX ? INT64_MAX : (r < INT64_MIN ? INT64_MIN : static_cast<int64_t>(r));
  }
};
