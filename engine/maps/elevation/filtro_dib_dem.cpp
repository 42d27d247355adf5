/*
 * Turns tiles of raw 16-bit altitudes into a 5-6-5 colour picture or an 8-bit grey shading. Both
 * read their samples through one accessor that applies the filter's byte order, and both take
 * their light from the same north-south difference. The colour path quantises each altitude into a
 * level and colours it, then a second pass over the stored levels blackens the contour pixels. The
 * settings are copied first and their lock released before the colour tables are locked, and that
 * second lock is held until the tile is done.
 */
#include "engine/maps/elevation/filtro_dib_dem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/facade/config.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/elevation/color_variable_params.h"

namespace {

// Samples below this are no data of any grid and count as -1 in the slope and the colour.
constexpr int kBajoSinDatos = -9998;

// One 16-bit image with pixels, read row by row.
class Muestras {
 public:
  // Keeps only a pointer and a reference, so the image and the filter must outlive it. Coordinates
  // are not checked: callers keep x and y inside the image.
  Muestras(TDibIG const& dib, TFiltroDibDemBase const& filtro)
      : bits_(dib.GetBits()), fila_(dib.LineSizeBytes()), filtro_(filtro) {}
  int operator()(int x, int y) const {
    uint16_t w;
    // Rows are `fila_` bytes apart, which padding can make more than twice the width. The copy
    // avoids any alignment demand on the buffer, and the 64-bit offset cannot overflow on large
    // images.
    std::memcpy(&w, bits_ + static_cast<int64_t>(y) * fila_ + 2 * static_cast<int64_t>(x), 2);
    return filtro_.Sample(w);
  }

 private:
  uint8_t const* bits_;
  int fila_;
  TFiltroDibDemBase const& filtro_;
};

bool Con_Pixels16(TDibIG const& dib) { return dib.Bits_Per_Pixel() == 16 && dib.GetBits() != nullptr; }

// -9999 and -32768 become -1, while -9998 is kept. The grid's own No_Data value is compared only
// in `Level_Of`.
int Sin_Datos(int v) { return v < kBajoSinDatos ? -1 : v; }

// The north-south difference at (x, y), shifted: one-sided on the first and last rows, where the
// shift is one less to make up for the half distance.
int Pendiente(Muestras const& m, int x, int y, int alto, int k) {
  // Off the image the pixel itself stands in for the absent neighbour, so an image of one row
  // gives a difference of 0.
  int a = Sin_Datos(m(x, y > 0 ? y - 1 : y));
  int b = Sin_Datos(m(x, y + 1 < alto ? y + 1 : y));
  int kk = y == 0 || y == alto - 1 ? k - 1 : k;
  int d = a - b;
  // A negative shift multiplies, since shifting a negative number left is not defined in every C++
  // standard. The factor is at most 512 and the difference at most 42765, so the product fits an
  // int.
  return kk >= 0 ? d >> kk : d * (1 << -kk);
}

}  // namespace

int TFiltroDibDemBase::Accepts(TDibIG const& imagen) { return Con_Pixels16(imagen) ? 16 : 0; }

int TFiltroDibDemBase::Sample(uint16_t raw) const {
  // For a grid in the other byte order, 0x2C01 becomes 0x012C, which is 300.
  if (Little_Endian == 0) raw = static_cast<uint16_t>(raw << 8 | raw >> 8);
  return static_cast<int16_t>(raw);
}

int TFiltroDibDemBase::Level_Of(int v, int s) const {
  if (v == No_Data) v = -1;
  // This also keeps a zero or negative step away from the division below.
  if (s < 2) return v == 1 ? 2 : v;
  // Division truncates towards zero. With s = 100, 257 gives 200, -157 gives -100 and -57 gives 0,
  // while 57 gives 0, is raised to 1 and so returns 2. Level 1 is never returned.
  int q = static_cast<int16_t>(static_cast<uint16_t>((v / s) * s));
  if (q < 1 && v > 0) q = 1;
  return q == 1 ? 2 : q;
}

int TFiltroDibDemBase::Shift(double escala) const {
  double producto = std::trunc(std::fabs(Shade_Scale * escala));
  // Written as a negation so that NaN also ends here.
  if (!(producto >= 1)) return -8;
  // A scale product of 60 halves through 60, 30, 15, 7, 3 and 1, so it has 6 bits and the shift is
  // -2. An inner pixel whose northern neighbour is 10 m above its southern one then gets 232 - 10
  // x 4 = 192.
  int bits = 0;
  // Beyond 2^62 the shift only needs to clear every difference.
  for (double v = std::fmin(producto, 4.6e18); v >= 1; v = std::floor(v / 2)) ++bits;
  return bits - 8;
}

TFiltroDibDemBase::Ajustes TFiltroDibDemBase::Lee_Ajustes() {
  TConfig& config = TConfig::Global();
  TCriticalSectionLock lock(config.Seccion_Lecturas(), true);
  Ajustes a;
  float salto = config.Salto_Color_Todo_DEM;
  // Converted to an integer, then truncated to 16 bits; a wild value must not reach the conversion.
  salto = std::isfinite(salto) ? std::fmax(-2e9f, std::fmin(2e9f, salto)) : 0.0f;
  // The step wraps at 16 bits: 70000 becomes 4464, and 40000 becomes -25536, which `Level_Of`
  // treats as no step at all.
  a.salto = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(salto)));
  a.sombreado = config.Sombreado_Todo_DEM && !config.DrawMapsShadingRelief;
  // A step of 5 or less can still band the colours but draws no contour lines.
  a.curvas = config.Pintar_Curvas_Nivel_DEM && a.salto > 5;
  return a;
}

bool TFiltroDibDemBase::Shade(TDibIG const& origen, TDibIG& destino, double escala) {
  // Each pixel reads the rows above and below it, so writing into the source would spoil samples
  // still to be read.
  if (&origen == &destino || !Con_Pixels16(origen)) return false;
  int ancho = origen.Width();
  int alto = origen.AHeight();
  if (!destino.Crea(ancho, origen.Height(), 8, 256)) return false;
  destino.Crea_Paleta_Grises();
  Muestras m(origen, *this);
  int k = Shift(escala);
  for (int y = 0; y < alto; ++y) {
    uint8_t* d = destino.GetBits() + static_cast<int64_t>(y) * destino.LineSizeBytes();
    for (int x = 0; x < ancho; ++x) d[x] = static_cast<uint8_t>(std::clamp(232 - Pendiente(m, x, y, alto, k), 64, 255));
  }
  return true;
}

bool TFiltroDibDemBase::Colorize(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* vecinos, double escala) {
  if (&origen == &destino || !Con_Pixels16(origen)) return false;
  Ajustes ajustes = Lee_Ajustes();
  int ancho = origen.Width();
  int alto = origen.AHeight();
  if (!destino.Crea(ancho, origen.Height(), 16)) return false;
  destino.Delete_AlphaBuffer();
  TColorVariableParams& colores = Hypsometric_Colors();
  colores.Prepare_Tables();
  TCriticalSectionLock lock(colores.Seccion(), true);
  // Prepared again under the lock: a change between the two steps dropped them.
  colores.Prepare_Tables();
  int s = ajustes.salto;
  int64_t ancho_malla = static_cast<int64_t>(ancho) + 2;
  std::unique_ptr<int16_t[]> niveles;
  // The level grid has a border one cell wide, so pixel (x, y) lies at row y + 1, column x + 1.
  // The trailing parentheses zero it, so a border side with no neighbour tile holds 0.
  if (ajustes.curvas) niveles.reset(new int16_t[static_cast<size_t>(ancho_malla * (alto + 2))]());
  auto nivel = [&](int64_t fila, int64_t col) -> int16_t& { return niveles[static_cast<size_t>(fila * ancho_malla + col)]; };
  Muestras m(origen, *this);
  int k = Shift(escala);
  uint8_t* pixeles = destino.GetBits();
  int fila_destino = destino.LineSizeBytes();
  for (int y = 0; y < alto; ++y) {
    for (int x = 0; x < ancho; ++x) {
      int level = Level_Of(Sin_Datos(m(x, y)), s);
      TColorIG color = colores.Get_Color_Int(level);
      // Kept within what the products can hold: beyond 256 every non-zero component is already 255.
      int f = ajustes.sombreado ? std::clamp(232 - Pendiente(m, x, y, alto, k), 10, 65536) : 230;
      int r = std::min((color.Red() * f) >> 8, 255);
      int g = std::min((color.Green() * f) >> 8, 255);
      int b = std::min((color.Blue() * f) >> 8, 255);
      uint16_t w = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
      std::memcpy(pixeles + static_cast<int64_t>(y) * fila_destino + 2 * static_cast<int64_t>(x), &w, 2);
      if (niveles) nivel(y + 1, x + 1) = static_cast<int16_t>(level);
    }
  }
  if (!niveles) return true;
  // The neighbours' edge rows and columns, quantised alike (their no-data samples kept as they are).
  TDibIG const* v[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < 4 && vecinos != nullptr; ++i) {
    if (!vecinos->Exists(i)) continue;
    TDibIG const& n = (*vecinos)[i];
    // Edge rows and columns are indexed with this tile's size, so a neighbour of any other size is
    // treated as absent.
    if (Con_Pixels16(n) && n.Width() == ancho && n.AHeight() == alto) v[i] = &n;
  }
  if (v[0] != nullptr) {
    Muestras mv(*v[0], *this);
    // The tile above touches this one with its last row; likewise the tile on the left gives its
    // last column, and the other two give their first.
    for (int x = 0; x < ancho; ++x) nivel(0, x + 1) = static_cast<int16_t>(Level_Of(mv(x, alto - 1), s));
  }
  if (v[1] != nullptr) {
    Muestras mv(*v[1], *this);
    for (int x = 0; x < ancho; ++x) nivel(alto + 1, x + 1) = static_cast<int16_t>(Level_Of(mv(x, 0), s));
  }
  if (v[2] != nullptr) {
    Muestras mv(*v[2], *this);
    for (int y = 0; y < alto; ++y) nivel(y + 1, 0) = static_cast<int16_t>(Level_Of(mv(ancho - 1, y), s));
  }
  if (v[3] != nullptr) {
    Muestras mv(*v[3], *this);
    for (int y = 0; y < alto; ++y) nivel(y + 1, ancho + 1) = static_cast<int16_t>(Level_Of(mv(0, y), s));
  }
  // An edge without a neighbour is not examined, because its zeroed border would draw a false
  // contour along it. With no neighbours, a tile 256 pixels high covers rows 1 to 254.
  int y0 = v[0] != nullptr ? 0 : 1;
  int y1 = v[1] != nullptr ? alto - 1 : alto - 2;
  int x0 = v[2] != nullptr ? 0 : 1;
  int x1 = v[3] != nullptr ? ancho - 1 : ancho - 2;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if ((x == 0 || x == x1) && (y == 0 || y == y1)) continue;
      int16_t l = nivel(y + 1, x + 1);
      // Only the higher side of a step is blackened: where 200 meets 100, the pixel at 200 turns
      // black. Equal levels draw nothing.
      if (l > nivel(y, x + 1) || l > nivel(y + 2, x + 1) || l > nivel(y + 1, x) || l > nivel(y + 1, x + 2)) {
        std::memset(pixeles + static_cast<int64_t>(y) * fila_destino + 2 * static_cast<int64_t>(x), 0, 2);
      }
    }
  }
  return true;
}

bool TFiltroDibDem::Needs_Neighbours(int tipo_peticion) {
  if (tipo_peticion == 2) return false;
  // Only contour lines use the neighbours. `Colorize` reads the settings again, so they may have
  // changed by then; it accepts absent neighbours and ignores ones it does not need.
  return Lee_Ajustes().curvas;
}

bool TFiltroDibDem::Apply(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* vecinos, double escala,
                          TMonitorProc* /*monitor*/, int tipo_peticion) {
  if (tipo_peticion == 1) return Colorize(origen, destino, vecinos, escala);
  return Shade(origen, destino, escala);
}

bool TFiltroDibDemSombras::Apply(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* /*vecinos*/, double escala,
                                 TMonitorProc* /*monitor*/, int /*tipo_peticion*/) {
  return Shade(origen, destino, escala);
}
