/*
 * Replaces a real drawing driver in tests by turning calls into lines of text appended to a log
 * that the test owns. Public fields let a test choose what some calls answer, so that both success
 * and refusal paths of the caller can be run. Besides the text, the driver keeps the viewport, the
 * model-view and projection matrices and the culling mode, and several of the calls that take
 * 16-bit vertices pass them to Guarda, which records them with that state applied. A surface and
 * matrices therefore have to be set before the drawing calls whose window positions a test wants
 * to read.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/images/dib_ig.h"

// Stands for the OpenGL driver: records each call the drawing context makes, in order.
class RecordingDriver : public IDCDriver {
 public:
  explicit RecordingDriver(std::vector<std::string>* log) : log_(log) {}
  // The log must outlive the driver, since even destruction writes to it; this lets a test see
  // when the driver is deleted in relation to the other calls.
  ~RecordingDriver() override { log_->push_back("deleted"); }

  void SetColor(TColorIG const& c) override { log_->push_back(std::string("SetColor ") + std::to_string(c.color)); }
  // The width is cut to a whole number, so 1.5 is logged as 1.
  void SetLineWidth(float w) override { log_->push_back(std::string("SetLineWidth ") + std::to_string(static_cast<int>(w))); }
  void SetTextColor(TColorIG const& c) override { log_->push_back(std::string("SetTextColor ") + std::to_string(c.color)); }
  void SetTextFlags(int flags) override { log_->push_back(std::string("SetTextFlags ") + std::to_string(flags)); }
  void Finish() override { log_->push_back("Finish"); }
  void BeginFrame() override { log_->push_back("BeginFrame"); }
  void EndFrame() override { log_->push_back("EndFrame"); }
  void ReleaseContext() override { log_->push_back("ReleaseContext"); }
  // Only the top left corner of the target is logged; the source rectangle and the bitmap leave no
  // trace.
  bool DrawBitmap(TRectIG const& dst, TRectIG const&, TDibIG const&) override {
    log_->push_back(std::string("DrawBitmap ") + std::to_string(dst.left) + "," + std::to_string(dst.top));
    return acepta_bitmaps;
  }
  bool SetWindow(HWND window, TRectIG const& rect, int, DString& error, char const*) override {
    log_->push_back("SetWindow");
    window_ = window;
    // The viewport starts at the origin and keeps only the size: a rectangle (10, 20, 110, 70)
    // gives 100 by 50. It is stored even when the set-up is refused, and the error text is touched
    // only then.
    viewport_ = TRectIG(0, 0, rect.Width(), rect.Height());
    if (!acepta) error = "no window surface";
    return acepta;
  }
  // Works as SetWindow does but stores the device context, leaving any window set earlier in
  // place.
  bool SetDC(HDC target, TRectIG const& rect, int, DString& error, int mode, char const*) override {
    log_->push_back(std::string("SetDC ") + std::to_string(mode));
    target_ = target;
    viewport_ = TRectIG(0, 0, rect.Width(), rect.Height());
    if (!acepta) error = "no pbuffer";
    return acepta;
  }
  void SetDepthTest(bool on) override { log_->push_back(std::string("SetDepthTest ") + (on ? "1" : "0")); }
  void SetOrtho2D(bool y_up) override { log_->push_back(std::string("SetOrtho2D ") + (y_up ? "up" : "down")); }
  void SetViewport(int w, int h) override {
    // Later window positions, in Pixel and in Guarda, are scaled by this size.
    viewport_ = TRectIG(0, 0, w, h);
    log_->push_back(std::string("SetViewport ") + std::to_string(w) + "x" + std::to_string(h));
  }
  void PopModelView() override {
    log_->push_back("PopModelView");
    // A pop on an empty stack leaves the current matrix as it is, but its line is still logged, so
    // an unbalanced pop shows up in the log.
    if (!pila_modelview.empty()) {
      modelview = pila_modelview.back();
      pila_modelview.pop_back();
    }
  }
  // The matrix state of a perspective pass, kept as OpenGL keeps it, so that tests can take points
  // through what the context handed over.
  void Set3DState(bool pass, double fov, double cerca, double lejos) override {
    char linea[96];
    // Only logged: the matrices themselves arrive through Begin3D. The field of view and far
    // distance are rounded to whole numbers, and snprintf cuts a line that would not fit.
    std::snprintf(linea, sizeof linea, "Set3DState %d %.0f %.2f %.0f", pass ? 1 : 0, fov, cerca, lejos);
    log_->push_back(linea);
  }
  void PushModelView() override {
    log_->push_back("PushModelView");
    // The current matrix is saved and stays in force, so a later PopModelView undoes whatever was
    // multiplied in between.
    pila_modelview.push_back(modelview);
  }
  void PushMultMatrix(TMatriz4 const& m) override {
    log_->push_back("PushMultMatrix");
    pila_modelview.push_back(modelview);
    // The new matrix goes on the right, so a point passes through m first and then through the
    // earlier model-view, as with glMultMatrix.
    modelview = modelview * m;
  }
  void Begin3D(TMatriz4 const& vista, TMatriz4 const& proy, bool multiplica, bool frustum) override {
    // The two flags become two digits, so "Begin3D 10" means multiplica without frustum. They
    // affect the log alone; both matrices are replaced in either case and the stack is left
    // untouched.
    log_->push_back(std::string("Begin3D ") + (multiplica ? "1" : "0") + (frustum ? "1" : "0"));
    modelview = vista;
    proyeccion = proy;
  }
  void SetFog(bool on, TGLFog const& f) override {
    char linea[96];
    std::snprintf(linea, sizeof linea, "SetFog %d %.1f %.1f %u", on ? 1 : 0, f.start, f.end, f.color.color);
    log_->push_back(linea);
  }
  // The pixel (y down) of a point drawn now, through the viewport of the surface.
  vector2D Pixel(vector3D const& p) const {
    double v[4];
    (proyeccion * modelview).TransformHomogeneous(p.x, p.y, p.z, 1.0, v);
    double const w = viewport_.Width(), h = viewport_.Height();
    // Dividing by w gives -1 to 1 on each axis, and y is turned over so that it grows downwards.
    // On a 200 by 100 viewport, (0, 0.5) becomes pixel (100, 25). The point's w must not be zero.
    return vector2D((v[0] / v[3] + 1.0) * w / 2.0, (1.0 - v[1] / v[3]) * h / 2.0);
  }
  TMatriz4 modelview;
  TMatriz4 proyeccion;
  // Filled by PushModelView and PushMultMatrix, emptied by PopModelView.
  std::vector<TMatriz4> pila_modelview;
  void CopyToRasterizer(TImagenIG&) override { log_->push_back("CopyToRasterizer"); }
  HDC Target() const override { return target_; }
  HWND Window() const override { return window_; }
  TRectIG Viewport() const override { return viewport_; }

  // Whether the set-up succeeds, and whether bitmaps are drawn (a texture the device cannot take).
  bool acepta = true;
  bool acepta_bitmaps = true;

  // Not logged, so a caller may ask as often as it likes without changing the expected log.
  double PixelScale() const override { return pixel_scale; }
  void SetBlend(bool on) override { log_->push_back(std::string("SetBlend ") + (on ? "1" : "0")); }
  void Clear(TColorIG const& c) override { log_->push_back(std::string("Clear ") + std::to_string(c.color)); }
  void SetClipRect(TRectIGd const& r) override {
    log_->push_back(std::string("SetClipRect ") + P(r.left) + "," + P(r.top) + "," + P(r.right) + "," + P(r.bottom));
  }
  void DisableClipPlanes() override { log_->push_back("DisableClipPlanes"); }
  void DrawLine3D(vector3D const& a, vector3D const& b) override {
    // The z of both points is left out of the text, as it is for strips and polygons.
    log_->push_back(std::string("Line ") + P(a.x) + "," + P(a.y) + " " + P(b.x) + "," + P(b.y));
  }
  void DrawPolyline3D(vector3D const* p, int n) override { log_->push_back(std::string("Strip") + Puntos(p, n)); }
  void DrawPolygon3D(vector3D const* p, int n, int) override { log_->push_back(std::string("Polygon") + Puntos(p, n)); }
  // The vertices are packed in threes, so vertex 2 starts at v[6]. The text shows x and y, while z
  // can be read from the copy Guarda keeps.
  void DrawShortArray(int16_t const* v, TColorIG const* colours, int n, int mode) override {
    Guarda(v, n, mode);
    std::string s = "ShortArray " + std::to_string(mode);
    for (int i = 0; i < n; ++i) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal + a temporary.
      s.append(" ").append(std::to_string(v[3 * i])).append(",").append(std::to_string(v[3 * i + 1]));
      if (colours != nullptr) s.append("#").append(std::to_string(colours[i].color));
    }
    log_->push_back(s);
  }
  // Float vertices are logged with their z but not kept in vertices or ventana.
  void DrawFloatArray(float const* v, int n, int mode) override {
    std::string s = std::string("FloatArray ") + std::to_string(mode);
    for (int i = 0; i < n; ++i)
      s += std::string(" ") + P(v[3 * i]) + "," + P(v[3 * i + 1]) + "," + P(v[3 * i + 2]);
    log_->push_back(s);
  }
  void DrawPoint(vector3D const& p, TColorIG const& c) override {
    log_->push_back(std::string("Point ") + P(p.x) + "," + P(p.y) + " " + std::to_string(c.color));
  }
  void DrawPointAlpha(vector3D const& p, TColorIG const& c, int alpha) override {
    log_->push_back(std::string("PointAlpha ") + P(p.x) + "," + P(p.y) + " " + std::to_string(c.color) + " " + std::to_string(alpha));
  }
  void DrawText(vector3D const& p, char16_t const* text, int n) override {
    std::string s = "Text " + P(p.x) + "," + P(p.y) + " ";
    // Each 16-bit unit is narrowed to one char, so only ASCII text reads back unchanged. The
    // length comes from n, not from a terminator.
    for (int i = 0; i < n; ++i) s += static_cast<char>(text[i]);
    log_->push_back(s);
  }
  // A fixed cell of 7 by 16 makes layouts predictable without a font: five characters measure 35
  // by 16.
  TSizeIG GetTextExtent(char16_t const*, int n) override { return TSizeIG(7 * n, 16); }
  bool DrawBillboard(vector3D const& p, float escala, float rotacion, float tilt, float factor_z, TDibIGyMask const&,
                     int modo) override {
    char linea[160];
    std::snprintf(linea, sizeof linea, "DrawBillboard %.0f,%.0f,%.0f %.3f %.2f %.2f %.2f %d", p.x, p.y, p.z, escala,
                  rotacion, tilt, factor_z, modo);
    log_->push_back(linea);
    return true;
  }

  bool FillPolygonShort(int16_t const* v, int n, void const* texturas, int tipo) override {
    Guarda(v, n, kPoligono);
    std::string s = "FillPolygonShort " + std::to_string(tipo) + (texturas != nullptr ? " tex" : "");
    for (int i = 0; i < n; ++i)
      s.append(" ").append(std::to_string(v[3 * i])).append(",").append(std::to_string(v[3 * i + 1]));
    log_->push_back(s);
    // The caller's handling of a tessellated polygon can be tested by setting concavo beforehand;
    // the points themselves are not examined.
    return concavo;
  }
  void EndTexture() override { log_->push_back("EndTexture"); }
  void SetCullFace(int n) override {
    log_->push_back(std::string("SetCullFace ") + std::to_string(n));
    // Kept so that Guarda can note, for each later call it records, the culling that applied to
    // it.
    culling = n;
  }
  bool BindTexture(TDibIG& dib, bool drop, bool blend) override {
    // A 64 by 32 bitmap with drop set and blend clear is logged as "BindTexture 64x32 10".
    log_->push_back(std::string("BindTexture ") + std::to_string(dib.Width()) + "x" + std::to_string(dib.Height()) + " " +
                    (drop ? "1" : "0") + (blend ? "1" : "0"));
    return enlaza;
  }
  void SetTextureScale(double w, double h) override {
    char linea[96];
    std::snprintf(linea, sizeof linea, "SetTextureScale %g %g", w, h);
    log_->push_back(linea);
  }
  bool SetupTextureMatrix(int niveles, double escala, int t, int s) override {
    char linea[96];
    std::snprintf(linea, sizeof linea, "SetupTextureMatrix %d %g %d %d", niveles, escala, t, s);
    log_->push_back(linea);
    // Refuses level counts outside 1 to 20, so a caller's failure path runs with 0 or 21.
    return niveles >= 1 && niveles <= 20;
  }
  void DrawQuadShort(int16_t const* v) override {
    // Recorded under its own kind, since a quad comes with no mode argument.
    Guarda(v, 4, kCuadrilatero);
    std::string s = "Quad";
    for (int i = 0; i < 4; ++i)
      s.append(" ").append(std::to_string(v[3 * i])).append(",").append(std::to_string(v[3 * i + 1])).append(",")
          .append(std::to_string(v[3 * i + 2]));
    log_->push_back(s);
  }
  void DrawTexturedArrays(void const* xyz, int tv, void const* tex, int tt, int n, int mode) override {
    std::string s = "TexturedArrays " + std::to_string(mode);
    int16_t const* v = static_cast<int16_t const*>(xyz);
    // Guarda reads 16-bit values, so positions of another type must not reach it.
    if (tv == kTypeShort) Guarda(v, n, mode);
    // Texture coordinates are read as unsigned, so the bit pattern of -1 is logged as 65535.
    uint16_t const* t = static_cast<uint16_t const*>(tex);
    for (int i = 0; i < n; ++i) {
      s.append(" ").append(std::to_string(v[3 * i])).append(",").append(std::to_string(v[3 * i + 1])).append(",")
          .append(std::to_string(v[3 * i + 2]));
      if (tt == kTypeShort) s.append("/").append(std::to_string(t[2 * i])).append(",").append(std::to_string(t[2 * i + 1]));
    }
    if (tv != kTypeShort) s.append(" float");
    log_->push_back(s);
  }
  void SetDepthMask(bool on) override { log_->push_back(std::string("SetDepthMask ") + (on ? "1" : "0")); }
  void SetDepthFunc(int f) override { log_->push_back(std::string("SetDepthFunc ") + std::to_string(f)); }
  // Vertices as x,y,z with "@s,t" for texture coordinates and "#colour" when colours are given.
  void DrawVertexColorArrays(int16_t const* v, int16_t const* t, TColorIG const* colours, int n, int mode) override {
    std::string s = "VertexColorArrays " + std::to_string(mode);
    for (int i = 0; i < n; ++i) {
      s.append(" ").append(std::to_string(v[3 * i])).append(",").append(std::to_string(v[3 * i + 1]));
      s.append(",").append(std::to_string(v[3 * i + 2]));
      if (t != nullptr) s.append("@").append(std::to_string(t[2 * i])).append(",").append(std::to_string(t[2 * i + 1]));
      if (colours != nullptr) s.append("#").append(std::to_string(colours[i].color));
    }
    log_->push_back(s);
  }
  void DisableColorArray() override { log_->push_back("DisableColorArray"); }
  void DisableTexCoordArray() override { log_->push_back("DisableTexCoordArray"); }
  // Vertices as x,y,z (16-bit or float by type) with "#colour" when colours are given.
  void DrawArrays(void const* xyz, int tipo, TColorIG const* colours, int n, int mode) override {
    std::string s = "DrawArrays " + std::to_string(mode) + Vertices(xyz, tipo, n);
    // The colours follow as a separate run after all the vertices, unlike DrawShortArray, which
    // puts each one beside its vertex.
    if (colours != nullptr)
      for (int i = 0; i < n; ++i) s.append(" #").append(std::to_string(colours[i].color));
    log_->push_back(s);
  }
  // The arrays are kept: DrawCurrentArrays logs the vertices it draws from them.
  void SetArrays(void const* xyz, int tipo, void const* tex, int tt, TColorIG const* colours) override {
    // Only the pointer is stored, so the caller's array must stay alive and hold its values until
    // the last DrawCurrentArrays that uses it. Texture coordinates and colours are noted as
    // present but not kept.
    arrays_ = xyz;
    tipo_arrays_ = tipo;
    log_->push_back(std::string("SetArrays ") + std::to_string(tipo) + (tex != nullptr ? " tex " + std::to_string(tt) : "") +
                    (colours != nullptr ? " colours" : ""));
  }
  void DrawCurrentArrays(int n, int mode) override {
    // With no position array set, the line holds the mode alone.
    log_->push_back("DrawCurrentArrays " + std::to_string(mode) + (arrays_ != nullptr ? Vertices(arrays_, tipo_arrays_, n) : ""));
  }
  void DrawSphere(vector3D const& c, double r, TColorIG const& color, int modo, int segmentos) override {
    char linea[128];
    std::snprintf(linea, sizeof linea, "DrawSphere %.1f,%.1f,%.1f %.2f %u %d %d", c.x, c.y, c.z, r, color.color, modo,
                  segmentos);
    log_->push_back(linea);
  }
  void DrawCone(vector3D const& a, vector3D const& b, double r0, double r1, TColorIG const& color, int modo,
                TTexturaIG const* textura) override {
    char linea[160];
    std::snprintf(linea, sizeof linea, "DrawCone %.1f,%.1f,%.1f %.1f,%.1f,%.1f %.2f %.2f %u %d%s", a.x, a.y, a.z, b.x, b.y,
                  b.z, r0, r1, color.color, modo, textura != nullptr ? " tex" : "");
    log_->push_back(linea);
  }
  void DrawAxes(vector3D const& o, double lado) override {
    char linea[96];
    std::snprintf(linea, sizeof linea, "DrawAxes %.1f,%.1f,%.1f %.1f", o.x, o.y, o.z, lado);
    log_->push_back(linea);
  }
  void SetClearColor(TColorIG const& c) override { log_->push_back(std::string("SetClearColor ") + std::to_string(c.color)); }
  bool ProjectPoint(vector3D const& p, vector2D&) override {
    char linea[96];
    std::snprintf(linea, sizeof linea, "ProjectPoint %.0f,%.0f,%.0f", p.x, p.y, p.z);
    log_->push_back(linea);
    // Reports failure every time and leaves the output point untouched, so a caller takes whatever
    // path it has for a point that cannot be projected.
    return false;
  }

  double pixel_scale = 1.0;
  // What FillPolygonShort answers: the polygon had to be tessellated.
  bool concavo = false;
  // What BindTexture answers: the bitmap has a texture.
  bool enlaza = true;
  // The x, y, z of every call drawing 16-bit vertices, in order.
  std::vector<std::vector<int16_t>> vertices;
  // For each of those calls: its primitive (an array's mode, or a filled polygon or quad below), the
  // culling in force, and each vertex in window coordinates (x right, y up, as OpenGL decides a
  // face's winding) with its clip w, through the matrices current then.
  static constexpr int kPoligono = 100;
  // Both values lie well above the small numbers OpenGL uses for primitive modes, so a polygon or
  // quad cannot be mistaken for an array's mode.
  static constexpr int kCuadrilatero = 101;
  // Guarda adds one entry to each of vertices, modo_llamada, culling_llamada and ventana, so the
  // same index refers to the same call in all four.
  std::vector<int> modo_llamada;
  std::vector<int> culling_llamada;
  std::vector<std::vector<vector3D>> ventana;
  // Zero until the first SetCullFace.
  int culling = 0;

 private:
  // Copies the vertices, so the caller may reuse its buffer at once, and projects them with the
  // matrices and viewport of this moment; later changes do not alter what was recorded.
  void Guarda(int16_t const* v, int n, int modo) {
    // The count is widened before it is multiplied by 3, and must not be negative.
    vertices.emplace_back(v, v + 3 * static_cast<size_t>(n));
    modo_llamada.push_back(modo);
    culling_llamada.push_back(culling);
    std::vector<vector3D> w;
    TMatriz4 const m = proyeccion * modelview;
    for (int i = 0; i < n; ++i) {
      double h[4];
      m.TransformHomogeneous(v[3 * i], v[3 * i + 1], v[3 * i + 2], 1.0, h);
      // A vertex with w = 0 has no window position and is stored as 0, 0 instead of being divided.
      double const x = h[3] != 0 ? (h[0] / h[3] + 1.0) * viewport_.Width() / 2.0 : 0.0;
      // Here y grows upwards, unlike in Pixel: on a height of 100, 0.5 gives 75 where Pixel gives
      // 25.
      double const y = h[3] != 0 ? (h[1] / h[3] + 1.0) * viewport_.Height() / 2.0 : 0.0;
      // The third component is the clip w, not a depth; with a perspective projection its sign
      // tells whether the vertex lies in front of the eye.
      w.emplace_back(x, y, h[3]);
    }
    ventana.push_back(std::move(w));
  }
  // Truncates towards zero, so 3.9 becomes 3 and -0.5 becomes 0. Tests cannot tell positions apart
  // by their fraction.
  static std::string P(double v) { return std::to_string(static_cast<int>(v)); }
  static std::string Vertices(void const* xyz, int tipo, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) {
        // The type decides how the raw pointer is read: kTypeShort as 16-bit integers, anything
        // else as floats.
        double const v = tipo == kTypeShort ? static_cast<int16_t const*>(xyz)[3 * i + k] : static_cast<float const*>(xyz)[3 * i + k];
        s.append(k == 0 ? " " : ",").append(P(v));
      }
    }
    return s;
  }
  static std::string Puntos(vector3D const* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.append(" ").append(P(p[i].x)).append(",").append(P(p[i].y));
    return s;
  }

  std::vector<std::string>* log_;
  // Borrowed from the last SetArrays call and never freed here.
  void const* arrays_ = nullptr;
  int tipo_arrays_ = kTypeShort;
  HDC target_ = nullptr;
  HWND window_ = nullptr;
  // Has no size until SetWindow, SetDC or SetViewport is called; before that, the x and y in
  // ventana all come out as 0.
  TRectIG viewport_ = TRectIG(0, 0, 0, 0);
};
