#pragma once

#include <EGL/egl.h>

#include <string>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/gl3d/light3d.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/rect_ig.h"

struct TOpenGLFunctions;
class TGLTextureFont;
class TTexturaIG;

// The OpenGL ES 1.x back end of the drawing context: it owns the EGL display, surface and context,
// runs the frames, the 2D pixel projection and the 3D pass, keeps the render state and draws.
//
// Surfaces by GL mode: 1 a window surface on the application's window; 3 a pbuffer of the client
// size read back into the double buffer; 2, the double buffer itself, is a pbuffer of the bitmap's
// size that takes the bitmap's pixels in at frame begin and gives the frame back when asked, since
// the platform's memory surfaces cannot be drawn on by EGL.
//
// The driver, its context and the entry points belong to the thread that paints.
class QUORV_API IDCOpenGL : public IDCDriver {
 public:
  IDCOpenGL();
  // Calls through the given table instead of the process's bound one (a table of the caller's own
  // functions shows the calls made). The table must outlive the driver.
  explicit IDCOpenGL(TOpenGLFunctions* tabla);
  ~IDCOpenGL() override;
  IDCOpenGL(IDCOpenGL const&) = delete;
  IDCOpenGL& operator=(IDCOpenGL const&) = delete;

  // ---- Set-up and frames ----
  bool SetWindow(HWND window, TRectIG const& rect, int max_texture, DString& error, char const* config) override;
  bool SetDC(HDC target, TRectIG const& rect, int max_texture, DString& error, int mode, char const* config) override;
  void Destroy();
  void BeginFrame() override;
  void EndFrame() override;
  void ReleaseContext() override;
  void Finish() override;
  void SetViewport(int width, int height) override;
  void CopyToRasterizer(TImagenIG& buffer) override;
  HDC Target() const override { return target_; }
  HWND Window() const override { return window_; }
  TRectIG Viewport() const override { return viewport_; }

  // ---- Projection and matrices ----
  void SetOrtho2D(bool y_up) override;
  void Set3DState(bool pass_3d, double fov, double cerca, double lejos) override;
  void Begin3D(TMatriz4 const& vista, TMatriz4 const& proyeccion, bool multiplica, bool frustum) override;
  void Perspective(double fov, double aspecto, double cerca, double lejos);
  void PushModelView() override;
  void PopModelView() override;
  void PushMultMatrix(TMatriz4 const& m) override;
  void SetTextureScale(double width, double height) override;
  bool SetupTextureMatrix(int levels, double scale, int t_index, int s_index) override;

  // ---- Render state ----
  void SetClearColor(TColorIG const& c) override;
  void SetColor(TColorIG const& c) override;
  void SetLineWidth(float w) override;
  void SetBlend(bool on) override;
  void SetDepthTest(bool on) override;
  void SetDepthMask(bool on) override;
  void SetDepthFunc(int funcion) override;
  void SetCullFace(int n) override;
  void SetFog(bool on, TGLFog const& niebla) override;
  // Left, right, bottom, top in the current model-view coordinates.
  void SetClipRect(TRectIGd const& r) override;
  void DisableClipPlanes() override;
  void Clear(TColorIG const& c) override;
  double PixelScale() const override { return 1.0; }
  void SetTextColor(TColorIG const& c) override { text_color_ = c; }
  void SetTextFlags(int flags) override;

  // ---- Simple primitives ----
  void DrawPoint(vector3D const& p, TColorIG const& c) override;
  void DrawPointAlpha(vector3D const& p, TColorIG const& c, int alpha) override;
  void DrawLine3D(vector3D const& a, vector3D const& b) override;
  void DrawPolyline3D(vector3D const* pts, int n) override;
  void DrawPolygon3D(vector3D const* pts, int n, int) override;

  // ---- Textures ----
  bool BindTexture(TDibIG& dib, bool drop_pixels, bool blend) override;
  void EndTexture() override;
  // Texturing of a model texture record off.
  void EndTextureMode(TTexturaIG const& t);
  bool DrawBitmap(TRectIG const& dst, TRectIG const& src, TDibIG const& dib) override;
  bool DrawBitmapAdv(TRectIG const& dst, TRectIG const& src, TDibIG& dib, TAdvStetchDIBitsData const& d) override;
  bool DrawBillboard(vector3D const& posicion, float escala, float rotacion, float tilt, float factor_z,
                     TDibIGyMask const& simbolo, int modo) override;
  // The GL table the driver calls through (null before set-up).
  TOpenGLFunctions* Functions() const { return tabla_; }

  // ---- Arrays ----
  // Vertex arrays have 3 components, texture coordinates 2 and colours 4 bytes, all packed. Null
  // arrays, counts below the primitive's minimum and modes GL has not draw nothing.
  void DrawQuadShort(int16_t const* xyz) override;
  void DrawShortArray(int16_t const* xyz, TColorIG const* colours, int n, int mode) override;
  void DrawFloatArray(float const* xyz, int n, int mode) override;
  void DrawArrays(void const* xyz, int tipo, TColorIG const* colores, int n, int mode) override;
  void SetArrays(void const* xyz, int tipo, void const* texturas, int tipo_texturas, TColorIG const* colores) override;
  void DrawCurrentArrays(int n, int mode) override;
  void DrawTexturedArrays(void const* xyz, int tipo_vertices, void const* texturas, int tipo_texturas, int n,
                          int mode) override;
  void DrawVertexColorArrays(int16_t const* xyz, int16_t const* texturas, TColorIG const* colores, int n,
                             int mode) override;
  void DisableColorArray() override;
  void DisableTexCoordArray() override;
  // Filled as triangle fans: n <= 3 one fan, quads by their convex corners, more by cutting ears.
  // Convex corners turn with cross(b - a, c - b) <= 0 (clockwise with y growing up); true when a
  // corner turned the other way. Cross products are taken in 64 bits, so spans of the whole 16-bit
  // range are safe. Ear cutting ends when a whole round of anchors cuts no ear (a self-intersecting or
  // degenerate rest), leaving drawn what was cut.
  bool FillPolygonShort(int16_t const* xyz, int n, void const* texturas, int tipo) override;

  // ---- Solids ----
  void DrawSphere(vector3D const& centro, double radio, TColorIG const& color, int modo, int segmentos) override;
  // Textured cones end the texture and are drawn in the current colour like the others.
  void DrawCone(vector3D const& base, vector3D const& punta, double radio_base, double radio_punta,
                TColorIG const& color, int modo, TTexturaIG const* textura) override;
  void DrawAxes(vector3D const& origen, double lado) override;
  // (r cos e cos a, r cos e sin a, r sin e).
  static vector3D SphericalPoint(double elevacion, double azimut, double radio);

  // ---- Text, with the texture font "verdana" ----
  void EnsureTextFont();
  void DrawText(vector3D const& p, char16_t const* text, int n) override;
  TSizeIG GetTextExtent(char16_t const* text, int n) override;
  // Each UTF-16 unit as its Windows-1252 byte; units without one are left out.
  static std::string ToFontBytes(char16_t const* text, int n);

  // ---- What texture, text and model drawing read ----
  bool ProjectPoint(vector3D const&, vector2D&) override { return false; }
  TLight3D* Light() override { return &light_; }
  int GLMode() const override { return gl_mode_; }
  int ColourDepth() const override { return colour_depth_; }
  int MaxTextureSize() const override { return max_texture_; }
  int ContextGeneration() const override { return context_generation_; }
  int BoundTexture() const override { return bound_texture_; }
  TMatriz4 const& ViewMatrix() const { return view_; }
  bool Pass3D() const { return pass_3d_; }

  // The texture deletion queue's flush at frame begin (context current) and its emptying without
  // deleting when the context goes; installed by the texture code, nothing to do without it.
  static void (*flush_texture_queue)(TOpenGLFunctions& gl);
  static void (*drop_texture_queue)();

  // ColorToFloat3: each channel / 255.
  static void ColorToFloat3(TColorIG const& c, float out[3]);
  // The biggest temporary vertex buffer a primitive makes.
  static constexpr int kMaxVertices = 1 << 16;

 private:
  bool SetDCSteps(HDC target, TRectIG const& rect, int max_texture, DString& error, int mode, int& paso);
  void ApplyViewport();
  // Mode 2: the double buffer's pixels into the colour buffer.
  void CarryInBitmap();
  void LogOversize(char const* operacion);
  // A surface to draw on and a table to draw with.
  bool Drawable() const { return tabla_ != nullptr && viewport_.right >= 1 && viewport_.bottom >= 1; }
  // One triangle of a polygon fill, its texture coordinates with it.
  void FillTriangle(int16_t const* xyz, void const* texturas, int tipo, int a, int b, int c);

  // Fields of the driver.
  TRectIG viewport_;
  TLight3D light_;
  bool pass_3d_ = false;
  int colour_depth_ = 16;
  int gl_mode_ = 1;
  double fov_ = 60.0;
  double near_ = 0.01;
  double far_ = 1000.0;
  HDC target_ = nullptr;
  HWND window_ = nullptr;
  int context_generation_ = 0;
  TMatriz4 view_;
  int max_texture_ = 0;
  int bound_texture_ = -1;
  TGLTextureFont* text_font_ = nullptr;
  TColorIG text_color_;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLConfig config_ = nullptr;
  void* nativa_ = nullptr;

  // What the stand-in surfaces and the state restore need.
  TOpenGLFunctions* tabla_ = nullptr;
  bool tabla_propia_ = false;
  int text_flags_ = 0;
  // A frame began since the last read-back (modes 2 and 3).
  bool frame_pending_ = false;
  // The surface's own size (modes 2 and 3 read back this much).
  int surface_w_ = 0;
  int surface_h_ = 0;
  unsigned carry_texture_ = 0;
  bool depth_on_ = false;
  bool blend_on_ = false;
  bool cull_on_ = false;
  bool fog_on_ = false;
  bool clip_on_ = false;
  float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool oversize_logged_ = false;
  // SetArrays set a vertex array that DrawCurrentArrays may draw.
  bool arrays_set_ = false;
};

// Makes the drawing context's OpenGL driver.
QUORV_API IDCDriver* CreaIDCOpenGL();
