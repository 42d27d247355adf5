/*
 * Turns the text a GPS receiver sends into a list of satellites plus fix state, and draws that as
 * a status text, signal bars and a sky chart. Lee_Satelites empties and refills the list on every
 * call, either from standard GSV and GSA sentences or, when the text holds a "$ZKVSIRFGSV" line,
 * from that line alone through Lee_Satelites_Sirf_ZKV. Pinta splits its rectangle among three
 * painters, which read the stored state and never parse, so a paint shows whatever the last read
 * left. The sky's background picture is loaded on the first sky paint that has room for it.
 */
#include "engine/gps/mapa_satelites.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/idc.h"
#include "platform/wintypes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCeldas = 12;

// The sentence that starts at `texto`, up to CR, LF, "$" or the end.
DString Sentencia(char const* texto) {
  size_t const n = std::strcspn(texto, "\r\n$");
  DString s;
  s.strncpy(texto, static_cast<int>(n));
  return s;
}

// The readers address fields by fixed position and test some for emptiness, so an empty field has
// to keep its place in `campos`. An empty sentence leaves the vector empty, which the callers'
// count checks then reject.
void Campos(DString const& sentencia, Vector<DString>& campos) {
  campos.Clear(true);
  if (sentencia.strlen() == 0) return;
  sentencia.Separa_En_Palabras(",", campos, -1, true);
}

double Numero(Vector<DString>& campos, int32_t i) { return i < campos.Count() ? campos[i].atof(false) : 0.0; }

// "xxGSV" / "xxGSA" of any talker.
bool Es_Sentencia(char const* p, char const* tipo) {
  // The tests run left to right and stop at a terminator, so a "$" at the very end of the text
  // reads nothing past it. The casts are needed because isupper is undefined for negative char
  // values.
  return std::isupper(static_cast<unsigned char>(p[0])) && std::isupper(static_cast<unsigned char>(p[1])) &&
         std::strncmp(p + 2, tipo, 3) == 0;
}

// Pinta_Barras_Intensidad takes Signal as a percentage of the bar area, so the 0 to 100 range kept
// here bounds the bar's height.
float Limita_Senyal(double s) { return static_cast<float>(std::clamp(s, 0.0, 100.0)); }

// Comparing instead of subtracting gives -1, 0 or 1 without any risk of overflow.
int Compara_PRN(TInfoSatelite const* a, TInfoSatelite const* b, void*) { return (a->PRN > b->PRN) - (a->PRN < b->PRN); }

DString Dos_Digitos(int32_t prn) {
  DString t;
  t.Dsprintf("%02d", prn);
  return t;
}

}  // namespace

TMapaSatelites::TMapaSatelites() : Satellites(12, 12, true) {}

TMapaSatelites::~TMapaSatelites() { Satellites.Clear(true); }

// `position` is only the starting value of Fix_Ok: on the standard path a GSA sentence with enough
// fields replaces it. `dilution` is used by the "$ZKVSIRFGSV" path alone. With no reception or a
// null text the list ends up empty.
void TMapaSatelites::Lee_Satelites(char const* text, bool position, bool receiving, double dilution) {
  Fix_Ok = position;
  Receiving = receiving;
  Satellites.Clear(true);
  if (!receiving || text == nullptr) return;
  if (char const* sirf = std::strstr(text, "$ZKVSIRFGSV")) {
    Lee_Satelites_Sirf_ZKV(sirf, dilution);
    return;
  }
  Vector<DString> campos(24, 24);
  for (char const* p = std::strchr(text, '$'); p != nullptr; p = std::strchr(p + 1, '$')) {
    if (!Es_Sentencia(p + 1, "GSV")) continue;
    Campos(Sentencia(p + 1), campos);
    // Four leading fields and one group of four make eight, the least that can name a satellite.
    // With 20 fields the groups start at 4, 8, 12 and 16; a 21st field starts no whole group and
    // is ignored.
    if (campos.Count() < 8) continue;
    // Only whole groups of four count; a group without PRN names no satellite.
    for (int32_t k = 4; k + 3 < campos.Count(); k += 4) {
      if (campos[k].strlen() == 0) continue;
      auto* s = new TInfoSatelite();
      s->PRN = campos[k].atoi();
      s->Elevation = static_cast<float>(campos[k + 1].atof(false));
      s->Azimuth = static_cast<float>(campos[k + 2].atof(false));
      // The reading is doubled to fill the 0 to 100 scale: 45 is stored as 90, and 50 or more as
      // 100.
      s->Signal = Limita_Senyal(campos[k + 3].atof(false) * 2.0);
      Satellites.Insert(s);
    }
  }
  Elimina_Repetidos();
  // A second pass over the whole text, because the used marks need the finished list: a GSA
  // sentence may stand before the GSV ones.
  for (char const* p = std::strchr(text, '$'); p != nullptr; p = std::strchr(p + 1, '$')) {
    if (!Es_Sentencia(p + 1, "GSA")) continue;
    Campos(Sentencia(p + 1), campos);
    if (campos.Count() >= 18) {
      int32_t const tipo = campos[2].atoi();
      // Type 2 is a 2D fix and 3 a 3D one; 1 means no fix.
      Fix_Ok = tipo > 1;
      Fix_3D = tipo == 3;
      PDOP = Numero(campos, 15);
      HDOP = Numero(campos, 16);
      VDOP = Numero(campos, 17);
      // Fields 3 to 14 are the twelve slots for the PRNs used in the fix, and unused slots are
      // empty. A PRN that no GSV sentence listed matches nothing and adds no satellite.
      for (int32_t i = 3; i <= 14; ++i) {
        if (campos[i].strlen() == 0) continue;
        int32_t const prn = campos[i].atoi();
        for (int32_t j = 0; j < Satellites.Count(); ++j) {
          if (Satellites[j].PRN == prn) Satellites[j].Used = true;
        }
      }
    }
    // The fix keeps one GSA sentence.
    break;
  }
}

void TMapaSatelites::Lee_Satelites_Sirf_ZKV(char const* text, double dilution) {
  Satellites.Clear(true);
  if (text == nullptr) return;
  // The line is cut here rather than with Sentencia, which stops at "$" and would return nothing,
  // since this text begins with one.
  size_t const n = std::strcspn(text, "\r\n");
  DString linea;
  linea.strncpy(text, static_cast<int>(n));
  Vector<DString> campos(64, 64);
  Campos(linea, campos);
  if (campos.Count() < 3) return;
  // The announced count is capped by the whole groups of five present, so the indexes below stay
  // in range: 20 fields hold (20 - 3) / 5 = 3 groups even if field 2 says 12.
  int32_t grupos = std::min<int32_t>(campos[2].atoi(), (campos.Count() - 3) / 5);
  for (int32_t g = 0; g < grupos; ++g) {
    int32_t const k = 3 + 5 * g;
    if (campos[k].atoi() <= 0) continue;
    auto* s = new TInfoSatelite();
    s->PRN = campos[k].atoi();
    s->Elevation = static_cast<float>(campos[k + 1].atof(false));
    s->Azimuth = static_cast<float>(campos[k + 2].atof(false));
    // Unlike the GSV reading, this one is stored without doubling.
    s->Signal = Limita_Senyal(campos[k + 3].atof(false));
    s->Used = campos[k + 4].atoi() != 0;
    Satellites.Insert(s);
  }
  // No dilution is read from this sentence, so the caller's single figure serves for both.
  PDOP = dilution;
  HDOP = dilution;
}

void TMapaSatelites::Elimina_Repetidos() {
  int32_t const n = Satellites.Count();
  if (n < 2) return;
  // A stable order, so that of equal PRNs the earlier sentence's stays.
  std::vector<TInfoSatelite*> orden;
  orden.reserve(static_cast<size_t>(n));
  // Copies are taken because the list is cleared before it is refilled. The result is in ascending
  // PRN order, which also decides the order of the bars.
  for (int32_t i = 0; i < n; ++i) orden.push_back(new TInfoSatelite(Satellites[i]));
  std::stable_sort(orden.begin(), orden.end(),
                   [](TInfoSatelite const* a, TInfoSatelite const* b) { return Compara_PRN(a, b, nullptr) < 0; });
  Satellites.Clear(true);
  for (size_t i = 0; i < orden.size(); ++i) {
    if (i > 0 && orden[i]->PRN == orden[i - 1]->PRN) {
      delete orden[i];
      // The slot is pointed at the entry that was kept, so the next comparison doesn't read a
      // deleted object when three or more share a PRN.
      orden[i] = orden[i - 1];
      continue;
    }
    Satellites.Insert(orden[i]);
  }
}

void TMapaSatelites::Pinta(IDC& dc, TRectIG const& rect, bool /*flag*/) {
  int const x = rect.left;
  int const y = rect.top;
  int const w = rect.right - rect.left;
  int const h = rect.bottom - rect.top;
  dc.SetBrush(TColoresIG::F_White(), 0);
  dc.SetPen(TColoresIG::F_White(), 1, 0);
  // A tall area puts the sky in the upper half, with the text strip and bars below. A wide one
  // puts text and bars on the left: at 400 by 300, m is 199, the text takes the top 30 pixels, and
  // the sky runs from 199 to 400.
  if (w <= h) {
    Pintar_Visor_Valores(dc, TRectIG(x, y + h / 2, x + w, y + h / 2 + 30));
    Pinta_Barras_Intensidad(dc, TRectIG(x, y + h / 2 + 30, x + w, y + h));
    Pinta_Cielo_Satelites(dc, TRectIG(x, y, x + w, y + h / 2));
  } else {
    int const m = w / 2 - 1;
    Pintar_Visor_Valores(dc, TRectIG(x, y, x + m, y + 30));
    Pinta_Barras_Intensidad(dc, TRectIG(x, y + 30, x + m, y + h));
    Pinta_Cielo_Satelites(dc, TRectIG(x + m, y, x + w, y + h));
  }
}

void TMapaSatelites::Pintar_Visor_Valores(IDC& dc, TRectIG const& rect) {
  dc.SetBrush(TColoresIG::F_White(), 0);
  dc.Rectangle(rect);
  TIdiomaMovingmap const& MovingMap = TIdiomaDefGPS::Global().MovingMap;
  DString t;
  // Missing reception outranks a missing fix, so the fix state shows only while data arrives. The
  // PDOP line is added in all three cases.
  if (!Receiving) {
    t = MovingMap[60];
  } else if (!Fix_Ok) {
    t = MovingMap[61];
  } else {
    t = MovingMap[62];
    t << (Fix_3D ? " 3D" : " 2D");
  }
  t << "\r\nPDOP=" << PDOP;
  dc.SetFont("Arial", 11, 0, 0, 0, 0, false, false, 0.0f);
  dc.SetTextColor(TColoresIG::F_Black());
  dc.SetBkMode(1);
  TRectIG caja = rect;
  dc.DrawTextW(t.c_str(), -1, caja, DT_WORDBREAK, t.GetCodepage());
}

void TMapaSatelites::Pinta_Barras_Intensidad(IDC& dc, TRectIG const& rect) {
  dc.SetBrush(TColoresIG::F_White(), 0);
  dc.Rectangle(rect);
  dc.SetFont("Arial", 11, 0, 0, 0, 0, false, false, 0.0f);
  int const ancho = (rect.right - rect.left) / 6;
  int const fila = (rect.bottom - rect.top) / 2;
  // Twelve pixels of each row are kept for the PRN label under the cell. In a 300 by 120 rectangle
  // a column is 50 wide, a row 60 high and the bar area 48.
  int const area = fila - 12;
  if (ancho <= 0 || area <= 0) return;
  for (int i = 0; i < kCeldas; ++i) {
    int const x0 = rect.left + (i % 6) * ancho;
    int const y0 = rect.top + (i / 6) * fila;
    TRectIG celda(x0 + 2, y0 + 2, x0 + ancho - 2, y0 + area - 2);
    dc.SetBrush(TColorIG(colores_satelites::kCelda), 0);
    dc.SetPen(TColoresIG::F_White(), 1, 0);
    dc.Rectangle(celda);
    dc.Rectangle_Vacio(celda);
    // Cells without a satellite are still drawn, so the grid of two rows of six keeps its shape.
    // Satellites past the twelfth get no bar, though the sky chart shows them.
    if (i >= Satellites.Count()) continue;
    TInfoSatelite const& s = Satellites[i];
    DString const prn = Dos_Digitos(s.PRN);
    dc.SetTextColor(TColoresIG::F_Black());
    dc.SetBkMode(1);
    TRectIG etiqueta(x0 + 2, y0 + area, x0 + ancho, y0 + fila);
    dc.DrawTextW(prn.c_str(), -1, etiqueta, DT_SINGLELINE, 0);
    // The bar grows upwards from the bottom of the area: with 48 pixels, a signal of 50 gives 24.
    // A signal too weak for one pixel leaves just the label.
    int const alto = static_cast<int>(area * s.Signal / 100.0f);
    if (alto <= 0) continue;
    TRectIG barra(celda.left + 1, y0 + area - alto, celda.right - 1, y0 + area);
    dc.SetBrush(TColorIG(s.Used ? colores_satelites::kUsado : colores_satelites::kNoUsado), 0);
    dc.SetPen(TColorIG(colores_satelites::kNoUsado), 1, 0);
    dc.Rectangle(barra);
    dc.Rectangle_Vacio(barra);
  }
}

void TMapaSatelites::Pinta_Cielo_Satelites(IDC& dc, TRectIG const& rect) {
  dc.SetBrush(TColoresIG::F_White(), 0);
  dc.Rectangle(rect);
  int const w = rect.right - rect.left;
  int const h = rect.bottom - rect.top;
  int const cx = rect.left + w / 2;
  int const cy = rect.top + h / 2;
  int const r = std::min(w, h) / 2 - 7;
  if (r <= 0) return;
  // The load is tried once. Picture_Failed remembers a failure, so later paints don't go back to
  // the disk and the chart is drawn without its picture.
  if (!picture_loaded_ && !Picture_Failed) {
    DString nombre = TStringNomFitx::Ret_Path_Exe();
    nombre << "\\symbols\\internal\\satelites.bmp";
    DString error;
    // The rasterizer copies 16-bit pictures only, top row first.
    picture_loaded_ = ReadFile_BMP(nombre.c_str(), error) && ConvertDIB_Bits(16, 565);
    if (picture_loaded_) SetYDirection(false, 0);
    Picture_Failed = !picture_loaded_;
  }
  if (picture_loaded_ && Width() > 0 && AHeight() > 0) {
    dc.StretchDIBits(TRectIG(cx - r, cy - r, cx + r, cy + r), TRectIG(0, 0, Width(), AHeight()), *this, 0xCC0020);
  }
  dc.SetPen(TColoresIG::F_Black(), 1, 1);
  // The outer circle is the horizon and the centre the zenith; the inner circle, at half the
  // radius, marks 45 degrees of elevation.
  dc.Circle(TPointIG(cx, cy), static_cast<float>(r / 2));
  dc.Circle(TPointIG(cx, cy), static_cast<float>(r));
  dc.Line(cx - r, cy, cx + r, cy);
  dc.Line(cx, cy - r, cx, cy + r);

  dc.SetFont("Arial", 12, 0, 0, 0, 0, false, false, 0.0f);
  dc.SetTextColor(TColoresIG::F_Black());
  dc.SetBkColor(TColoresIG::F_White());
  dc.SetBkMode(2);
  TSizeIG const n = dc.GetTextExtent("N", 1, 0);
  // All four letters use the size of "N" as their box; DT_NOCLIP lets a wider one such as "W" show
  // whole.
  auto Letra = [&](char const* letra, int x, int y) {
    TRectIG caja(x, y, x + n.cx, y + n.cy);
    dc.DrawTextW(letra, 1, caja, DT_SINGLELINE | DT_NOCLIP, 0);
  };
  Letra("N", cx - n.cx / 2, cy - r - n.cy);
  Letra("S", cx - n.cx / 2 + 2, cy + r);
  Letra("W", cx - r - n.cx - 3, cy - n.cy / 2);
  Letra("E", cx + r + 1, cy - n.cy / 2);

  dc.SetFont("Arial", 11, 0, 0, 0, 0, false, false, 0.0f);
  for (int32_t i = 0; i < Satellites.Count(); ++i) {
    TInfoSatelite const& s = Satellites[i];
    // Azimuth runs clockwise from north, while cos and sin expect an angle counterclockwise from
    // east. With r = 90, azimuth 90 and elevation 30, the angle is 0 and the distance 60, so the
    // point lies 60 pixels right of the centre. The sine is subtracted because screen y grows
    // downwards.
    double const angulo = kPi / 2 - s.Azimuth * kPi / 180.0;
    double const distancia = (90.0 - s.Elevation) * r / 90.0;
    int const px = cx + static_cast<int>(std::cos(angulo) * distancia);
    int const py = cy - static_cast<int>(std::sin(angulo) * distancia);
    DString const prn = Dos_Digitos(s.PRN);
    TSizeIG const t = dc.GetTextExtent(prn.c_str(), -1, 0);
    int const x = px - t.cx / 2 + 3;
    int const y = py - t.cy / 2 + 3;
    // The label's colours tell only whether there is a signal; whether the fix uses the satellite
    // shows in the bars.
    if (s.Signal != 0.0f) {
      dc.SetTextColor(TColoresIG::F_White());
      dc.SetBkColor(TColorIG(colores_satelites::kNoUsado));
      dc.SetBkMode(2);
    } else {
      dc.SetTextColor(TColoresIG::F_Black());
      dc.SetBkMode(1);
    }
    TRectIG caja(x, y, x + t.cx, y + t.cy);
    dc.DrawTextW(prn.c_str(), -1, caja, DT_SINGLELINE | DT_NOCLIP, 0);
  }
}
