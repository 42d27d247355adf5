// The binary record of a map that the catalogue of installed maps keeps, one per map, inside its own
// file: everything the map text holds, with the sub-maps of a hypermap as nested records.

#include <memory>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/item_xml.h"
#include "engine/base/xml_document.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/geo/datum.h"
#include "engine/maps/mapa.h"

namespace {

constexpr int32_t kVersionRegistro = 12;
// Read_Binary accepts versions 9 to 12, while Write_Binary writes only 12. A new trailing field
// needs a higher kVersionRegistro and its own version test at the end of Read_Binary.
constexpr int32_t kVersionMinima = 9;
constexpr int32_t kMaxPuntos = 1000;
// Nested records stop as deep as nested map files do.
constexpr int32_t kMaxAnidamiento = 8;
// Bytes of one calibration point in each form.
constexpr int64_t kBytesPuntoGeografico = 32;
// Four 8-byte values, as in the geographic form, plus the 4-byte zone: 32 + 4 = 36.
constexpr int64_t kBytesPuntoUTM = 36;
// The least a sub-map record takes: its fixed fields and empty strings.
constexpr int64_t kBytesMinimoRegistro = 4 + 4 + 4 + 3 + 3 + 4 + 1 + 4 + 4 + 3 + 3 + 1 + 4 + 4 + 4;

int64_t Quedan(TFicheroZKV& f) { return f.FileSize64() - f.PosActual64(); }

// Reads of the record that never pass its end: once one fails, every later one fails too.
class TLector {
 public:
  explicit TLector(TFicheroZKV& f) : f_(f) {}
  template <typename T>
  TLector& operator>>(T& valor) {
    // The room is checked before the stream is touched, so a short record leaves the value as it
    // was and clears `ok` instead of reading into whatever follows.
    if (ok && Quedan(f_) >= static_cast<int64_t>(sizeof(T))) {
      f_ >> valor;
    } else {
      ok = false;
    }
    return *this;
  }
  TLector& operator>>(bool& valor) {
    uint8_t byte = 0;
    *this >> byte;
    valor = byte != 0;
    return *this;
  }
  // A string is a 2-byte length, the characters and a closing zero: "abc" takes 2 + 3 + 1 = 6
  // bytes and an empty string 3. The text is emptied first, so a failed length read leaves it
  // empty.
  TLector& operator>>(DString& texto) {
    unsigned short n = 0;
    *this >> n;
    texto.Empty();
    if (!ok) return *this;
    if (static_cast<int64_t>(n) + 1 > Quedan(f_)) {
      ok = false;
      return *this;
    }
    char* p = texto.pchar(n);
    ok = f_.LeeBytes(p, n + 1);
    p[n] = 0;
    if (ok) f_.TransformStrCodepage(texto);
    return *this;
  }

  bool ok = true;

 private:
  TFicheroZKV& f_;
};

}  // namespace

// The order and width of the fields must match Read_Binary, because the record carries no tags or
// field sizes. Nothing is rewound on false, so the caller must not keep what was already written
// as a record.
bool TMapa::Write_Binary(TFicheroZKV& f, int32_t flags) {
  try {
    f << static_cast<int32_t>(kVersionRegistro);
    f << Bitmap_Width << Bitmap_Height;
    DString texto;
    Datums_Engine().Datum_Name(texto, Datum);
    f << texto;
    texto.Empty();
    Projection.Write_Definition(texto);
    f << texto;
    // The first point decides the form of all points, since the record holds a single form field;
    // without a first point it is 1.
    int32_t const forma = Calibration.Count() > 0 && Calibration.Exists(0) ? Calibration[0].coord.Tipo() : 1;
    bool const utm = forma == TPuntoCoordE::kTipoUTM;
    f << forma;
    f << (Vector_Attribute != 0);
    bool const poligono = Main_Polygon.puntos.Count() > 0;
    f << static_cast<int32_t>(poligono ? 1 : 0);
    if (poligono && !Main_Polygon.Write_Binary(f, !utm)) return false;
    f << Bits_Per_Pixel;
    f << Image_File << Vector_File;
    f << (Remote != 0);
    TChartBase::Update_Kind_Flags();
    Update_Kind_Flags();
    f << Kind;
    int32_t const n_sub = Hyper_Layers != nullptr ? Hyper_Layers->sub_mapas.Count() : 0;
    f << n_sub;
    for (int32_t i = 0; i < n_sub; ++i) {
      // The count is already written, so a hole cannot be skipped here as it is among the
      // calibration points.
      if (!Hyper_Layers->sub_mapas.Exists(i)) return false;
      if (!Hyper_Layers->sub_mapas[i].Write_Binary(f, flags)) return false;
    }
    // Holes are left out of the count because the writing loop skips them: slots 0, 1 and 3 filled
    // give n = 3, and they are read back as 0, 1 and 2.
    int32_t n = 0;
    for (int32_t i = 0; i < Calibration.Count(); ++i) {
      if (Calibration.Exists(i)) ++n;
    }
    f << n;
    for (int32_t i = 0; i < Calibration.Count(); ++i) {
      if (!Calibration.Exists(i)) continue;
      TPuntoUnion const& p = Calibration[i];
      f << p.pixel_x << p.pixel_y;
      if (utm) {
        TPuntoUTM u;
        // A point that cannot be converted is still written, with default values, so the record
        // keeps the number of points it announced.
        if (!p.coord.Get_UTM(u, Datum)) u = TPuntoUTM();
        f << u.x << u.y << static_cast<int32_t>(u.zona);
      } else {
        TPuntoGrados g(0.0, 0.0);
        p.coord.Get_Grados(g, Datum);
        f << g.lon << g.lat;
      }
    }
    DString imagen;
    if (Bitmap_Data != nullptr) {
      TXMLDocument xml;
      DString error;
      if (!xml.Write_Text(imagen, *Bitmap_Data, error)) return false;
    } else {
      imagen = Bitmap_Data_Text;
    }
    f << imagen;
    // The two closing integers that versions 11 and 12 added, one each; the reader discards them.
    f << static_cast<int32_t>(0) << static_cast<int32_t>(0);
    return true;
  } catch (TErrorTexto const&) {
    return false;
  }
}

// Fills this map in place, so after false it may be partly overwritten. The calibration is not
// fitted here; that remains for the caller.
bool TMapa::Read_Binary(TFicheroZKV& f, DString& error, int32_t profundidad) {
  auto cortado = [&error]() {
    error = "Map record cut short";
    return false;
  };
  TLector r(f);
  int32_t version = 0;
  r >> version;
  if (!r.ok) return cortado();
  if (version < kVersionMinima || version > kVersionRegistro) {
    error = "Version Error ";
    error << version;
    return false;
  }
  // The stream's own version stays: setting it would write it, and nothing of the record (the border
  // has no per-point word) reads differently by it.
  r >> Bitmap_Width >> Bitmap_Height;
  DString texto;
  r >> texto;
  if (!r.ok) return cortado();
  int32_t const datum = Datums_Engine().Find_Datum(texto.c_str());
  if (datum < 0) {
    error = Texto_Datum_Desconocido(texto.c_str());
    return false;
  }
  Datum = datum;
  r >> texto;
  if (!r.ok) return cortado();
  DString error_proyeccion;
  if (!Projection.Read_IMP_Projection(texto.c_str(), error_proyeccion)) {
    error = error_proyeccion.IsEmpty() ? DString("Error reading the map record's projection") : error_proyeccion;
    return false;
  }
  int32_t forma = 0;
  bool atributo = false;
  int32_t poligono = 0;
  r >> forma >> atributo >> poligono;
  if (!r.ok) return cortado();
  bool const utm = forma == TPuntoCoordE::kTipoUTM;
  Vector_Attribute = atributo ? 1 : 0;
  Main_Polygon.Vacia();
  Main_Polygon.puntos.Clear(true);
  if (poligono == 1) {
    // The border is read straight from the stream, past the reader's checks. This works because
    // `r` keeps no position of its own and was tested just before.
    if (!Main_Polygon.Read_Binary(f, !utm)) return cortado();
    Main_Polygon.Update_Extent();
    Main_Polygon.tipo = TPolilineaCoords::kLineaCerrada;
  } else if (poligono != 0) {
    error = "Error in Lee_IMP_Binario zona_util";
    return false;
  }
  bool remoto = false;
  r >> Bits_Per_Pixel >> Image_File >> Vector_File >> remoto >> Kind;
  Remote = remoto ? 1 : 0;
  int32_t n_sub = 0;
  r >> n_sub;
  if (!r.ok) return cortado();
  // A sub-map takes at least 50 bytes, so 1000 remaining bytes allow at most 20. The 64-bit
  // product keeps a huge count from overflowing and passing the test.
  if (n_sub < 0 || static_cast<int64_t>(n_sub) * kBytesMinimoRegistro > Quedan(f)) return cortado();
  if (n_sub > 0) {
    // The outermost record has depth 0, so a record at depth 8 is still read if it has no
    // sub-maps.
    if (profundidad >= kMaxAnidamiento) {
      error = "Map record nested too deep (more than 8 levels)";
      return false;
    }
    if (Hyper_Layers == nullptr) Hyper_Layers = new THyperMapLayers;
    Hyper_Layers->sub_mapas.Clear(true);
    for (int32_t i = 0; i < n_sub; ++i) {
      auto sub = std::make_unique<TMapa>(this);
      // On failure the unique_ptr frees the half-read sub-map, and its error text goes up
      // unchanged; only a complete one is handed to the owning list.
      if (!sub->Read_Binary(f, error, profundidad + 1)) return false;
      Hyper_Layers->sub_mapas.Insert(sub.release());
    }
  }
  int32_t n = 0;
  r >> n;
  if (!r.ok) return cortado();
  if (n < 0 || n > kMaxPuntos) {
    error = "Map record with a wrong number of calibration points: ";
    error << n;
    return false;
  }
  if (static_cast<int64_t>(n) * (utm ? kBytesPuntoUTM : kBytesPuntoGeografico) > Quedan(f)) return cortado();
  while (Calibration.Count() < n) Calibration.Insert(new TPuntoUnion);
  for (int32_t i = 0; i < n; ++i) {
    // A new map already holds two points, which are reused; a hole in the list gets a fresh point
    // before it is indexed.
    if (!Calibration.Exists(i)) Calibration.Insert(new TPuntoUnion, i);
    TPuntoUnion& p = Calibration[i];
    r >> p.pixel_x >> p.pixel_y;
    if (utm) {
      TPuntoUTM u;
      int32_t zona = 0;
      r >> u.x >> u.y >> zona;
      u.zona = static_cast<int8_t>(zona);
      // The record stores no band letter, so one is chosen from the sign of y: 4600000 gives 'T',
      // zero or a negative value 'C'.
      u.banda = u.y > 0 ? 'T' : 'C';
      p.coord.Set_UTM(u);
    } else {
      double lon = 0, lat = 0;
      r >> lon >> lat;
      p.coord.Set_Grados(TPuntoGrados(lon, lat));
    }
  }
  // A version 9 record ends with the points; reading on would take bytes of whatever comes next in
  // the file.
  if (version >= 10) r >> Bitmap_Data_Text;
  if (version >= 11) {
    int32_t reservado = 0;
    r >> reservado;
    if (version >= 12) r >> reservado;
  }
  // One test covers the whole point loop and the tail, because a failed read makes all later ones
  // fail.
  if (!r.ok) return cortado();
  return true;
}
