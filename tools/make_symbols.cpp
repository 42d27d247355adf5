// Writes the engine's own symbols of the default data folder:
//
//   make_symbols [folder]      (default: data/symbols)
//
// Into "internal" under the folder:
// - "street_arrow.bmp": the one-way arrow the road-name font stretches over its ">" cell (and
//   mirrored over "<"). A 24-bit BMP on a pure red ground, which the font's alpha plane makes clear;
//   a black arrow pointing right with a white rim, so it reads on any road colour.
// - "tunnel.png": the mark drawn at each tunnel mouth, turned so that its x axis points into the
//   tunnel. An RGBA PNG: a dark grey arch open towards +x on a transparent ground.
// - "satelites.bmp": the background of the satellites panel's sky plot, stretched over the square
//   around the horizon circle. A 24-bit BMP: a pale sky ground and the horizon disc shaded from a
//   deeper blue at the horizon to almost white at the zenith, light enough for black labels.
//
// Beside it, the manoeuvre arrows of calculated routes, one 32 x 32 BMP per icon name, zipped (with
// Info-ZIP's zip) into "navigation.zip" (dark arrows on a white panel) and "navigation_night.zip"
// (light arrows on a dark panel). The panel's corners have the colour of the bottom-right pixel, which
// the symbol loader makes clear.
//
// The files are committed; run this again after changing the drawings.

#include <png.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

constexpr int kFlechaAncho = 16, kFlechaAlto = 16;
constexpr int kTunelAncho = 10, kTunelAlto = 16;
constexpr int kCieloLado = 128;

// Inside the arrow: a shaft from x 1 to 8 over rows 6-9, then a head narrowing to its tip at x 14.
bool En_Flecha(int x, int y) {
  if (x >= 1 && x <= 8 && y >= 6 && y <= 9) return true;
  if (x >= 8 && x <= 14) {
    int const media = 14 - x;  // half height of the head at this column
    return std::abs(2 * y - 15) <= 2 * media + 1;
  }
  return false;
}

bool Escribe_Flecha(std::string const& ruta) {
  TDibIG d;
  if (!d.Crea(kFlechaAncho, kFlechaAlto, 24)) return false;
  for (int y = 0; y < kFlechaAlto; ++y) {
    for (int x = 0; x < kFlechaAncho; ++x) {
      bool borde = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) borde = borde || En_Flecha(x + dx, y + dy);
      TColorIG const c = En_Flecha(x, y) ? TColoresIG::F_Black() : borde ? TColoresIG::F_White() : TColoresIG::F_LtRed();
      d.SetPixel(x, y, c, -1);
    }
  }
  DString error;
  if (!d.SaveFile_BMP(ruta.c_str(), error)) {
    std::fprintf(stderr, "make_symbols: %s: %s\n", ruta.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool Escribe_Tunel(std::string const& ruta) {
  // RGBA rows: an arch of radius 6-8 around (9, 7.5), the part left of its centre, 2 pixels thick.
  std::vector<uint8_t> px(static_cast<size_t>(kTunelAncho) * kTunelAlto * 4, 0);
  for (int y = 0; y < kTunelAlto; ++y) {
    for (int x = 0; x < kTunelAncho; ++x) {
      double const r = std::hypot(x - 9.0, y - 7.5);
      if (r < 5.5 || r > 8.0 || x > 9) continue;
      uint8_t* p = &px[(static_cast<size_t>(y) * kTunelAncho + x) * 4];
      p[0] = p[1] = p[2] = 64;
      p[3] = 255;
    }
  }
  FILE* f = std::fopen(ruta.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "make_symbols: cannot write %s\n", ruta.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::fprintf(stderr, "make_symbols: cannot write %s\n", ruta.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kTunelAncho, kTunelAlto, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kTunelAlto; ++y) png_write_row(png, &px[static_cast<size_t>(y) * kTunelAncho * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// ---- Manoeuvre arrows ----

constexpr int kLado = 32;
constexpr double kPi = 3.14159265358979323846;

struct P {
  double x, y;
};

struct Paleta {
  TColorIG panel, borde, flecha, gris, rojo, verde;
};

TColorIG const kClave(255, 0, 255);
Paleta const kDia{TColorIG(255, 255, 255), TColorIG(120, 120, 120), TColorIG(0, 51, 153),
                  TColorIG(170, 170, 170), TColorIG(204, 0, 0),     TColorIG(0, 150, 0)};
Paleta const kNoche{TColorIG(24, 24, 40),    TColorIG(90, 90, 110),   TColorIG(255, 230, 120),
                    TColorIG(100, 100, 120), TColorIG(255, 110, 110), TColorIG(120, 230, 120)};

// Clockwise from up, in degrees, as a unit step on the screen (y grows downwards).
P Dir(double grados) { return {std::sin(grados * kPi / 180.0), -std::cos(grados * kPi / 180.0)}; }

double Dist_Segmento(P p, P a, P b) {
  double const dx = b.x - a.x, dy = b.y - a.y;
  double const l2 = dx * dx + dy * dy;
  double t = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

class Icono {
 public:
  Icono(Paleta const& p, bool espejo) : pal(p), espejo_(espejo), px_(kLado * kLado, kClave) {}

  Paleta const& pal;

  // The panel: a square with rounded corners and an edge; outside it the clear colour.
  void Panel() {
    Pinta([](P q) {
      double const dx = std::fabs(q.x - 15.5) - 11.5, dy = std::fabs(q.y - 15.5) - 11.5;
      return std::hypot(dx > 0 ? dx : 0, dy > 0 ? dy : 0) <= 4.0;
    }, pal.borde);
    Pinta([](P q) {
      double const dx = std::fabs(q.x - 15.5) - 11.5, dy = std::fabs(q.y - 15.5) - 11.5;
      return std::hypot(dx > 0 ? dx : 0, dy > 0 ? dy : 0) <= 3.0;
    }, pal.panel);
  }
  void Trazo(std::vector<P> const& pts, double ancho, TColorIG c) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      P const a = M(pts[i]), b = M(pts[i + 1]);
      Pinta([&](P q) { return Dist_Segmento(q, a, b) <= ancho / 2.0; }, c);
    }
  }
  void Triangulo(P a, P b, P c, TColorIG color) {
    a = M(a), b = M(b), c = M(c);
    auto lado = [](P p, P u, P v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    Pinta([&](P q) {
      double const d1 = lado(q, a, b), d2 = lado(q, b, c), d3 = lado(q, c, a);
      return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
    }, color);
  }
  void Disco(P c, double r, TColorIG color) {
    c = M(c);
    Pinta([&](P q) { return std::hypot(q.x - c.x, q.y - c.y) <= r; }, color);
  }
  void Caja(double x0, double y0, double x1, double y1, TColorIG color) {
    Triangulo({x0, y0}, {x1, y0}, {x1, y1}, color);
    Triangulo({x0, y0}, {x1, y1}, {x0, y1}, color);
  }
  // A wide line whose last point carries a head pointing along its last segment.
  void Flecha(std::vector<P> pts, TColorIG c) {
    if (pts.size() < 2) return;
    P const fin = pts.back(), antes = pts[pts.size() - 2];
    double const l = std::hypot(fin.x - antes.x, fin.y - antes.y);
    P const u{(fin.x - antes.x) / l, (fin.y - antes.y) / l};
    P const n{-u.y, u.x};
    pts.back() = {fin.x - u.x * 4.0, fin.y - u.y * 4.0};
    Trazo(pts, 4.0, c);
    P const base{fin.x - u.x * 6.0, fin.y - u.y * 6.0};
    Triangulo({fin.x + u.x * 2.0, fin.y + u.y * 2.0}, {base.x + n.x * 6.0, base.y + n.y * 6.0},
              {base.x - n.x * 6.0, base.y - n.y * 6.0}, c);
  }

  bool Escribe(std::string const& ruta) const {
    TDibIG d;
    if (!d.Crea(kLado, kLado, 24)) return false;
    // The bitmap's rows are stored bottom-up.
    for (int y = 0; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x) d.SetPixel(x, kLado - 1 - y, px_[static_cast<size_t>(y) * kLado + x], -1);
    DString error;
    if (!d.SaveFile_BMP(ruta.c_str(), error)) {
      std::fprintf(stderr, "make_symbols: %s: %s\n", ruta.c_str(), error.c_str());
      return false;
    }
    return true;
  }

 private:
  // Mirrored drawings (left-hand versions) flip x.
  P M(P p) const { return espejo_ ? P{kLado - 1 - p.x, p.y} : p; }
  void Pinta(std::function<bool(P)> const& dentro, TColorIG c) {
    for (int y = 0; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x)
        if (dentro({static_cast<double>(x), static_cast<double>(y)})) px_[static_cast<size_t>(y) * kLado + x] = c;
  }
  bool espejo_;
  std::vector<TColorIG> px_;
};

P Suma(P a, P d, double l) { return {a.x + d.x * l, a.y + d.y * l}; }

// A turn of `grados` to the right from straight on.
void Giro(Icono& i, double grados) {
  // A sharp turn bends high on a stem moved to the side, so that its head comes back down clear of it.
  bool const cerrado = grados > 90.0;
  double const x = cerrado ? 10.0 : 16.0;
  P const codo{x, cerrado ? 7.0 : 17.0};
  i.Flecha({{x, 28}, codo, Suma(codo, Dir(grados), cerrado ? 19.0 : 10.0)}, i.pal.flecha);
}

// A roundabout entered from below, left by exit `salida` (1-8) counted in the driving direction:
// anticlockwise on the screen, so the first exit is on the right (mirrored for clockwise rings).
void Rotonda(Icono& i, int salida) {
  P const c{16, 13};
  double const r = 7.0;
  for (int k = 1; k <= 8; ++k) {
    P const a = Suma(c, Dir(180.0 - 45.0 * k), r);
    i.Trazo({a, Suma(c, Dir(180.0 - 45.0 * k), r + 6.0)}, 2.0, i.pal.gris);
  }
  std::vector<P> anillo;
  for (int g = 0; g <= 360; g += 10) anillo.push_back(Suma(c, Dir(g), r));
  i.Trazo(anillo, 3.0, i.pal.gris);
  std::vector<P> camino{{16, 28}, Suma(c, Dir(180.0), r)};
  double const fin = 180.0 - 45.0 * salida;
  for (double g = 180.0; g >= fin; g -= 7.5) camino.push_back(Suma(c, Dir(g), r));
  camino.push_back(Suma(c, Dir(fin), r));
  i.Trazo(camino, 3.0, i.pal.flecha);
  i.Flecha({Suma(c, Dir(fin), r), Suma(c, Dir(fin), r + 11.0)}, i.pal.flecha);
}

void Carriles(Icono& i, double x0, double x1) {
  for (double y = 4; y < 28; y += 6) {
    i.Trazo({{x0, y}, {x0, y + 3}}, 1.5, i.pal.gris);
    i.Trazo({{x1, y}, {x1, y + 3}}, 1.5, i.pal.gris);
  }
}

// The n-th street on the right (1 nearest) of a road going up.
void Calle(Icono& i, int n) {
  i.Caja(13, 3, 19, 29, i.pal.gris);
  for (int k = 1; k <= 3; ++k) i.Caja(19, 28 - 8 * k - 2, 28, 28 - 8 * k + 2, i.pal.gris);
  double const y = 28 - 8 * n;
  i.Flecha({{16, 29}, {16, y}, {29, y}}, i.pal.flecha);
}

struct Dibujo {
  char const* nombre;
  bool espejo;
  std::function<void(Icono&)> pinta;
};

std::vector<Dibujo> Dibujos() {
  std::vector<Dibujo> d;
  d.push_back({"strait", false, [](Icono& i) { i.Flecha({{16, 28}, {16, 4}}, i.pal.flecha); }});
  char const* const derecha[] = {"right_light", "right", "right_strong"};
  char const* const izquierda[] = {"left_light", "left", "left_strong"};
  for (int k = 0; k < 3; ++k) {
    double const g = 45.0 * (k + 1);
    d.push_back({derecha[k], false, [g](Icono& i) { Giro(i, g); }});
    d.push_back({izquierda[k], true, [g](Icono& i) { Giro(i, g); }});
  }
  auto carril = [](Icono& i) { i.Flecha({{11, 28}, {11, 19}, {21, 11}, {21, 4}}, i.pal.flecha); };
  d.push_back({"right_lane", false, carril});
  d.push_back({"left_lane", true, carril});
  d.push_back({"start", false, [](Icono& i) {
                 i.Trazo({{10, 5}, {10, 28}}, 2.5, i.pal.flecha);
                 i.Triangulo({11, 5}, {25, 10}, {11, 15}, i.pal.verde);
               }});
  d.push_back({"end", false, [](Icono& i) {
                 i.Trazo({{8, 5}, {8, 28}}, 2.5, i.pal.flecha);
                 for (int fy = 0; fy < 3; ++fy)
                   for (int fx = 0; fx < 4; ++fx)
                     i.Caja(9 + 4 * fx, 5 + 4 * fy, 12 + 4 * fx, 8 + 4 * fy, (fx + fy) % 2 ? i.pal.panel : i.pal.flecha);
               }});
  for (int k = 1; k <= 8; ++k) {
    d.push_back({nullptr, false, [k](Icono& i) { Rotonda(i, k); }});
    d.push_back({nullptr, true, [k](Icono& i) { Rotonda(i, k); }});
  }
  // At a junction: a mark where the road meets it, and the way taken.
  auto base = [](Icono& i) { i.Disco({16, 27}, 3.0, i.pal.rojo); };
  d.push_back({"DNP_R", false, [base](Icono& i) { base(i); i.Flecha({{16, 25}, {16, 14}, {28, 14}}, i.pal.flecha); }});
  d.push_back({"DNP_D", false, [base](Icono& i) { base(i); i.Flecha({{16, 25}, {16, 4}}, i.pal.flecha); }});
  d.push_back({"DNP_I", false, [base](Icono& i) { base(i); i.Flecha({{16, 25}, {16, 14}, {4, 14}}, i.pal.flecha); }});
  d.push_back({"DNP_U", false, [base](Icono& i) {
                 base(i);
                 std::vector<P> v{{20, 25}, {20, 12}};
                 for (int g = 0; g <= 180; g += 15) v.push_back({15 + 5 * std::cos(g * kPi / 180.0), 12 - 5 * std::sin(g * kPi / 180.0)});
                 v.push_back({10, 22});
                 i.Flecha(v, i.pal.flecha);
               }});
  d.push_back({"enter_hw_right", false, [](Icono& i) {
                 Carriles(i, 6, 20);
                 i.Flecha({{27, 29}, {27, 22}, {13, 12}, {13, 4}}, i.pal.flecha);
               }});
  auto salida_hw = [](Icono& i) {
    Carriles(i, 6, 18);
    i.Flecha({{12, 29}, {12, 18}, {25, 6}}, i.pal.flecha);
  };
  d.push_back({"right_hw_exit", false, salida_hw});
  d.push_back({"left_hw_exit", true, salida_hw});
  auto sigue_hw = [](Icono& i) {
    i.Trazo({{14, 18}, {7, 4}}, 4.0, i.pal.gris);
    i.Flecha({{14, 29}, {14, 18}, {21, 10}, {21, 4}}, i.pal.flecha);
  };
  d.push_back({"follow_hw_right", false, sigue_hw});
  d.push_back({"follow_hw_left", true, sigue_hw});
  d.push_back({"now_onroad", false, [](Icono& i) {
                 i.Caja(18, 3, 27, 29, i.pal.gris);
                 i.Flecha({{5, 28}, {22, 13}, {22, 4}}, i.pal.flecha);
               }});
  d.push_back({"now_offroad", false, [](Icono& i) {
                 i.Caja(18, 3, 27, 29, i.pal.gris);
                 i.Trazo({{22, 28}, {22, 20}}, 4.0, i.pal.flecha);
                 for (int k = 0; k < 3; ++k) {
                   double const t0 = k / 3.0, t1 = t0 + 0.18;
                   i.Trazo({{22 - 14 * t0, 20 - 12 * t0}, {22 - 14 * t1, 20 - 12 * t1}}, 4.0, i.pal.flecha);
                 }
                 i.Flecha({{10, 10}, {5, 5}}, i.pal.flecha);
               }});
  auto bifurca = [](Icono& i) {
    i.Trazo({{16, 18}, {8, 4}}, 4.0, i.pal.gris);
    i.Flecha({{16, 29}, {16, 18}, {24, 5}}, i.pal.flecha);
  };
  d.push_back({"continue_derecha", false, bifurca});
  d.push_back({"continue_izquierda", true, bifurca});
  auto carril_fijo = [](Icono& i) {
    Carriles(i, 11, 21);
    i.Flecha({{26, 29}, {26, 4}}, i.pal.flecha);
  };
  d.push_back({"permanezca_carril_derecho", false, carril_fijo});
  d.push_back({"permanezca_carril_izquierdo", true, carril_fijo});
  char const* const calles_d[] = {"tome_primera_derecha", "tome_segunda_derecha", "tome_tercera_derecha"};
  char const* const calles_i[] = {"tome_primera_izquierda", "tome_segunda_izquierda", "tome_tercera_izquierda"};
  for (int k = 1; k <= 3; ++k) {
    d.push_back({calles_d[k - 1], false, [k](Icono& i) { Calle(i, k); }});
    d.push_back({calles_i[k - 1], true, [k](Icono& i) { Calle(i, k); }});
  }
  auto toma_salida = [](Icono& i) {
    Carriles(i, 5, 12);
    i.Trazo({{17, 18}, {17, 4}}, 4.0, i.pal.gris);
    i.Flecha({{17, 29}, {17, 18}, {27, 7}}, i.pal.flecha);
  };
  d.push_back({"tome_salida_derecha", false, toma_salida});
  d.push_back({"tome_salida_izquierda", true, toma_salida});
  d.push_back({"tome_coja_ferry", false, [](Icono& i) {
                 i.Caja(12, 9, 20, 15, i.pal.flecha);
                 i.Triangulo({4, 15}, {28, 15}, {23, 21}, i.pal.flecha);
                 i.Triangulo({4, 15}, {23, 21}, {9, 21}, i.pal.flecha);
                 for (int k = 0; k < 2; ++k) {
                   std::vector<P> ola;
                   for (int x = 4; x <= 28; x += 2) ola.push_back({static_cast<double>(x), 24.0 + 3 * k + ((x / 2) % 2 ? 1.0 : -1.0)});
                   i.Trazo(ola, 1.5, i.pal.gris);
                 }
               }});
  d.push_back({"waypoint_default", false, [](Icono& i) {
                 i.Triangulo({10, 14}, {22, 14}, {16, 28}, i.pal.rojo);
                 i.Disco({16, 12}, 7.0, i.pal.rojo);
                 i.Disco({16, 12}, 2.5, i.pal.panel);
               }});
  return d;
}

bool Escribe_Navegacion(std::string const& carpeta, char const* zip, Paleta const& paleta) {
  std::string const tmp = carpeta + "/.nav_tmp";
  std::string const orden_limpia = "rm -rf '" + tmp + "' && mkdir -p '" + tmp + "'";
  if (std::system(orden_limpia.c_str()) != 0) return false;
  bool ok = true;
  int rotonda = 0;
  for (Dibujo const& d : Dibujos()) {
    std::string nombre;
    if (d.nombre != nullptr) {
      nombre = d.nombre;
    } else {
      nombre = "Roundpoint" + std::to_string(rotonda / 2 + 1) + (d.espejo ? "_L" : "");
      ++rotonda;
    }
    Icono i(paleta, d.espejo);
    i.Panel();
    d.pinta(i);
    ok = i.Escribe(tmp + "/" + nombre + ".bmp") && ok;
  }
  // Sorted names and no extra attributes, so that the archive changes only with the drawings.
  std::string const orden = "cd '" + tmp + "' && rm -f '../" + zip + "' && touch -d 2020-01-01T00:00:00 *.bmp && " +
                            "ls *.bmp | LC_ALL=C sort | zip -q -X -D '../" + zip + "' -@";
  ok = std::system(orden.c_str()) == 0 && ok;
  std::string const borra = "rm -rf '" + tmp + "'";
  ok = std::system(borra.c_str()) == 0 && ok;
  if (!ok) std::fprintf(stderr, "make_symbols: cannot make %s/%s\n", carpeta.c_str(), zip);
  return ok;
}

bool Escribe_Cielo(std::string const& ruta) {
  TDibIG d;
  if (!d.Crea(kCieloLado, kCieloLado, 24)) return false;
  double const centro = (kCieloLado - 1) / 2.0;
  double const radio = kCieloLado / 2.0;
  for (int y = 0; y < kCieloLado; ++y) {
    for (int x = 0; x < kCieloLado; ++x) {
      double const r = std::hypot(x - centro, y - centro) / radio;
      TColorIG c(225, 235, 245);
      if (r <= 1.0) {
        // 0 at the zenith, 1 at the horizon.
        double const t = r * r;
        c = TColorIG(static_cast<int>(250 - 70 * t), static_cast<int>(252 - 52 * t), 255);
      }
      d.SetPixel(x, y, c, -1);
    }
  }
  DString error;
  if (!d.SaveFile_BMP(ruta.c_str(), error)) {
    std::fprintf(stderr, "make_symbols: %s: %s\n", ruta.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const carpeta = argc > 1 ? argv[1] : "data/symbols";
  bool ok = Escribe_Flecha(carpeta + "/internal/street_arrow.bmp");
  ok = Escribe_Tunel(carpeta + "/internal/tunnel.png") && ok;
  ok = Escribe_Cielo(carpeta + "/internal/satelites.bmp") && ok;
  ok = Escribe_Navegacion(carpeta, "navigation.zip", kDia) && ok;
  ok = Escribe_Navegacion(carpeta, "navigation_night.zip", kNoche) && ok;
  return ok ? 0 : 1;
}
