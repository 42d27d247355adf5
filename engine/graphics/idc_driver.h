#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rect_ig.h"
#include "platform/wintypes.h"

class DString;
class TMatriz4;
class TDibIG;
class TDibIGyMask;
class TImagenIG;
class TLight3D;
class TTexturaIG;
struct TAdvStetchDIBitsData;

// Fog of a 3D pass: mode 0 exponential, 1 squared exponential, 2 linear; distances from the eye.
struct QUORV_API TGLFog {
  int mode = 2;
  TColorIG color = TColoresIG::F_Gray();
  double density = 0.35;
  double start = 1.0;
  double end = 5.0;
};

// Releases every texture of the OpenGL texture cache (the map view lets them go when it leaves 3D).
// The OpenGL subsystem installs the cache's release; without one there is nothing to release.
QUORV_API void ReleaseAllTextures();
QUORV_API void Set_Release_All_Textures(void (*liberar)());

// What the drawing context asks of its OpenGL back end. The OpenGL ES driver implements it; the
// context owns one through this interface and deletes it through the virtual destructor. Colours are
// colour words with the alpha in the top byte.
class QUORV_API IDCDriver {
 public:
  virtual ~IDCDriver() = default;

  virtual void SetColor(TColorIG const& c) = 0;
  virtual void SetLineWidth(float w) = 0;
  virtual void SetTextColor(TColorIG const& c) = 0;
  virtual void SetTextFlags(int flags) = 0;
  // Waits until everything sent has been drawn.
  virtual void Finish() = 0;

  // Makes the context current for a frame; ends it (swap, frame delay); lets go of the window surface.
  virtual void BeginFrame() = 0;
  virtual void EndFrame() = 0;
  virtual void ReleaseContext() = 0;
  // The source part of the bitmap as a textured quad on the destination.
  virtual bool DrawBitmap(TRectIG const& dst, TRectIG const& src, TDibIG const& dib) = 0;
  // The source part of the bitmap, its corners moved by the parameters' 3 x 3 transform. Drivers
  // without transformed blits draw it plainly.
  virtual bool DrawBitmapAdv(TRectIG const& dst, TRectIG const& src, TDibIG& dib, TAdvStetchDIBitsData const& /*d*/) {
    return DrawBitmap(dst, src, dib);
  }

  // Set-up on the window's surface (OpenGL mode 1), or on a target in modes 2 and 3 (a surface
  // whose pixels are read back into the double buffer); false with the reason in `error`.
  virtual bool SetWindow(HWND window, TRectIG const& rect, int max_texture, DString& error, char const* config) = 0;
  virtual bool SetDC(HDC target, TRectIG const& rect, int max_texture, DString& error, int mode,
                     char const* config) = 0;
  virtual void SetDepthTest(bool on) = 0;
  // A 2D projection in pixels; y grows downward unless asked otherwise.
  virtual void SetOrtho2D(bool y_up) = 0;
  virtual void SetViewport(int width, int height) = 0;
  virtual void PopModelView() = 0;

  // ---- The map view's 3D pass ----
  // The pass state the next Begin3D reads: the perspective path, field of view (degrees), near and
  // far distances.
  virtual void Set3DState(bool /*pass_3d*/, double /*fov*/, double /*cerca*/, double /*lejos*/) {}
  virtual void PushModelView() {}
  // Pushes the model-view matrix and multiplies it by m (m acting first on what is drawn).
  virtual void PushMultMatrix(TMatriz4 const& /*m*/) {}
  // Loads the view and projection matrices of a perspective pass.
  virtual void Begin3D(TMatriz4 const& /*vista*/, TMatriz4 const& /*proyeccion*/, bool /*multiplica*/,
                       bool /*frustum*/) {}
  virtual void SetFog(bool /*on*/, TGLFog const& /*niebla*/) {}
  // The frame's pixels into the double buffer's bitmap.
  virtual void CopyToRasterizer(TImagenIG& buffer) = 0;
  // What the driver was set up on, and the size of its surface.
  virtual HDC Target() const = 0;
  virtual HWND Window() const = 0;
  virtual TRectIG Viewport() const = 0;

  // ---- Primitives and text ----
  // Pixels of a device pixel (2 on double-density surfaces).
  virtual double PixelScale() const = 0;
  virtual void SetBlend(bool on) = 0;
  virtual void Clear(TColorIG const& c) = 0;
  virtual void SetClipRect(TRectIGd const& r) = 0;
  virtual void DisableClipPlanes() = 0;
  virtual void DrawLine3D(vector3D const& a, vector3D const& b) = 0;
  // A line strip; a filled polygon (the last int is not used by the 2D context).
  virtual void DrawPolyline3D(vector3D const* pts, int n) = 0;
  virtual void DrawPolygon3D(vector3D const* pts, int n, int) = 0;
  // n vertices of 16-bit x, y, z in the primitive mode (kTriangleFan; kLineStrip for a track's strip
  // with per-point colours), with one colour per vertex when colours is not null.
  static constexpr int kTriangleFan = 6;
  virtual void DrawShortArray(int16_t const* xyz, TColorIG const* colours, int n, int mode) = 0;
  // n vertices of float x, y, z in a primitive mode (kLineStrip or kTriangleFan), without texture
  // coordinates. Drivers without arrays of their own draw the strip as a 3D polyline and the fan, whose
  // triangles share its first vertex, as the polygon it covers; other modes draw nothing.
  static constexpr int kLineStrip = 3;
  virtual void DrawFloatArray(float const* xyz, int n, int mode);
  virtual void DrawPoint(vector3D const& p, TColorIG const& c) = 0;
  virtual void DrawPointAlpha(vector3D const& p, TColorIG const& c, int alpha) = 0;
  // UTF-16 text at the position in the driver's text colour and flags.
  virtual void DrawText(vector3D const& p, char16_t const* text, int n) = 0;
  // 100 x 16 without a font.
  virtual TSizeIG GetTextExtent(char16_t const* text, int n) = 0;

  // A map symbol facing the viewer at a projected position, `escala` pixels per metre there, turned by
  // the map rotation and tilt, heights times `factor_z`; `modo` 0 for symbols, 6 for highlight markers.
  // A driver that cannot draw billboards draws nothing.
  virtual bool DrawBillboard(vector3D const& /*posicion*/, float /*escala*/, float /*rotacion*/, float /*tilt*/,
                             float /*factor_z*/, TDibIGyMask const& /*simbolo*/, int /*modo*/) {
    return false;
  }

  // ---- What the vector map painter asks ----
  // A polygon of n 16-bit vertices (x, y, z) filled as triangle fans, with texture coordinates of the
  // type (null none); true when it was concave and had to be tessellated.
  virtual bool FillPolygonShort(int16_t const* xyz, int n, void const* texturas, int tipo) = 0;
  // Texturing off: no texture bound, no blending.
  virtual void EndTexture() = 0;
  // 0 no culling; above 0 front faces culled, below 0 back faces.
  virtual void SetCullFace(int n) = 0;
  // The bitmap as the current texture (made on first use, its pixels dropped when asked); with blend and
  // a texture with alpha, blending is on. False when the bitmap has no texture.
  virtual bool BindTexture(TDibIG& /*bitmap*/, bool /*drop_pixels*/, bool /*blend*/) { return false; }
  // The texture matrix scales coordinates by 1 / width and 1 / height.
  virtual void SetTextureScale(double /*width*/, double /*height*/) {}
  // Coordinates 0 to scale address one tile of a 2^levels by 2^levels grid of the bound texture, the tile
  // of the low `levels` bits of the indices; false, nothing changed, for levels outside 1 to 20.
  virtual bool SetupTextureMatrix(int /*levels*/, double /*scale*/, int /*t_index*/, int /*s_index*/) { return false; }
  // Four 16-bit vertices (x, y, z) as two triangles 0 1 2 and 0 2 3.
  virtual void DrawQuadShort(int16_t const* /*xyz*/) {}
  // n vertices with texture coordinates (two per vertex) of the given types in a primitive mode.
  static constexpr int kTypeShort = 0x1402;
  static constexpr int kTypeFloat = 0x1406;
  static constexpr int kTriangleStrip = 5;
  virtual void DrawTexturedArrays(void const* /*xyz*/, int /*tipo_vertices*/, void const* /*texturas*/,
                                  int /*tipo_texturas*/, int /*n*/, int /*mode*/) {}
  virtual void SetDepthMask(bool /*on*/) {}
  // The depth comparison, an OpenGL value (kDepthLess, kDepthLEqual).
  static constexpr int kDepthLess = 0x0201;
  static constexpr int kDepthLEqual = 0x0203;
  virtual void SetDepthFunc(int /*funcion*/) {}
  // n vertices of 16-bit x, y, z with 16-bit texture coordinates (null none) and one colour per
  // vertex (null none) in the primitive mode (kTriangleStrip); the raster cells' height meshes.
  virtual void DrawVertexColorArrays(int16_t const* /*xyz*/, int16_t const* /*texturas*/, TColorIG const* /*colores*/,
                                     int /*n*/, int /*mode*/) {}
  virtual void DisableColorArray() {}
  virtual void DisableTexCoordArray() {}
  // n vertices (x, y, z of the component type) in a primitive mode, with one colour per vertex for this
  // call only when colours is not null; never textured.
  virtual void DrawArrays(void const* /*xyz*/, int /*tipo*/, TColorIG const* /*colores*/, int /*n*/, int /*mode*/) {}
  // The arrays the next DrawCurrentArrays draws: vertices of the type, texture coordinates (two per
  // vertex) of theirs and one colour per vertex; a null array is off. Nothing is drawn.
  virtual void SetArrays(void const* /*xyz*/, int /*tipo*/, void const* /*texturas*/, int /*tipo_texturas*/,
                         TColorIG const* /*colores*/) {}
  virtual void DrawCurrentArrays(int /*n*/, int /*mode*/) {}

  // ---- Solids of the 3D models, in the current colour ----
  // A sphere of 2 x segments bands of 4 x segments quads each; the colour and mode do not change the
  // drawing. No segments, nothing.
  virtual void DrawSphere(vector3D const& /*centro*/, double /*radio*/, TColorIG const& /*color*/, int /*modo*/,
                          int /*segmentos*/) {}
  // A cone (or a cylinder, or a truncated cone) of 16 quads from the base to the top point; with a
  // texture its texturing is ended first.
  virtual void DrawCone(vector3D const& /*base*/, vector3D const& /*punta*/, double /*radio_base*/,
                        double /*radio_punta*/, TColorIG const& /*color*/, int /*modo*/,
                        TTexturaIG const* /*textura*/) {}
  // Three axes from the origin with arrow cones, labelled "X", "Y" and "Z".
  virtual void DrawAxes(vector3D const& /*origen*/, double /*lado*/) {}

  // ---- What the OpenGL driver keeps for the texture, text and 3D model code ----
  // The colour the next frame of a window surface is cleared with.
  virtual void SetClearColor(TColorIG const& /*c*/) {}
  // The screen position of a 3D point under the current matrices; drivers that compute none answer false.
  virtual bool ProjectPoint(vector3D const& /*p*/, vector2D& /*pantalla*/) { return false; }
  // The light 3D scene drawing shades with (null without one).
  virtual TLight3D* Light() { return nullptr; }
  // 1 window surface, 2 double buffer, 3 pbuffer; 0 before any set-up.
  virtual int GLMode() const { return 0; }
  // The colour depth textures are made in by default.
  virtual int ColourDepth() const { return 16; }
  virtual int MaxTextureSize() const { return 0; }
  // The number of the context; textures made under another one are made again.
  virtual int ContextGeneration() const { return 0; }
  // The texture name last bound, -1 for none.
  virtual int BoundTexture() const { return -1; }
};
