#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/rect_ig.h"
#include "platform/wintypes.h"

class DString;
class DUString;
class IDCDriver;
class TDibIG;
class TDibIGrasterizable;
class TDibIGyMask;
class TFuenteFT;
class TImagenIG;
class TMatriz3;
class TMatriz3Fixed;
class TRasterizerZKV16;
class TRasterizerZKV16s;
class TRegionIG;

// Parameters of IDC::StretchDIBits_Adv. flags: 0 plain drawing, 1 transparency wanted, bit value 2
// use `alpha`. A transform (source rotation and scale) selects the advanced paths; a fixed-point one
// the rasterizer's fixed-point blit.
struct QUORV_API TAdvStetchDIBitsData {
  int32_t flags = 0;
  TColorIG transparente;
  int32_t reservado = 0;
  int32_t alpha = 255;
  TMatriz3* matriz = nullptr;
  TMatriz3Fixed* matriz_fija = nullptr;
};

// A pen, brush or font object of the drawing context's own back end: the description it was made
// from. There is no system drawing layer underneath; the objects exist so that what painters select
// can be counted and put back exactly as a device context would.
struct QUORV_API TObjetoGDI {
  enum Tipo { kPen, kBrush, kFont };
  Tipo tipo = kPen;
  uint32_t color = 0;
  int width = 0;
  int style = 0;
  // The hollow stock brush: shared, never counted, never deleted.
  bool stock = false;
  // A font's face at its size; owned.
  TFuenteFT* fuente = nullptr;
};

// A pen description that painters reuse for many calls; its object is made (and counted) when a
// context first selects it.
class QUORV_API TPenIG {
 public:
  TPenIG() = default;
  TPenIG(TPenIG const& o) { *this = o; }
  TPenIG& operator=(TPenIG const& o);
  ~TPenIG() { Delete(); }

  void Set(TColorIG const& c, int w, int s);
  void Delete();
  // The pen's object, made on demand.
  TObjetoGDI* Handle();

  TColorIG color;
  int width = 0;
  int style = 0;
  bool created = false;

 private:
  TObjetoGDI* pen_ = nullptr;
};

// A brush description; style 1 is hollow, anything else solid.
class QUORV_API TBrushIG {
 public:
  TBrushIG() = default;
  TBrushIG(TBrushIG const&) = delete;
  TBrushIG& operator=(TBrushIG const&) = delete;
  ~TBrushIG() { Delete(); }

  // A negative style becomes 0.
  void Set(TColorIG const& c, int s);
  void Delete();
  // The hollow stock brush for style 1 (not counted), else a solid brush of the colour (counted).
  TObjetoGDI* Handle();

  TColorIG color;
  int style = 0;
  bool created = false;

 private:
  TObjetoGDI* brush_ = nullptr;
};

// The one drawing API of the system. Each operation picks its back end when called: the OpenGL
// driver while one is held and `opengl_active` is set, else the attached software rasterizer, else
// the context's own object bookkeeping (there is no system drawing layer behind it, so that last
// path keeps state and counts objects but draws nothing).
class QUORV_API IDC {
 public:
  IDC();
  IDC(IDC const&) = delete;
  // A snapshot: every member copied, the labels and the device-context stack element by element,
  // surfaces, driver, double buffer and objects shared. The copy becomes a duplicate of its source, so
  // it never frees what it shares, and starts without scratch buffers of its own. What the target held
  // itself is closed first.
  IDC& operator=(IDC const& o);
  virtual ~IDC();

  // The map-view context overrides it.
  virtual TRectIG GetClientRectV() { return GetClientRect(); }

  // Pens. A style from 6 to 999 is a composite line style: it is set aside and the pen gets style 0.
  void SetPen(TColorIG const& c, int width, int style);
  void SetPen(TPenIG& pen, int flags);
  void SetBrush(TColorIG const& c, int flags);
  void SetBrush(TBrushIG& brush, int flags);
  void SetHatchBrush(TColorIG const& c, int style);
  void SetBrushOrg(TPointIG const& p);
  // Kept for the text drawn through FreeType and for the application's text callbacks.
  void SetTextColor(TColorIG const& c);
  void SetBkColor(TColorIG const& c);
  // Returns the previous mode; 1 is transparent.
  int SetBkMode(int mode);
  // Returns the previous alignment.
  int SetTextAlign(int align);
  void SetAlpha(int alpha);
  bool SetStencilMode(int mode);
  int GetStencilMode() const;
  int SetHalftoneMode(bool on);
  void RestorePen();
  void RestoreBrush();
  void RestoreFont();
  void RestoreAll();
  void Flush();

  bool OpenGLActivo() const { return driver != nullptr && opengl_active; }
  // Alpha, wide lines and self-clipping primitives exist on OpenGL and the rasterizer only.
  bool AdvRenderizer_Enabled() const { return OpenGLActivo() || rasterizer != nullptr; }
  bool FastCliping() const { return AdvRenderizer_Enabled(); }
  bool UsaRasterizer16() const { return rasterizer != nullptr; }
  int GetDriver() const { return paint_kind; }
  HDC Obten_hdc() const { return hdc; }
  void Set_hDC(HDC h) { hdc = own_hdc = h; }
  // No printer can be a drawing surface here.
  bool IsPrinter() const { return false; }

  // (0, 0, view width, view height) truncated; the rasterizer's size while the view width is below 1
  // and a rasterizer is attached.
  TRectIG GetClientRect() const;
  bool Obten_Tamany_View(int& w, int& h) const;
  bool Punto_Visible(TPointIG const& p, float margin) const;
  // Pixels per millimetre: the stored value, or the device's logical resolution.
  float Get_PPMM() const;
  // Appends "(" fonts "+0+" pens "+" brushes, with no closing parenthesis.
  static void GetIDCResourcesS(DString& s);
  static int GetOpenGL_Mode() { return opengl_mode; }

  // Scratch buffers with room for at least n items; they grow to n + 10 and never shrink. A request
  // below 0 or too large to describe frees the buffer and answers null with capacity 0.
  TPointIG* SetBufferPoints(int n);
  int GetBufferPointsMax() const { return points_cap_; }
  uint8_t* SetBufferAuxW(int n);
  int GetBufferAuxWMax() const { return aux_cap_; }
  vector3D* SetBufferPointsW(int n);
  int GetBufferPointsWMax() const { return points3d_cap_; }

  // Brush style to rasterizer pattern.
  static int PatronDeEstilo(int style);

  // ---- Paint cycle and surfaces ----
  // Every change of surface restores pen, brush and font and clears the labels first.
  void BeginPaint(HDC dc);
  void BeginPaint(TImagenIG& img);
  // The bitmap's pixels are re-bound first when they moved.
  void BeginPaint(TDibIGrasterizable& dib);
  void BeginPaintRasterizer(TRasterizerZKV16s* r) { rasterizer = r; }
  void BeginPaint_iPhone(TRasterizerZKV16s* r, void* surface);
  // On an empty stack the container error is reported (and logged) and nothing else happens.
  void EndPaint();
  bool UsandoPilaPaint() const { return dc_stack.Count() > 0; }
  // With `begin`: BeginPaint of the surface and the double buffer at the client size (16 bits for
  // kind 1); in every case kind and window are stored.
  bool BeginPaintDBuffer(HDC dc, HWND window, int kind, bool begin);
  bool BeginPaintDBuffer();
  bool BeginPaintDib(TRectIG const& r, HWND window, int bpp, int no_usado);
  // Copies the double buffer to the surface (at rect, or at its own rectangle when null), shows a
  // window surface, and goes back to what was current before BeginPaintDBuffer.
  bool EndPaintDBuffer(TRectIG const* rect);
  bool EndPaintDib(IDC& otro, TRectIG const& r);
  bool EndPaintDib(TDibIG& dib, bool flag);
  bool SavePaintDBuffer(TDibIG& dib, bool flag);
  void Swap(IDC& otro, bool size);
  void SetDuplicate(IDC& otro);
  void ReleaseDuplicate(IDC& otro);
  // Nothing for a duplicate; otherwise frees what the context holds and resets it.
  void Cerrar();
  void Set_hDC_WIN(HWND window);
  // Paint kinds 2, 3 and 4 only; any other sets "OpenGL-IDC config error".
  bool BeginOpenGL(char const* config, DString& error);
  bool Crea_OpenGl_Driver(int kind, HWND window, char const* config, DString& error);
  // In OpenGL mode 3 the frame is read back into the double buffer.
  void SwapOpenGL_To_Rasterizer();
  // Makes a new OpenGL driver; installed by the OpenGL subsystem, null while there is none (then
  // Crea_OpenGl_Driver fails and the rasterizer paints).
  static IDCDriver* (*crea_driver_gl)();

  // ---- Bitmap drawing ----
  // The rop is not used: always a copy.
  bool BitBlt(TRectIG const& dst, TImagenIG const& img, TPointIG const& src, int rop);
  bool StretchBlt(TRectIG const& dst, TRectIG const& src, TImagenIG& img, int rop);
  // Saves the surface under rect into the image.
  bool Grava_Imangen(TImagenIG& img, TRectIG const& rect);
  bool Repon_Imagen(TImagenIG const& img, TRectIG const& rect);
  bool Repon_Imagen(TImagenIG const& img);
  bool StretchDIBits(TRectIG const& dst, TRectIG const& src, TDibIG& dib, int rop);
  // Through the rasterizer a bitmap of another depth is converted in place (top-down 5-6-5 with an
  // alpha plane) and stays so.
  bool StretchDIBits_Transparent(TRectIG const& dst, TRectIG const& src, TDibIG& dib, TColorIG const* transparent);
  // Virtual so that a context may stand between its painters and the surface: a glyph or symbol drawn
  // turned arrives here with its whole placement.
  virtual bool StretchDIBits_Adv(TRectIG const& dst, TRectIG const& src, TDibIG& dib, TAdvStetchDIBitsData* d);
  bool StretchDIBits_Mask(TRectIG const& dst, TRectIG const& src, TDibIGyMask& m);
  // The whole bitmap centred on `centro`, turned clockwise on screen by `angulo` radians and scaled
  // by `zoom`; pixels of the colour `transparente` (when given) leave the surface as it was. Nearest
  // sampling unless the rasterizer's filter is on. `cubierto` gets the unturned rectangle drawn about.
  bool StretchDIBits_Girado(TPointIG const& centro, TDibIG& dib, float angulo, float zoom,
                            TColorIG const* transparente, TRectIG* cubierto = nullptr);

  // ---- Text, fonts and labels ----
  // The application's text hooks. The draw hook gets the text colour, the background colour (null
  // while the background is transparent), the text carrying its code page, the rectangle, the
  // format flags and the current font height, and answers true when it drew. The measure hook
  // answers a negative width when it did not measure.
  using FuncionDibujaTexto = bool (*)(void* user, IDC* dc, TColorIG const& texto, TColorIG const* fondo,
                                      DString const& text, TRectIG& rect, int format, int font_height);
  using FuncionMideTexto = TSizeIG (*)(void* user, char const* text, int length, int font_height);

  // Prepares the font at this context's display scale and selects it (borrowed, never deleted here).
  void SetFont(TFontIG& font);
  // A font of the context's own, made from the description; the bool is not used.
  void SetFont(LOGFONTW const& lf, bool);
  // Face ("Arial" when null), height, weight, and the escapement and orientation (tenths of a degree)
  // the text is drawn turned by; the other values are accepted and not used.
  void SetFont(char const* face, int height, int width, int escapement, int orientation, int weight, bool italic,
               bool underline, float scale);
  // 1, 2, 3: the built-in fonts; 10 and up: the stock list; anything else leaves the font alone.
  void SetFontStock(int id);
  static int CreateStockFont(char const* face, int height, int scale, bool bold, float factor);
  static TFontIGStock* GetStockFont(int id);
  static int DebugNumberStockFonts();
  // Frees the stock fonts (the list starts again empty when next used).
  static void DeleteGlobals();
  static void SetFontFunctionCallbacks(FuncionDibujaTexto draw, FuncionMideTexto measure, void* third, void* user);

  // Text at a point, placed as a label: refused (not drawn) where it would touch a placed one. The
  // text alignment applies.
  void TextOut(int x, int y, char const* text, int codepage);
  void TextOut(TPointIG const& p, char const* text, int codepage);
  void TextOut(TRectIG& r, DUString& text);
  // The system's DrawText flags (platform/wintypes.h); with DT_CALCRECT the rectangle receives the
  // measured size and nothing is drawn. A negative length is the whole text. Returns the height of
  // the text drawn.
  int DrawTextW(char const* text, int length, TRectIG& rect, int format, int codepage);
  TSizeIG GetTextExtent(char const* text, int length, int codepage);
  // An estimate from two tables of character sizes measured once per process, for layout without a
  // surface; one lookup per character.
  static TSizeIG GetTextExtentFast(char const* text, int size, int maxWidth, int scale);
  void ClearLabels() { labels.Clear(true); }

  // Sizes of the 8-bit character codes in "Arial" at 14 and 28 pixels (times the scale of the first
  // estimate); entry 0's width is the height they were measured at, 0 until built.
  static constexpr int kTamTablaCaracteres = 256;
  static TSizeIG defaultFontCharSizesArial14px[kTamTablaCaracteres];
  static TSizeIG defaultFontCharSizesArial28px[kTamTablaCaracteres];
  static FuncionDibujaTexto text_draw_callback;
  static FuncionMideTexto text_measure_callback;
  static void* text_third_callback;
  static void* text_callback_user;

  // ---- Drawing primitives ----
  void MoveTo(int x, int y) {
    pen_pos_x = x;
    pen_pos_y = y;
  }
  void MoveTo(TPointIG const& p) { MoveTo(p.x, p.y); }
  void MoveTo(vector2D const& p) { MoveTo(TruncaIG(p.x), TruncaIG(p.y)); }
  void LineTo(TPointIG const& p);
  void LineTo(int x, int y) { LineTo(TPointIG(x, y)); }
  void LineTo(vector2D const& p) { LineTo(TPointIG(p)); }
  void Line(int x1, int y1, int x2, int y2);
  // With a rasterizer a non-zero startCap rounds the start and the pen position becomes p2.
  void Line(TPointIG const& p1, TPointIG const& p2, int startCap = 0);
  void Line(vector2D const& p1, vector2D const& p2);
  void LineAlpha(int x1, int y1, int x2, int y2, int alpha);
  void MoveTo16(TPointIG const& p);
  void MoveTo16(vector2D const& p);
  void MoveTo16(int x, int y);
  void LineTo16(TPointIG const& p);
  void LineTo16(vector2D const& p);
  void LineTo16(int x, int y);

  // A composite line style in force (set by SetPen) draws casing, core and marks; per-segment colours
  // colour each segment with its end point's.
  void Polyline(TPointIG const* pts, int n, TColorIG const* colours, int width, bool antialias);
  void Polyline16(TPointIG const* pts, int n) { Polyline(pts, n, nullptr, 1, false); }
  void PolyPolyline(TPointIG const* pts, int const* counts, int rings);
  // Filled with the brush and outlined with the pen.
  int Polygon(TPointIG const* pts, int n, bool antialias);
  // Inner rings are holes.
  void PolyPolygon(TPointIG const* pts, int const* counts, int rings);
  void AlphaBlend_Polygon_i(TPointIG const* pts, int n, int alpha);
  void AlphaBlend_PolyPolygon_i(TPointIG const* pts, int const* counts, int rings, int alpha);
  void LineTrapezoid(TPointIG const& p1, int w1, TPointIG const& p2, int w2, bool antialias);
  void PolylineTrapz(TPointIG const* pts, int const* widths, int n, bool antialias, int scale);

  void Rectangle(TRectIG const& r);
  void Rectangle(TPointIG const& a, TPointIG const& b);
  void RectangleA(TRectIG const& r, int alpha);
  void Rectangle_Vacio(TRectIG const& r);
  void Rectangle_Arrodonit(TRectIG const& r, int radius);
  void Rectangle_Arrodonit_Vacio(TRectIG const& r, int radius);
  void RectangleGradient(TRectIG const& r, bool direction, TColorIG& c1, TColorIG& c2);
  void Clear(TColorIG const& c);
  void Borra_Fondo(TColorIG const& c);

  void Circle(int x, int y, float r) { Circle(TPointIG(x, y), r); }
  void Circle(TPointIG const& c, float r);
  // Nothing for a radius of 1.0 or less.
  void CircleSolid(TPointIG const& c, float r);
  void SetPixel(TPointIG const& p, TColorIG const& c);
  void SetPixel(int x, int y, TColorIG const& c) { SetPixel(TPointIG(x, y), c); }
  void SetPixel(int x, int y, TColorIG const& c, int alpha);
  TColorIG GetPixel(TPointIG const& p);
  void Cruz(TPointIG const& c, int half);
  // An arrow with its tip at `to`; mode 0 draws the shaft too; half-angle `angle` in radians.
  void Flecha(TPointIG const& from, TPointIG const& to, int size, int, bool filled, int mode, int extra, float angle);
  void DobleFlecha(TPointIG const& a, TPointIG const& b, int size, int, bool filled);
  // A linear dimension `offset` pixels beside p1-p2, its text placed as a label.
  void CotaLineal(TPointIG const& p1, TPointIG const& p2, int arrowSize, int, bool filled, char const* text,
                  int offset, bool side);
  // The point buffer holds the circle's segments + 1 points (closed); returns their count.
  int SetBufferPointsCircle(TPointIG const& c, int r);

  void SelectClipRect(TRectIG const& r);
  // A region clips to its rectangle, on the surface and on the rasterizer drawing on it.
  void SelectClipRgn(TRegionIG& region);
  void Fin_SelectClipRgn();
  // The client rectangle filled with the brush inside the region.
  void Pinta_Region(TRegionIG& region);
  // The XOR overlay: what is drawn between Init_Over1 and Fin_Over1 combines with the pixels as
  // NOT (pen XOR pixel), so drawing it twice restores them.
  void Init_Over1();
  void Fin_Over1();
  void Borra_Over1();
  void Deletea_Over1() { Borra_Over1(); }

  // Shapes without a back end here: they draw nothing, and the blits they would need answer false.
  void Arc(TRectIG const&, TPointIG const&, TPointIG const&) {}
  void Arco_Centro_2p(TPointIG const&, TPointIG const&, TPointIG const&) {}
  void Arco_Centro_radio_2p(TPointIG const&, int, TPointIG const&, TPointIG const&) {}
  void Elipse(TRectIG const&) {}
  void CotaCircular(TPointIG const&, int, int, bool, char const*) {}
  bool AlphaBlend_Enabled() const { return false; }
  bool Gradient_Fill_Enabled() const { return false; }
  bool AlphaBlend_i(TRectIG const&, TImagenIG const&, TRectIG const&, int) { return false; }

 private:
  // The rasterizer that draws what would go to the system's drawing layer: the attached one, else
  // one bound to the current surface's 16-bit pixels with the context's pen and brush; null when
  // there is nothing to draw on.
  TRasterizerZKV16* RasterizadorGDI();
  // The font text is measured and drawn with: the selected one, else the surface's default face.
  TFuenteFT const* FuenteActual() const;
  bool InsertLabel(TRectIG& r);
  // The wide text drawn on the rasterizer at (x, y) under the text alignment, started `avance`
  // pixels along its baseline.
  void TextoGDI(TRasterizerZKV16& r, int x, int y, char16_t const* w, int n, int avance = 0);
  void PolylineDIR(TPointIG const* pts, int n, TColorIG const* colours, bool antialias);
  void Decoracion(TPointIG const* pts, int n, int style, int width, TColorIG const& pen);
  // The driver's 3D point buffer filled from pixel points.
  vector3D* Puntos3D(TPointIG const* pts, int n);

  // Bound to the current surface while no rasterizer is attached; the clip selected on the surface
  // and its raster operation (0 copy, else NOT XOR).
  std::unique_ptr<TRasterizerZKV16s> gdi_raster_;
  TRectIG clip_gdi_ = TRectIG(0, 0, 0, 0);
  bool clip_gdi_activo_ = false;
  uint8_t rop2_ = 0;

 public:

  // ---- State, in the order the rest of the engine reads it ----

  // Integer zoom of the device (2 on double-density screens).
  int display_scale = 1;
  // -1: not set.
  float view_width = -1.0f;
  float view_height = -1.0f;
  float ppmm = -1.0f;
  // The pen last selected, -1 when none (a cache that makes a repeated SetPen free).
  int32_t pen_color = -1;
  int pen_style = -1;
  int pen_width = -1;
  // 1 rasterizer double buffer, 2 OpenGL on a pixmap of it, 3 OpenGL on the window, 4 pbuffer.
  int paint_kind = 0;
  HWND native_window = nullptr;
  // Rectangles of the texts placed since the last clear.
  Vector<TRectIG> labels;
  void* overlay = nullptr;
  double pen_x16 = 0.0;
  double pen_y16 = 0.0;
  // A pen style of 6 or more set aside by SetPen; 0 none.
  int composite_style = 0;
  Vector<HDC> dc_stack;
  int pen_pos_x = 0;
  int pen_pos_y = 0;
  // -1: none.
  int32_t brush_color = -1;
  IDC* duplicate_of = nullptr;
  TColorIG text_color;
  TColorIG bk_color = TColorIG(0xFFFFFF);
  bool opaque_bk = false;
  HDC hdc = nullptr;
  HDC own_hdc = nullptr;
  HWND dc_window = nullptr;
  TObjetoGDI* borrowed_pen = nullptr;
  TObjetoGDI* borrowed_brush = nullptr;
  TObjetoGDI* borrowed_font = nullptr;
  TObjetoGDI* own_pen = nullptr;
  TObjetoGDI* own_brush = nullptr;
  TObjetoGDI* own_font = nullptr;
  uint8_t own_font_flag = 1;
  uint8_t own_brush_flag = 1;
  uint8_t own_pen_flag = 1;
  // Owned; null when OpenGL is not used.
  IDCDriver* driver = nullptr;
  // Set by the map viewer around an OpenGL frame.
  bool opengl_active = false;
  TImagenIG* double_buffer = nullptr;
  // The serial of the double buffer's bitmap a pixmap-mode driver was set up on: the target's address
  // alone cannot tell a bitmap made again at the same address from the one the driver holds.
  uint64_t driver_buffer_serie = 0;
  // Borrowed: whoever bound the pixels owns it.
  TRasterizerZKV16s* rasterizer = nullptr;
  // The surface's background mode (2 opaque, 1 transparent) and text alignment.
  int bk_mode = 2;
  int text_align = 0;
  // Surfaces BeginPaintDBuffer pushed, which EndPaintDBuffer pops whatever path it takes.
  int dbuffer_pushes = 0;

  // ---- Process-wide state ----
  static int num_fonts;
  static int num_pens;
  static int num_brushes;
  static int charset_idc;
  // 0 none, 1 window surface, 2 pixmap of the double buffer, 3 pbuffer copied into the rasterizer.
  static int opengl_mode;
  // Set by every SetFont.
  static int current_font_height;
  // 1 polygons filled; 2 polygons drawn as their outlines (the drawing speed test compares the two).
  static constexpr int kPoligonosRellenos = 1;
  static constexpr int kPoligonosContorno = 2;
  static int polygon_switch;
  // Failed copies of Repon_Imagen; the log hears of the first 99.
  static int copy_failures;
  static constexpr int kColoresDefecto = 128;
  static TColorIG default_colors[kColoresDefecto];

  // Object bookkeeping: every object made is counted until it is deleted.
  static TObjetoGDI* CreaObjeto(TObjetoGDI::Tipo tipo, uint32_t color, int width, int style);
  static void BorraObjeto(TObjetoGDI*& o);
  static TObjetoGDI* HollowBrush();

 private:
  // The surface view of a bitmap's pixels as the system draws it (bottom-up rows shown upright).
  static bool VistaDib(TDibIG const& dib, HDC__& dc);
  bool StretchDIBits_dcwin32(TRectIG const& dst, TRectIG const& src, TDibIG const& dib, TColorIG const* clave);
  // A source view for the rasterizer; a bitmap of another depth is converted in place first.
  static bool VistaConvertida(TDibIG& dib, class TRasterizerZKV& vista);
  void Libera_Buffers();

  TPointIG* points_ = nullptr;
  int points_cap_ = 0;
  uint8_t* aux_ = nullptr;
  int aux_cap_ = 0;
  vector3D* points3d_ = nullptr;
  int points3d_cap_ = 0;
};
