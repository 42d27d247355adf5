#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc_driver.h"

// Stands for the OpenGL driver: records each call the drawing context makes, in order.
class RecordingDriver : public IDCDriver {
 public:
  explicit RecordingDriver(std::vector<std::string>* log) : log_(log) {}
  ~RecordingDriver() override { log_->push_back("deleted"); }

  void SetColor(TColorIG const& c) override { log_->push_back("SetColor " + std::to_string(c.color)); }
  void SetLineWidth(float w) override { log_->push_back("SetLineWidth " + std::to_string(static_cast<int>(w))); }
  void SetTextColor(TColorIG const& c) override { log_->push_back("SetTextColor " + std::to_string(c.color)); }
  void SetTextFlags(int flags) override { log_->push_back("SetTextFlags " + std::to_string(flags)); }
  void Finish() override { log_->push_back("Finish"); }
  void BeginFrame() override { log_->push_back("BeginFrame"); }
  void EndFrame() override { log_->push_back("EndFrame"); }
  void ReleaseContext() override { log_->push_back("ReleaseContext"); }
  bool DrawBitmap(TRectIG const& dst, TRectIG const&, TDibIG const&) override {
    log_->push_back("DrawBitmap " + std::to_string(dst.left) + "," + std::to_string(dst.top));
    return true;
  }
  bool SetWindow(HWND window, TRectIG const& rect, int, DString& error, char const*) override {
    log_->push_back("SetWindow");
    window_ = window;
    viewport_ = TRectIG(0, 0, rect.Width(), rect.Height());
    if (!acepta) error = "no window surface";
    return acepta;
  }
  bool SetDC(HDC target, TRectIG const& rect, int, DString& error, int mode, char const*) override {
    log_->push_back("SetDC " + std::to_string(mode));
    target_ = target;
    viewport_ = TRectIG(0, 0, rect.Width(), rect.Height());
    if (!acepta) error = "no pbuffer";
    return acepta;
  }
  void SetDepthTest(bool on) override { log_->push_back(std::string("SetDepthTest ") + (on ? "1" : "0")); }
  void SetOrtho2D(bool y_up) override { log_->push_back(std::string("SetOrtho2D ") + (y_up ? "up" : "down")); }
  void SetViewport(int w, int h) override {
    viewport_ = TRectIG(0, 0, w, h);
    log_->push_back("SetViewport " + std::to_string(w) + "x" + std::to_string(h));
  }
  void PopModelView() override {
    log_->push_back("PopModelView");
    if (!pila_modelview.empty()) {
      modelview = pila_modelview.back();
      pila_modelview.pop_back();
    }
  }
  // The matrix state of a perspective pass, kept as OpenGL keeps it, so that tests can take points
  // through what the context handed over.
  void Set3DState(bool pass, double fov, double cerca, double lejos) override {
    char linea[96];
    std::snprintf(linea, sizeof linea, "Set3DState %d %.0f %.2f %.0f", pass ? 1 : 0, fov, cerca, lejos);
    log_->push_back(linea);
  }
  void PushModelView() override {
    log_->push_back("PushModelView");
    pila_modelview.push_back(modelview);
  }
  void PushMultMatrix(TMatriz4 const& m) override {
    log_->push_back("PushMultMatrix");
    pila_modelview.push_back(modelview);
    modelview = modelview * m;
  }
  void Begin3D(TMatriz4 const& vista, TMatriz4 const& proy, bool multiplica, bool frustum) override {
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
    return vector2D((v[0] / v[3] + 1.0) * w / 2.0, (1.0 - v[1] / v[3]) * h / 2.0);
  }
  TMatriz4 modelview;
  TMatriz4 proyeccion;
  std::vector<TMatriz4> pila_modelview;
  void CopyToRasterizer(TImagenIG&) override { log_->push_back("CopyToRasterizer"); }
  HDC Target() const override { return target_; }
  HWND Window() const override { return window_; }
  TRectIG Viewport() const override { return viewport_; }

  // Whether the set-up succeeds.
  bool acepta = true;

  double PixelScale() const override { return pixel_scale; }
  void SetBlend(bool on) override { log_->push_back(std::string("SetBlend ") + (on ? "1" : "0")); }
  void Clear(TColorIG const& c) override { log_->push_back("Clear " + std::to_string(c.color)); }
  void SetClipRect(TRectIGd const& r) override {
    log_->push_back("SetClipRect " + P(r.left) + "," + P(r.top) + "," + P(r.right) + "," + P(r.bottom));
  }
  void DisableClipPlanes() override { log_->push_back("DisableClipPlanes"); }
  void DrawLine3D(vector3D const& a, vector3D const& b) override {
    log_->push_back("Line " + P(a.x) + "," + P(a.y) + " " + P(b.x) + "," + P(b.y));
  }
  void DrawPolyline3D(vector3D const* p, int n) override { log_->push_back("Strip" + Puntos(p, n)); }
  void DrawPolygon3D(vector3D const* p, int n, int) override { log_->push_back("Polygon" + Puntos(p, n)); }
  void DrawShortArray(int16_t const* v, TColorIG const* colours, int n, int mode) override {
    std::string s = "ShortArray " + std::to_string(mode);
    for (int i = 0; i < n; ++i) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal + a temporary.
      s.append(" ").append(std::to_string(v[3 * i])).append(",").append(std::to_string(v[3 * i + 1]));
      if (colours != nullptr) s.append("#").append(std::to_string(colours[i].color));
    }
    log_->push_back(s);
  }
  void DrawFloatArray(float const* v, int n, int mode) override {
    std::string s = "FloatArray " + std::to_string(mode);
    for (int i = 0; i < n; ++i)
      s += " " + P(v[3 * i]) + "," + P(v[3 * i + 1]) + "," + P(v[3 * i + 2]);
    log_->push_back(s);
  }
  void DrawPoint(vector3D const& p, TColorIG const& c) override {
    log_->push_back("Point " + P(p.x) + "," + P(p.y) + " " + std::to_string(c.color));
  }
  void DrawPointAlpha(vector3D const& p, TColorIG const& c, int alpha) override {
    log_->push_back("PointAlpha " + P(p.x) + "," + P(p.y) + " " + std::to_string(c.color) + " " + std::to_string(alpha));
  }
  void DrawText(vector3D const& p, char16_t const* text, int n) override {
    std::string s = "Text " + P(p.x) + "," + P(p.y) + " ";
    for (int i = 0; i < n; ++i) s += static_cast<char>(text[i]);
    log_->push_back(s);
  }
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
    std::string s = "FillPolygonShort " + std::to_string(tipo) + (texturas != nullptr ? " tex" : "");
    for (int i = 0; i < n; ++i)
      s.append(" ").append(std::to_string(v[3 * i])).append(",").append(std::to_string(v[3 * i + 1]));
    log_->push_back(s);
    return concavo;
  }
  void EndTexture() override { log_->push_back("EndTexture"); }
  void SetCullFace(int n) override { log_->push_back("SetCullFace " + std::to_string(n)); }
  bool BindTexture(TDibIG&, bool soltar, bool blend) override {
    log_->push_back(std::string("BindTexture ") + (soltar ? "1" : "0") + (blend ? "1" : "0"));
    return texturas;
  }
  void SetTextureScale(double w, double h) override {
    log_->push_back("SetTextureScale " + P(w) + "x" + P(h));
  }
  void SetDepthMask(bool on) override { log_->push_back(std::string("SetDepthMask ") + (on ? "1" : "0")); }
  void SetDepthFunc(int f) override { log_->push_back("SetDepthFunc " + std::to_string(f)); }
  // Vertices as x,y,z with "#colour" when colours are given and "@s,t" for texture coordinates.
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

  double pixel_scale = 1.0;
  // What FillPolygonShort answers: the polygon had to be tessellated.
  bool concavo = false;
  // What BindTexture answers.
  bool texturas = true;

 private:
  static std::string P(double v) { return std::to_string(static_cast<int>(v)); }
  static std::string Puntos(vector3D const* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.append(" ").append(P(p[i].x)).append(",").append(P(p[i].y));
    return s;
  }

  std::vector<std::string>* log_;
  HDC target_ = nullptr;
  HWND window_ = nullptr;
  TRectIG viewport_ = TRectIG(0, 0, 0, 0);
};
