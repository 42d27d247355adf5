#pragma once

#include <bit>
#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rect_ig.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  //
  // The common cases run on doubles that hold the integer sums exactly, with bounds that
  // PrepareIntegerMatrix derives so that no sum, product or result can leave the exact range; the
  // pixels are then the integer path's bit for bit (the shift's floor comes from one rounding of a
  // half-offset sum, see PlanoExacto). Points outside those bounds, divisors near the eye plane and
  // the float copy take the integer path itself, out of line.
  virtual bool cvar_Pt_Pt(TPointIG const& world, TPointIG& screen, int limit) {
#if defined(__SSE2__)
    uint32_t const x = static_cast<uint32_t>(world.x);
    uint32_t const y = static_cast<uint32_t>(world.y);
    if (ground_int_valid == 1) [[likely]] {
      if (mode == 0) {
        if (((x + plano_cota) | (y + plano_cota)) < 2 * plano_cota) [[likely]] {
          PlanoExacto(world, screen);
          return true;
        }
      } else {
        int const t = limit < kMaxCoordEntera ? limit : kMaxCoordEntera;
        uint32_t const tope = t > 4 ? static_cast<uint32_t>(t - 4) : 0;
        if (x - 4u < tope && y - 4u < tope) [[likely]] {
          __m128d const p = Pareja(world);
          __m128d const c = Cruzada(p);
          Par const* g = suelo_par;
          // H in both lanes.
          __m128d const H = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p, g[3]), _mm_mul_pd(c, g[4])), g[5]);
          // The integer path's q; H = 0 gives the conversion's INT32_MIN, |H| > 2^30 gives 0. Points
          // behind the eye are rare and take the integer path.
          __m128i const q = _mm_cvttpd_epi32(_mm_div_pd(g[6], H));
          if (suelo_delante || static_cast<uint32_t>(_mm_cvtsi128_si32(q)) - 1u < suelo_qmax) [[likely]] {
            __m128d const XY = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p, g[0]), _mm_mul_pd(c, g[1])), g[2]);
            // |X q| < 2^51 (suelo_qmax), so the product is exact and (X q) >> 30 is one rounding.
            Guarda(_mm_add_pd(_mm_add_pd(_mm_mul_pd(XY, _mm_cvtepi32_pd(q)), g[7]), g[8]), screen);
            return true;
          }
        }
      }
    }
#endif
    return Entrega(PtPtEntero(world.x, world.y, limit), screen);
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
    if (mode != 2 || height == 0) [[unlikely]] return cvar_Pt_Pt(world, screen, limit);
#if defined(__SSE2__)
    int32_t const x = world.x;
    int32_t const y = world.y;
    int32_t const tope = limit < kExacto ? limit : kExacto;
    // Below 2^21 the sums are exact in doubles, so they equal the 64-bit integer sums, and the
    // quotients truncate as the 64-bit path's do; the packed division gives both as two divisions
    // would.
    if (int4_valid && 3 < x && x < tope && 3 < y && y < tope && height > -kExacto && height < kExacto) [[likely]] {
      __m128d const p = Pareja(world);
      __m128d const c = Cruzada(p);
      __m128d const pz = _mm_set1_pd(static_cast<double>(height));
      Par const* e = mundo_par;
      __m128d const XY = _mm_add_pd(
          _mm_add_pd(_mm_add_pd(_mm_mul_pd(p, e[0]), _mm_mul_pd(c, e[1])), _mm_mul_pd(pz, e[2])), e[3]);
      // H in both lanes.
      __m128d const H = _mm_add_pd(
          _mm_add_pd(_mm_add_pd(_mm_mul_pd(p, e[4]), _mm_mul_pd(c, e[5])), _mm_mul_pd(pz, e[6])), e[7]);
      // Points behind the eye and on the eye plane are rare and take the integer path.
      if (_mm_cvtsd_f64(H) > 0.0) [[likely]] {
        // |X / H| < 2^53, so clamping before the truncation equals clamping the 64-bit quotient.
        __m128d const c = _mm_min_pd(_mm_max_pd(_mm_div_pd(XY, H), e[8]), e[9]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&screen), _mm_cvttpd_epi32(c));
        return true;
      }
    }
#endif
    return Entrega(Pt3DLento(world.x, world.y, height, limit), screen);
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
  // cvar_Pt_Pt on the 32-bit integer copy (64-bit sums) and the float copy.
  __attribute__((pure)) Respuesta PtPtEntero(int32_t x, int32_t y, int limit) const;
  // The exact paths' copies and bounds, from the integer ground matrix.
  void CotasExactas();
  __attribute__((pure)) Respuesta Pt3DLento(int32_t x, int32_t y, int height, int limit) const;
  static bool Entrega(Respuesta const& r, TPointIG& screen) {
    if (r.escrito) screen = r.pixel;
    return r.delante;
  }
  // The float copy of G, in 32-bit float sums as the fixed-point snapshot's companion.
  __attribute__((pure)) Respuesta PtPtFloat(int32_t x, int32_t y) const;
  // W (x, y, z, 1) in doubles, divided, with pixel rounding.
  __attribute__((pure)) Respuesta Pt3DFloat(int32_t x, int32_t y, int height) const;

  static constexpr int64_t kUno30 = int64_t{1} << 30;
  // Coordinates below this in magnitude keep every product of a 2^30-bounded element, and the sum of
  // up to four of them, an exact integer in a double.
  static constexpr int32_t kExacto = int32_t{1} << 21;
  typedef double Par __attribute__((vector_size(16)));
  // The integer copies again as doubles, two per pair, so that the per-point paths load them ready for
  // the packed products with (x, y) and (y, x); filled with the integer copies. Ground: (i0, i4),
  // (i1, i3), (i2, i5), then (i6, i7), (i7, i6), (i8, i8), and the perspective path's constants 2^30,
  // 0.5 - 2^29 and 1.5 * 2^82 (see PlanoExacto), each in both lanes. World: (j0, j5), (j1, j4),
  // (j2, j6), (j3, j7), then (j12, j13), (j13, j12), (j14, j14), (j15, j15), and the 32-bit bounds
  // INT32_MIN and INT32_MAX twice.
  alignas(16) Par suelo_par[9] = {};
  alignas(16) Par mundo_par[10] = {};
  // The plan view's constant column less 2^(s3-1) - 0.5, and 1.5 * 2^(52+s3) (see PlanoExacto).
  alignas(16) Par plano_par[2] = {};
  // The plan view's exact path takes -plano_cota <= x, y < plano_cota, a power of two (so that one
  // test of both sums' bits bounds both) or 0: the sums stay below 2^51 and the pixels below 2^30 in
  // magnitude.
  uint32_t plano_cota = 0;
  // The perspective path's exact form takes 1 <= q <= suelo_qmax: |X q| < 2^51 for every point
  // below the coordinate bound.
  uint32_t suelo_qmax = 0;
  // Every point of the integer path's box (4 to kMaxCoordEntera - 1 in both coordinates) gives
  // 1 <= q <= suelo_qmax, so the perspective path need not test q: the divisor is affine, so its
  // extremes over the box are at the corners, and q falls as H grows.
  bool suelo_delante = false;
#if defined(__SSE2__)
  static_assert(std::endian::native == std::endian::little, "the exact paths read a double's low word");
  // (x, y) as doubles: the pair joined in a general register and moved over once, fewer shuffles than
  // moving each coordinate.
  static __m128d Pareja(TPointIG const& p) {
    uint64_t const par = uint64_t{static_cast<uint32_t>(p.x)} | uint64_t{static_cast<uint32_t>(p.y)} << 32;
    return _mm_cvtepi32_pd(_mm_set_epi64x(0, static_cast<int64_t>(par)));
  }
  // (y, x): with it, the products of both coordinates with both rows need no broadcast of either.
  static __m128d Cruzada(__m128d p) { return _mm_shuffle_pd(p, p, 1); }
  // Two results held as integers in the low words of doubles of the binade [2^(52+k), 2^(53+k)),
  // whose unit is 2^k: the low 32 bits are the integer in two's complement.
  static void Guarda(__m128d r, TPointIG& screen) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&screen), _mm_shuffle_epi32(_mm_castpd_si128(r), 0x08));
  }
  // S >> s3 for the integer sum S = y i1 + x i0 + i2: S - 2^(s3-1) + 0.5 lies strictly inside
  // (2^s3 (k - 1/2), 2^s3 (k + 1/2)) for k = floor(S / 2^s3), so adding 1.5 * 2^(52+s3) rounds it
  // to k units, with no tie, and the sum below 2^51 is exact with its half.
  void PlanoExacto(TPointIG const& world, TPointIG& screen) const {
    __m128d const p = Pareja(world);
    Par const* g = suelo_par;
    __m128d const t = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p, g[0]), _mm_mul_pd(Cruzada(p), g[1])), plano_par[0]);
    Guarda(_mm_add_pd(t, plano_par[1]), screen);
  }
#endif
};
