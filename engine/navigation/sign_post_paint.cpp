/*
 * Lays out and paints a sign: coded words split into lines, each word drawn as a coloured label,
 * plain text or an icon, with an optional picture on the left. NewSignPost stores and measures the
 * content, and Pinta then draws it from those stored sizes, so it has to come second. Both walk
 * the words through Recorre, which keeps measured and painted positions equal. Apart from that,
 * GetDibLaneInfoChar finds the picture for a lane character and remembers the missing ones in a
 * table shared between threads under one lock.
 */
#include "engine/navigation/sign_post_paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/elements/cache_bmp.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "platform/wintypes.h"

namespace {

// '~' parts words on one line; '@' also starts a new line.
constexpr char kSeparadores[] = "~@";
constexpr int kMaxIcono = 16;
constexpr int kTrasIcono = 8;
constexpr int kTrasTexto = 11;
constexpr int kEntreLineas = 2;
constexpr int kAlphaMarco = 176;
// Line of "DivizADI" put before the content of a word of type "4".
constexpr int kLineaSalida = 320;
constexpr int kFormatoPalabra = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
// The raster operation of a plain copy.
constexpr int kCopia = 0;

struct Etiqueta {
  char tipo;
  TColorIG texto;
  TColorIG fondo;
};

// Null for a type outside the table, such as '4'; Recorre then paints the word without a label, in
// the sign's own colour.
Etiqueta const* Color_Etiqueta(char tipo) {
  static Etiqueta const etiquetas[] = {
      {'B', TColoresIG::F_White(), TColoresIG::F_DarkGreen()},
      {'C', TColoresIG::F_White(), TColoresIG::F_LtBlue()},
      {'D', TColoresIG::F_White(), TColoresIG::F_LtRed()},
      {'E', TColoresIG::F_Black(), TColorIG(42495)},
      {'F', TColoresIG::F_Black(), TColoresIG::F_Yellow()},
      {'G', TColoresIG::F_Black(), TColoresIG::F_White()},
      {'H', TColoresIG::F_Black(), TColoresIG::F_White()},
      {'I', TColoresIG::F_Black(), TColoresIG::F_White()},
      {'J', TColoresIG::F_Black(), TColoresIG::F_White()},
  };
  for (Etiqueta const& e : etiquetas) {
    if (e.tipo == tipo) return &e;
  }
  return nullptr;
}

// A name from map data becomes one file-name component or nothing: no folder, no drive, no way up.
bool Componente_Valido(char const* nombre) {
  if (nombre == nullptr || *nombre == 0) return false;
  if (std::strstr(nombre, "..") != nullptr) return false;
  for (char const* p = nombre; *p != 0; ++p) {
    unsigned char const c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

TDibIGyMask* Icono(char const* nombre) {
  if (!Componente_Valido(nombre)) return nullptr;
  DString simbolo("signpost");
  simbolo += nombre;
  return TCacheBMP::Global().Find_Symbol(simbolo.c_str());
}

// A width the context could not measure takes no room.
int Ancho_Texto(IDC& dc, DString const& t) {
  if (t.IsEmpty()) return 0;
  TSizeIG const s = dc.GetTextExtent(t.c_str(), t.strlen(), t.GetCodepage());
  return s.cx > 0 && s.cy >= 0 ? s.cx : 0;
}

// Sums in 64 bits and stops at the top of the range, so 2147483640 + 11 gives 2147483647 instead
// of overflowing.
int Suma(int a, int b) {
  int64_t const s = int64_t{a} + b;
  return s > INT32_MAX ? INT32_MAX : static_cast<int>(s);
}

// ---- Lane pictures ----

TCriticalSection& Seccion_Carriles() {
  static TCriticalSection s;
  return s;
}

// Characters whose picture was found missing, one bit each; under Seccion_Carriles.
uint32_t carriles_fallidos[256 / 32] = {};

// The character becomes part of a file name, so separators, dots, blanks and control characters
// are refused.
bool Caracter_De_Carril(unsigned char c) {
  return c > 0x20 && c != 0x7F && c != '.' && c != '\\' && c != '/' && c != ':';
}

}  // namespace

void TSignPostPaint::Copia(TSignPostPaint const& o) {
  font_creada = o.font_creada;
  dibujo = o.dibujo;
  texto = o.texto;
  texto_origen = o.texto_origen;
  ancho = o.ancho;
  alto = o.alto;
  ancho_dibujo = o.ancho_dibujo;
  alto_dibujo = o.alto_dibujo;
  medio_ancho_dibujo = o.medio_ancho_dibujo;
  medio_alto_dibujo = o.medio_alto_dibujo;
  alto_linea = o.alto_linea;
  font = o.font;
  alto_fuente_ = o.alto_fuente_;
  negrita_ = o.negrita_;
  escala_ = o.escala_;
  max_lineas_ = o.max_lineas_;
  hecho_ = o.hecho_;
  // The words point into partido_, so they are split again from this object's own text rather than
  // copied.
  Parte();
}

// Splits a copy, because Recorre looks up each word's offset in texto, where the separators have
// to remain. Empty text leaves no words.
void TSignPostPaint::Parte() {
  partido_ = texto;
  palabras.Vacia();
  if (!partido_.IsEmpty()) palabras.Lee(partido_, kSeparadores, 0, false);
}

// The font is built with a scale of at least 1, but escala_ keeps the context's raw value, since
// NewSignPost compares against that.
void TSignPostPaint::Crea_Font(IDC& dc, int alto_fuente, bool negrita) {
  font.Create("Arial", alto_fuente, std::max(dc.display_scale, 1), negrita, 1.0f);
  font_creada = true;
  alto_fuente_ = alto_fuente;
  negrita_ = negrita;
  escala_ = dc.display_scale;
}

void TSignPostPaint::NewSignPost(IDC& dc, char const* nuevo, TDibIG* nuevo_dibujo, int alto_fuente, bool negrita,
                                 TColorIG const& color, int max_lineas) {
  CDString const entrada(nuevo != nullptr ? nuevo : "");
  bool const misma_fuente =
      font_creada && alto_fuente == alto_fuente_ && negrita == negrita_ && dc.display_scale == escala_;
  // Compares the text as it came in, not texto, which may hold added separators. The colour is
  // left out because measuring does not use it.
  if (hecho_ && misma_fuente && nuevo_dibujo == dibujo && max_lineas == max_lineas_ &&
      texto_origen == entrada.c_str())
    return;
  if (!misma_fuente) Crea_Font(dc, alto_fuente, negrita);
  dc.SetFont(font);
  texto_origen = entrada.c_str();
  texto = "";
  for (char const* p = entrada.c_str(); *p != 0; ++p) {
    // A '#' gets a line break before it and stays as the next word's type: "B12#Sur" becomes
    // "B12@#Sur", two lines, the second reading "Sur" in the sign's colour.
    if (*p == '#') texto += '@';
    texto += *p;
  }
  Parte();
  dibujo = nuevo_dibujo;
  max_lineas_ = max_lineas;
  // Needs the font selected and the words split. It resets ancho and alto, so the picture's size
  // is added afterwards.
  Recorre(dc, false, TPointIG(0, 0), color, max_lineas);
  ancho_dibujo = alto_dibujo = medio_ancho_dibujo = medio_alto_dibujo = 0;
  if (dibujo != nullptr && dibujo->Width() > 0 && dibujo->AHeight() > 0) {
    int const escala = std::max(dc.display_scale, 1);
    ancho_dibujo = dibujo->Width();
    alto_dibujo = dibujo->AHeight();
    // The picture is shown at half size times the display scale: 60 wide gives 30 at scale 1 and
    // 60 at scale 2.
    medio_ancho_dibujo = static_cast<int>(int64_t{ancho_dibujo} * escala / 2);
    medio_alto_dibujo = static_cast<int>(int64_t{alto_dibujo} * escala / 2);
    ancho = Suma(ancho, medio_ancho_dibujo);
    alto = std::max(alto, medio_alto_dibujo);
  }
  hecho_ = true;
}

void TSignPostPaint::Recorre(IDC& dc, bool pinta, TPointIG const& origen, TColorIG const& color, int max_lineas) {
  int const escala = std::max(dc.display_scale, 1);
  if (!pinta) {
    // A font height given as a negative character height still measures its lines downwards.
    alto_linea = static_cast<int>(std::min<int64_t>(std::abs(int64_t{alto_fuente_}) * escala, kMaxIcono * 64));
    ancho = alto = 0;
  }
  int const n = palabras.n > 0 ? palabras.n : 0;
  int x = 0;
  int y = 0;
  int linea = 0;
  char const* base = partido_.c_str();
  int lineas_cerradas = 0;
  auto cierra = [&]() {
    if (!pinta) ancho = std::max(ancho, x);
    ++lineas_cerradas;
    y = Suma(y, alto_linea + kEntreLineas);
    x = 0;
  };
  for (int i = 0; i < n; ++i) {
    CDString const palabra = palabras[i];
    char const* p = palabra.c_str();
    if (p == nullptr || *p == 0) continue;
    // The separator before the word, read in the unsplit text at the word's place.
    ptrdiff_t const desde = p - base;
    // In "B12@C7" the second word lies at offset 4 and texto[3] is '@', so it opens a line.
    bool const nueva_linea = i > 0 && desde > 0 && texto.c_str()[desde - 1] == '@';
    if (nueva_linea) {
      // Zero or less means no limit. With a limit of 2 the first break passes and the second ends
      // the walk.
      if (max_lineas > 0 && linea + 1 >= max_lineas) break;
      cierra();
      ++linea;
    }
    char const tipo = p[0];
    char const* contenido = p + 1;
    if (tipo == '6') {
      TDibIGyMask* icono = Icono(contenido);
      if (icono == nullptr || icono->Width() <= 0 || icono->Height() <= 0) continue;
      // Each side is capped on its own: a 32 by 16 icon is squeezed to 16 by 16, while a 12 by 10
      // one keeps its size.
      int const w = std::min(icono->Width(), kMaxIcono);
      int const h = std::min(icono->Height(), kMaxIcono);
      if (pinta) {
        TRectIG const destino(origen.x + x, origen.y + y, origen.x + x + w, origen.y + y + h);
        dc.StretchDIBits_Mask(destino, TRectIG(0, 0, icono->Width(), icono->Height()), *icono);
      } else {
        alto_linea = std::max(alto_linea, h);
      }
      x = Suma(x, w + kTrasIcono);
      continue;
    }
    DString t;
    if (tipo == '4') t = TIdiomaDefGPS::Texto('E', kLineaSalida);
    t += contenido;
    int const w = Ancho_Texto(dc, t);
    if (w <= 0) continue;
    if (pinta) {
      Etiqueta const* e = Color_Etiqueta(tipo);
      if (e != nullptr) {
        dc.SetBkMode(2);
        dc.SetBkColor(e->fondo);
        dc.SetTextColor(e->texto);
      } else {
        // Set again for each word, or a label before it would leave its background and text colour
        // behind.
        dc.SetBkMode(1);
        dc.SetTextColor(color);
      }
      TRectIG r(origen.x + x, origen.y + y, Suma(origen.x + x, w), Suma(origen.y + y, alto_linea));
      dc.DrawTextW(t.c_str(), t.strlen(), r, kFormatoPalabra, t.GetCodepage());
    }
    x = Suma(x, Suma(w, kTrasTexto));
  }
  if (!pinta && n > 0) {
    // No separator follows the last line, so it is closed here. Two lines of height 40 then give 2
    // * (40 + 2) = 84.
    cierra();
    // Every line is painted at the sign's one line height, raised by an icon on any line, so the
    // height counts each line at that height: a tall icon on a later line never paints past the frame.
    alto = static_cast<int>(std::min<int64_t>(int64_t{lineas_cerradas} * (alto_linea + kEntreLineas), INT32_MAX));
  }
}

void TSignPostPaint::Pinta(IDC& dc, TPointIG const& punto, bool translucido, bool marco, int alto_fuente, int negrita,
                           TColorIG const& color, int max_lineas) {
  if (!font_creada) Crea_Font(dc, alto_fuente, negrita != 0);
  TRectIG const rect(punto.x, punto.y, Suma(punto.x, ancho), Suma(punto.y, alto));
  dc.SetBrush(TColoresIG::F_White(), 0);
  dc.SetPen(TColoresIG::F_LtGray(), 1, 0);
  if (marco && ancho > 0 && alto > 0) {
    if (translucido) {
      dc.RectangleA(rect, kAlphaMarco);
    } else {
      dc.Rectangle(rect);
    }
    dc.Rectangle_Vacio(rect);
  }
  dc.SetFont(font);
  dc.SetTextColor(color);
  dc.SetTextAlign(TA_LEFT);
  dc.SetBkColor(TColoresIG::F_White());
  dc.SetBkMode(marco ? 2 : 1);
  int x = punto.x;
  if (dibujo != nullptr && medio_ancho_dibujo > 0 && medio_alto_dibujo > 0) {
    TRectIG const destino(punto.x, punto.y, punto.x + medio_ancho_dibujo, punto.y + medio_alto_dibujo);
    dc.StretchDIBits(destino, TRectIG(0, 0, dibujo->Width(), dibujo->AHeight()), *dibujo, kCopia);
    // The text moves right by the same width NewSignPost added to ancho, so it stays inside the
    // frame as long as max_lineas matches the value measured with.
    x = Suma(x, medio_ancho_dibujo);
  }
  Recorre(dc, true, TPointIG(x, punto.y), color, max_lineas);
}

TDibIGyMask* TSignPostPaint::GetDibLaneInfoChar(char caracter) {
  unsigned char const c = static_cast<unsigned char>(caracter);
  if (!Caracter_De_Carril(c)) return nullptr;
  uint32_t const bit = 1u << (c % 32);
  {
    TCriticalSectionLock lock(&Seccion_Carriles(), true);
    if ((carriles_fallidos[c / 32] & bit) != 0) return nullptr;
  }
  DString fichero("li-");
  // Capitals get a name of their own, 'A' giving "li-aS.bmp" and 'a' giving "li-a.bmp", so the two
  // stay apart even where file names ignore case.
  if (c >= 'A' && c <= 'Z') {
    fichero += static_cast<char>(c - 'A' + 'a');
    fichero += 'S';
  } else {
    fichero += caracter;
  }
  fichero += ".bmp";
  TDibIGyMask* b = TCacheBMP::Global().Load_Symbol_File("icons_lanes.zip", fichero.c_str());
  if (b != nullptr) return b;
  bool primera = false;
  {
    // The lock is not held while loading, so two threads may miss the same picture; the one that
    // sets the bit first writes the log line. Nothing clears the bit, so the file is not tried
    // again.
    TCriticalSectionLock lock(&Seccion_Carriles(), true);
    primera = (carriles_fallidos[c / 32] & bit) == 0;
    carriles_fallidos[c / 32] |= bit;
  }
  if (primera) {
    DString linea("Icon not found: ");
    linea += fichero;
    linea += "\n";
    RegistraComun(linea.c_str(), false);
  }
  return nullptr;
}
