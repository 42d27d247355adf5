/*
 * Writes a decoded cell as text in a fixed order: the frame and grid, the features with their
 * points, then labels, shared lists, background and cell text. Optional groups appear only when
 * they hold something, so a missing line means an empty group. Every text passes through the
 * escaping helper, which keeps a line break inside a name from splitting a line. Expected files
 * hold this output, so a change of order, spacing or precision changes them too.
 */
#include "tests/support/cell_dump.h"

#include <cstdio>
#include <sstream>

#include "engine/vectormaps/dib_vect.h"

namespace quorv_test {

namespace {

// Null gives a bare dash and an empty text gives two quotes, so the two can be told apart. Quotes,
// backslashes and bytes outside printable ASCII become hex: a quote is written as \x22.
std::string Escapa(char const* t) {
  if (t == nullptr) return "-";
  std::string s = "\"";
  for (; *t; ++t) {
    // Where char is signed, byte 0xE9 would be negative and print as FFFFFFE9; the unsigned
    // conversion gives E9.
    unsigned char const c = static_cast<unsigned char>(*t);
    if (c < 32 || c >= 127 || c == '"' || c == '\\') {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      s += b;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + "\"";
}

}  // namespace

std::string Cell_Dump(TDibVect const& d) {
  std::ostringstream o;
  char b[256];
  // Nine significant digits are enough to tell any two float values apart; a double is rounded to
  // them.
  std::snprintf(b, sizeof b, "frame %.9g %.9g %.9g %.9g unit %.9g\n", d.oeste, d.este, d.sur, d.norte,
                static_cast<double>(d.unidad));
  o << b;
  o << "grid width " << d.ancho_coordenada << " min " << d.min_coordenada << " max " << d.max_coordenada << "\n";
  o << "points " << d.num_puntos << " features " << d.num_features << " longest " << d.feature_mas_larga
    << " names " << d.longitud_nombres << "\n";
  for (int32_t i = 0; i < d.num_features; ++i) {
    TFeatureVect const& f = d.features[i];
    o << "feature " << i << " layer " << f.Layer_Id() << " kind " << f.Kind() << " points " << f.Point_Count()
      << " first " << f.primer_punto << " mode " << f.Name_Mode() << " name " << f.offset_nombre << " "
      << Escapa(d.Name(i)) << " " << Escapa(d.Second_Text(i)) << " " << Escapa(d.Third_Text(i));
    if (f.Road_Id() != kCellNoRoad) {
      o << " road " << f.Road_Id() << " oneway " << f.One_Way() << " b " << f.Flag_B() << " reverse " << f.Reverse()
        << " speed " << f.Speed_Class() << " levels " << f.Start_Level() << " " << f.End_Level() << " tunnel "
        << f.Tunnel();
    }
    o << " subs " << f.Sub_Entry_Count();
    // The count is printed even when there is no list, so brackets are missing only for a null
    // pointer.
    if (f.subentradas != nullptr) {
      o << " [";
      for (int k = 0; k < f.Sub_Entry_Count(); ++k) o << (k ? " " : "") << f.subentradas[k];
      o << "]";
    }
    o << " box " << f.min_x << " " << f.min_y << " " << f.max_x << " " << f.max_y << "\n  xy";
    for (int32_t p = 0; p < f.Point_Count(); ++p) {
      int32_t x = 0, y = 0;
      // Points are indexed across the whole cell: a feature with first point 10 and three points
      // reads 10, 11 and 12.
      d.Packed_Point(f.primer_punto + p, x, y);
      o << " " << x << "," << y;
    }
    o << "\n";
    if (TRegistro3D const* r = f.registro3d) {
      // The int conversion makes the stream print a number even for a byte-sized field, which it
      // would otherwise write as a character.
      o << "  3d top " << r->top << " color " << r->color << " base " << r->base << " d " << r->valor_d << " pairs "
        << r->lista_pares << " p " << r->valor_p << " q " << r->valor_q << " shading " << r->inicio_sombreado
        << " heights " << r->lista_alturas << " e " << int{r->valor_e} << "\n";
    }
  }
  for (int32_t i = 0; i < d.etiquetas.Count(); ++i) {
    TLabelFast const& l = d.etiquetas[i];
    std::snprintf(b, sizeof b, "label %.9g %.9g code %d ", static_cast<double>(l.x), static_cast<double>(l.y),
                  l.codigo);
    o << b << Escapa(l.texto.c_str()) << "\n";
  }
  if (d.num_pares > 0) {
    // The capacity is printed, while num_pares decides how many pairs follow. Pair i lies at 2i
    // and 2i + 1, so two pairs read entries 0 to 3.
    o << "pairs " << d.capacidad_pares << " ranges " << d.rango_pares_1 << " " << d.rango_pares_2 << ":";
    for (int32_t i = 0; i < d.num_pares; ++i) o << " " << d.pares[2 * i] << "," << d.pares[2 * i + 1];
    o << "\n";
  }
  if (d.num_alturas > 0) {
    o << "heights " << d.capacidad_alturas << ":";
    for (int32_t i = 0; i < d.num_alturas; ++i) o << " " << d.alturas[i];
    o << "\n";
  }
  if (d.num_sombreado > 0) {
    o << "shading:";
    for (int32_t i = 0; i < d.num_sombreado; ++i) {
      // Padded to six hex digits, so 255 is written as 0000FF.
      std::snprintf(b, sizeof b, " %06X", d.sombreado[i]);
      o << b;
    }
    o << "\n";
  }
  // Just the size is written, so a difference in the background's pixels does not show here.
  if (d.fondo.GetBits() != nullptr) o << "background " << d.fondo.Width() << "x" << d.fondo.AHeight() << "\n";
  if (!d.texto_celda.IsEmpty()) o << "text " << Escapa(d.texto_celda.c_str()) << "\n";
  o << "3d flag " << int{d.flag_3d} << " memory " << d.Cell_Memory() << "\n";
  return o.str();
}

}  // namespace quorv_test
