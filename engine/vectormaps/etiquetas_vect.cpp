#include "engine/vectormaps/etiquetas_vect.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/code_pages.h"
#include "engine/base/dustring.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/cache_bmp.h"
#include "engine/gl3d/gl_texture_font.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/rasterizer/matriz3_fixed.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/pintor_vect.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The label font's code page: the fixed ANSI code page its characters 32-253 are drawn in.
constexpr int kCodepageFuente = 1252;
// Segments shorter than this carry no glyph.
constexpr int64_t kSegmentoMinimo = 6;
// A glyph whose corner lies farther from the origin than this is off every screen, and its 16.16
// translations (moved again by the glyph's cell in the font bitmap) would no longer fit 32 bits: it is
// laid out but not drawn.
constexpr double kLimite1616 = 16384.0;

std::unique_ptr<TGLTextureFont> g_fuente;
bool g_fuente_fallida = false;
bool g_fuente_dicho = false;

// Names compare as texts; a missing name is the empty one.
bool Mismo(DString const& a, char const* b) { return std::strcmp(a.c_str(), b != nullptr ? b : "") == 0; }

// In doubles: two 32-bit points may lie 2^32 apart on each axis, whose squares overflow 64 bits.
int64_t Longitud(TPointIG const& a, TPointIG const& b) {
  double const dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  return std::llround(std::sqrt(dx * dx + dy * dy));
}

// Doubles to 32 bits, NaN to 0.
int32_t Entero32(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int32_t Fijo(double v) {
  return static_cast<int32_t>(std::clamp<double>(std::round(v * 65536.0), INT32_MIN, INT32_MAX));
}

// The affine 16.16 matrix of x' = a x + b y + c, y' = d x + e y + f.
TMatriz3Fixed Afin(double a, double b, double c, double d, double e, double f) {
  TMatriz3Fixed m;
  m.SetIdentity();
  m.m[0] = Fijo(a), m.m[1] = Fijo(b), m.m[2] = Fijo(c);
  m.m[3] = Fijo(d), m.m[4] = Fijo(e), m.m[5] = Fijo(f);
  return m;
}

// The map's name in the font's code page, characters it lacks as "?".
DString A_Codepage_Fuente(DString const& nombre, int codepage) {
  if (nombre.IsEmpty()) return DString();
  DUString w(nombre.c_str(), -1, codepage);
  TCodePages const& cp = TCodePages::Global();
  int const n = cp.From_Wide(kCodepageFuente, w, w.strlen(), nullptr, 0);
  if (n <= 0) return DString();
  std::unique_ptr<char[]> buf(new char[static_cast<size_t>(n) + 1]);
  cp.From_Wide(kCodepageFuente, w, w.strlen(), buf.get(), n + 1);
  buf[static_cast<size_t>(n)] = 0;
  return DString(buf.get());
}

// One glyph laid out along the path: destination-to-glyph and glyph-to-destination transforms.
struct TGlifoColocado {
  int codigo;
  TMatriz3Fixed origen;
  TMatriz3Fixed colocacion;
};

// Lays the pending name out along the path and draws it; whether it was placed.
bool Escribe_Camino(TRegistroNombreVia& r, IDCcoord& dc) {
  int32_t const n = r.num_puntos;
  if (r.puntos == nullptr || n < 2 || n > 40) return false;
  std::vector<TPointIG> p(r.puntos, r.puntos + n);
  int32_t sentido = r.sentido_pendiente == -2 ? 0 : r.sentido_pendiente;
  // Text reads from left to right.
  if (p[static_cast<size_t>(n - 1)].x < p[0].x) {
    std::reverse(p.begin(), p.end());
    sentido = -sentido;
  }
  DString texto =
      r.nombre_pendiente == r.ultimo_dibujado ? DString() : A_Codepage_Fuente(r.nombre_pendiente, r.codepage);
  if (sentido == -1 || sentido == 1) {
    if (!texto.IsEmpty()) texto += "  ";
    texto += sentido < 1 ? "<" : ">";
  }
  if (texto.IsEmpty()) return false;
  TGLTextureFont* fuente = Label_Font();
  if (fuente == nullptr) return false;
  TSizeIG const extension = fuente->GetTextExtent(texto.c_str());
  int64_t const necesario = int64_t{r.ancho} + extension.cx;
  std::vector<int64_t> largo(static_cast<size_t>(n - 1));
  int64_t total = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) total += largo[i] = Longitud(p[i], p[i + 1]);

  // The path keeps points [a, b]; segment i joins points i and i + 1.
  size_t a = 0, b = p.size() - 1;
  TRectIG const vista = dc.GetClientRectV();
  while (!vista.Contains(p[a]) && b - a + 1 > 2 && total - largo[a] > necesario) total -= largo[a++];
  while (!vista.Contains(p[b]) && b - a + 1 > 2 && total - largo[b - 1] > necesario) total -= largo[--b];
  if (necesario > total) return false;
  int64_t quitado = 0;
  while (total > 2 * necesario) {
    bool algo = false;
    if (b - a + 1 > 2 && total - largo[a] > 2 * necesario) {
      quitado += largo[a];
      total -= largo[a++];
      algo = true;
    }
    if (b - a + 1 > 2 && total - largo[b - 1] > 2 * necesario) {
      total -= largo[--b];
      algo = true;
    }
    if (!algo) break;
  }
  double t = static_cast<double>(std::clamp<int64_t>(r.ancho / 2 - quitado, 0, 10));

  // Every glyph is placed before any is drawn: a name is written whole or not at all.
  std::vector<TGlifoColocado> glifos;
  double const medio = (extension.cy - 2) / 2.0;
  unsigned char const* c = reinterpret_cast<unsigned char const*>(texto.c_str());
  int const W = fuente->BitmapWidth();
  for (size_t s = a; s < b && *c != 0; ++s, t = 0.0) {
    int64_t const l = largo[s];
    if (l < kSegmentoMinimo) continue;
    TPointIG const& p0 = p[s];
    TPointIG const& p1 = p[s + 1];
    double const ux = (static_cast<double>(p1.x) - p0.x) / static_cast<double>(l);
    double const uy = (static_cast<double>(p1.y) - p0.y) / static_cast<double>(l);
    bool const ultimo = s + 1 == b;
    while (*c != 0) {
      TGLTextureFont::TGlyph const* g = fuente->Glyph(*c);
      if (g == nullptr) {
        ++c;
        continue;
      }
      int const gw = static_cast<int>(g->ancho * W + 0.5);
      if (t >= static_cast<double>(l) || (ultimo && t + gw > static_cast<double>(l))) break;
      double const px = p0.x + ux * t, py = p0.y + uy * t;
      // The glyph box's corner: half the text height across the road from the line.
      double const qx = px + uy * medio, qy = py - ux * medio;
      if (std::abs(qx) <= kLimite1616 && std::abs(qy) <= kLimite1616) {
        glifos.push_back({*c, Afin(ux, uy, -(ux * qx + uy * qy), -uy, ux, uy * qx - ux * qy),
                          Afin(ux, -uy, qx, uy, ux, qy)});
      }
      t += gw;
      ++c;
    }
  }
  if (*c != 0) return false;
  for (TGlifoColocado const& v : glifos) fuente->DrawGlyph(v.codigo, v.origen, v.colocacion, dc);
  return true;
}

// Finishes the pending path: written, or dropped with its names.
void Termina(TRegistroNombreVia& r, IDCcoord& dc) {
  if (r.nombre_pendiente == r.ultimo_dibujado) r.nombre_pendiente.Empty();
  if (Escribe_Camino(r, dc)) {
    r.sentido_pendiente = -2;
    r.ultimo_dibujado = r.ultimo_ofrecido;
    r.num_puntos = 0;
    return;
  }
  r.num_puntos = 0;
  r.nombre_pendiente.Empty();
  r.ultimo_ofrecido.Empty();
  r.sentido_pendiente = -2;
}

// The waypoint label font, made once per thread and again only when the setting changes: opening the
// face for every point was most of a frame's time. Its height is the setting's at every display scale,
// as a font selected by its description gets.
struct TCacheEtiquetas {
  LOGFONTW lf;
  TFontIG fuente;
  bool hecha = false;
  // The advance of each character met, in pixels, of the font as last prepared.
  std::unordered_map<char16_t, int> avances;
  TFuenteFT const* medida = nullptr;
};

TCacheEtiquetas& Cache_Etiquetas() {
  thread_local TCacheEtiquetas c;
  LOGFONTW const lf = Waypoint_Label_Font();
  if (!c.hecha || std::memcmp(&lf, &c.lf, sizeof lf) != 0) {
    c.fuente.Create("", lf.lfHeight, 0, false, 0.0f);
    c.fuente.lf = lf;
    c.lf = lf;
    c.hecha = true;
    c.avances.clear();
    c.medida = nullptr;
  }
  return c;
}

TFontIG& Fuente_Etiquetas() { return Cache_Etiquetas().fuente; }

// Whether the surface would not write a label placed from (x, y): its rectangle lies wholly outside
// the view (a plan view's cells reach well beyond it) or touches a label placed before. Measuring such
// labels, only for the surface to drop them, was half a frame of a town centre. The width is the sum of
// the characters' advances, as the surface measures it with this font; false (leave it to the
// surface) where the surface would measure otherwise: in perspective, with OpenGL or a measuring hook.
bool Etiqueta_Sobra(IDCcoord& dc, int x, int y, char const* nombre, int codepage) {
  if (dc.mode != 0 || dc.OpenGLActivo() || IDC::text_measure_callback != nullptr) return false;
  TCacheEtiquetas& c = Cache_Etiquetas();
  TFuenteFT const* f = c.fuente.Fuente();
  if (f == nullptr) return false;
  if (f != c.medida) {
    c.avances.clear();
    c.medida = f;
  }
  DUString const w(nombre, static_cast<int>(std::strlen(nombre)), codepage < 0 ? 0 : codepage);
  char16_t const* t = w;
  int64_t ancho = 0;
  for (int i = 0; i < w.strlen(); ++i) {
    // A surrogate pair is measured by the surface as one character: not worth a table.
    if (t[i] >= 0xD800 && t[i] <= 0xDFFF) return false;
    auto it = c.avances.find(t[i]);
    if (it == c.avances.end()) {
      int a = 0;
      f->Avances(t + i, 1, &a);
      it = c.avances.emplace(t[i], a).first;
    }
    ancho += it->second;
  }
  auto suma = [](int a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); };
  TRectIG const r(x, y, suma(x, ancho), suma(y, f->AltoCelda()));
  TRectIG const vista = dc.GetClientRectV();
  if (r.left >= vista.right || r.top >= vista.bottom || r.right <= vista.left || r.bottom <= vista.top) return true;
  for (int i = 0; i < dc.labels.Count(); ++i) {
    TRectIG comun;
    if (dc.labels[i].Intersect(r, comun)) return true;
  }
  return false;
}

}  // namespace

TGLTextureFont* Label_Font() {
  if (g_fuente != nullptr) return g_fuente.get();
  if (g_fuente_fallida) return nullptr;
  auto f = std::make_unique<TGLTextureFont>();
  if (!f->Create("arial", 16, 256, 256, 32, 253, 1, true, false, 0) || !f->Loaded()) {
    g_fuente_fallida = true;
    if (!g_fuente_dicho) RegistraComun("Road names are not written: the label font could not be built", true);
    g_fuente_dicho = true;
    return nullptr;
  }
  g_fuente = std::move(f);
  return g_fuente.get();
}

void Release_Label_Font() {
  g_fuente.reset();
  g_fuente_fallida = false;
}

void TRegistroNombreVia::Vacia() {
  num_puntos = 0;
  ancho = 0;
  nombre_pendiente.Empty();
  ultimo_ofrecido.Empty();
  ultimo_dibujado.Empty();
  sentido_pendiente = -2;
}

void Offer_Road_Name(TRegistroNombreVia& r, IDCcoord& dc, TPointIG const* puntos, int32_t n, char const* nombre,
                     int32_t ancho, int32_t sentido) {
  if (puntos == nullptr || n < 2) return;
  bool const con_nombre = nombre != nullptr && *nombre != 0;
  if (!con_nombre && sentido == 0) return;
  r.ancho = ancho;
  if (r.num_puntos > 0) {
    bool const sigue = !(r.sentido_pendiente != -2 && r.sentido_pendiente != sentido) &&
                       (Mismo(r.nombre_pendiente, nombre) || Mismo(r.ultimo_ofrecido, nombre)) &&
                       puntos[0] == r.puntos[r.num_puntos - 1];
    if (!sigue) Termina(r, dc);
  }
  if (r.num_puntos == 0 && (Mismo(r.nombre_pendiente, nombre) || Mismo(r.ultimo_ofrecido, nombre))) {
    // The name is on the map already: what remains is the arrow.
    if (sentido == 0) return;
  }
  int32_t const desde = r.num_puntos > 0 ? 1 : 0;
  if (r.num_puntos + n - desde > r.capacidad) return;
  if (r.puntos == nullptr) r.puntos = new TPointIG[static_cast<size_t>(r.capacidad)];
  for (int32_t i = desde; i < n; ++i) r.puntos[r.num_puntos++] = puntos[i];
  r.nombre_pendiente = con_nombre ? nombre : "";
  r.ultimo_ofrecido = r.nombre_pendiente;
  if (r.sentido_pendiente == -2) r.sentido_pendiente = sentido;
}

void Write_Pending_Road_Name(TRegistroNombreVia& r, IDCcoord& dc) {
  if (r.num_puntos > 0) Termina(r, dc);
}

void Paint_Point_Symbol(IDCcoord& dc, TDibVect& c, int32_t feature, TParamsPintadoVect const& p,
                        bool seleccionado) {
  if (dc.mode == 2 || feature < 0 || feature >= c.num_features) return;
  TFeatureVect const& f = c.features[feature];
  if (f.primer_punto < 0 || f.primer_punto >= c.num_puntos) return;
  double x = 0, y = 0;
  c.Point(f.primer_punto, x, y);
  TPointIG s;
  if (!dc.cvar_Pt_Pt(TPointIG(Entero32(std::floor(x + 0.5)), Entero32(std::floor(y + 0.5))), s,
                     TInterfaceGraficoCVAR::kMaxCoordEntera))
    return;
  IDC_QuorvGPS* q = dynamic_cast<IDC_QuorvGPS*>(&dc);
  float const zoom = q != nullptr ? q->zoom_factor : 1.0f;
  TCapaPolilineas* capa = f.capa;
  TDibIGyMask* icono = nullptr;
  bool etiquetas = true;
  int tam_simbolo = 0;
  if (capa != nullptr) {
    float const escala = dc.GetScaleAtRow(s.y);
    if (dc.mode == 1 && !capa->Visible_At_Zoom(escala * p.inversa_detalle, 0)) return;
    float ancho = capa->Effective_Width(true);
    if (ancho > 1.0f && escala > 0.0f) {
      if (zoom > 1.1f) ancho /= zoom;
      double const t = std::floor(static_cast<double>(ancho) * escala);
      tam_simbolo = static_cast<int>(std::min(t, 1.0e6));
      if (tam_simbolo < 3) return;
    }
    icono = capa->Current_Style().icono;
    etiquetas = capa->valor_dibujo != 0;
    if (icono != nullptr && !etiquetas && (p.flags_vista & TParamsPintadoVect::kMuestraPOIs) == 0) return;
  }
  if (seleccionado) {
    dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
    dc.Circle(s, 15.0f);
  }
  int ancho_icono = 0;
  if (icono != nullptr && icono->Width() > 0) {
    int const w = icono->Width(), h = std::abs(icono->Height());
    ancho_icono = w;
    int dw = w, dh = h;
    bool const propio = tam_simbolo == 0 || w <= tam_simbolo || seleccionado;
    if (!propio) {
      if (tam_simbolo <= 6) {
        dc.SetPixel(s, TColoresIG::F_LtGray());
        dw = dh = 0;
      } else {
        dw = dh = tam_simbolo;
      }
    }
    if (dw > 0 && (w < 21 || zoom > 5.0f)) {
      dw = Entero32(dw * static_cast<double>(zoom));
      dh = Entero32(dh * static_cast<double>(zoom));
    }
    if (dw > 0 && dh > 0)
      dc.StretchDIBits_Mask(TRectIG(s.x - dw / 2, s.y - dh / 2, s.x - dw / 2 + dw, s.y - dh / 2 + dh),
                            TRectIG(0, 0, w, h), *icono);
  }
  if (!etiquetas && capa != nullptr) return;
  char const* nombre = c.Name(feature);
  if (nombre == nullptr || *nombre == 0) return;
  dc.SetFont(Fuente_Etiquetas());
  if (Etiqueta_Sobra(dc, s.x + ancho_icono / 2, s.y, nombre, p.codepage)) {
    dc.RestoreFont();
    return;
  }
  dc.SetTextColor(TCapaPolilineas::Vision_Nocturna() ? TColoresIG::F_White() : TColoresIG::F_Black());
  int const modo = dc.SetBkMode(1);
  int const alineacion = dc.SetTextAlign(TA_LEFT | TA_TOP);
  dc.TextOut(s.x + ancho_icono / 2, s.y, nombre, p.codepage);
  dc.SetTextAlign(alineacion);
  dc.SetBkMode(modo);
  // The surface only borrows the font: it must not outlive a change of the setting.
  dc.RestoreFont();
}

void Record_Tunnel_Mouths(TStackBocaTunel& pila, IDCcoord& dc, TPointIG const* p, int32_t n) {
  if (p == nullptr || n < 2 || pila.estado_bitmap == 2) return;
  if (pila.estado_bitmap == 0) {
    pila.bitmap = TCacheBMP::Global().Tunnel_Symbol();
    pila.estado_bitmap = pila.bitmap != nullptr ? 1 : 2;
    if (pila.estado_bitmap == 2) {
      static std::atomic<bool> dicho{false};
      if (!dicho.exchange(true)) RegistraComun("Tunnel mouths are not drawn: symbols\\internal\\tunnel.png is missing", true);
      return;
    }
  }
  TRectIG const vista = dc.GetClientRectV();
  // The differences of two 32-bit points need 33 bits.
  auto angulo = [](TPointIG const& a, TPointIG const& b) {
    if (a == b) return 0.0f;
    int64_t const dy = -(int64_t{a.y} - b.y), dx = int64_t{a.x} - b.x;
    return static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) + kPi);
  };
  auto anyade = [&](TPointIG const& a, float ang) {
    TStackBocaTunel::TPointBocaTunel& b = pila.bocas.Insert_New();
    b.x = a.x;
    b.y = a.y;
    b.angulo = ang;
    ++pila.num_bocas;
  };
  if (pila.num_bocas < TStackBocaTunel::kMaxBocas && vista.Contains(p[0])) anyade(p[0], angulo(p[0], p[1]));
  if (pila.num_bocas < TStackBocaTunel::kMaxBocas && vista.Contains(p[n - 1]))
    anyade(p[n - 1], angulo(p[n - 1], p[n - 2]));
}

void Draw_Tunnel_Mouths(TStackBocaTunel& pila, IDCcoord& dc) {
  int32_t const n = pila.bocas.Count();
  if (n > 1) {
    pila.bocas.QuickSort(
        0, n - 1,
        [](TStackBocaTunel::TPointBocaTunel const* a, TStackBocaTunel::TPointBocaTunel const* b, void*) {
          if (a->y != b->y) return a->y < b->y ? -1 : 1;
          return a->x < b->x ? -1 : (a->x > b->x ? 1 : 0);
        },
        nullptr);
  }
  if (pila.bitmap != nullptr && pila.bitmap->Width() > 0) {
    TDibIG& dib = pila.bitmap->Dib;
    double const w = dib.Width(), h = dib.AHeight();
    int const medio = static_cast<int>(std::ceil(std::hypot(w, h) / 2.0));
    for (int32_t i = 0; i < n; ++i) {
      TStackBocaTunel::TPointBocaTunel const& b = pila.bocas[i];
      if (i + 1 < n && pila.bocas[i + 1].x == b.x && pila.bocas[i + 1].y == b.y) continue;
      // Destination to bitmap: the bitmap's x axis runs along the angle, counter-clockwise on screen.
      double const co = std::cos(b.angulo), si = std::sin(b.angulo);
      TMatriz3Fixed m = Afin(co, -si, w / 2.0 - co * b.x + si * b.y, si, co, h / 2.0 - si * b.x - co * b.y);
      TAdvStetchDIBitsData d;
      d.flags = 3;
      d.alpha = 255;
      d.matriz_fija = &m;
      dc.StretchDIBits_Adv(TRectIG(b.x - medio, b.y - medio, b.x + medio + 1, b.y + medio + 1),
                           TRectIG(0, 0, static_cast<int>(w), static_cast<int>(h)), dib, &d);
    }
  }
  pila.Vacia();
}
