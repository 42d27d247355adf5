// Elevation grid files: the open through the image loader, the header and projection texts its viewer
// supplies, and the grid's catalogue record.

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/base/dstring_numeros.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"

namespace {

constexpr int32_t kVersionRegistro = 3;

// A header-only open keeps the viewer even for a grid small enough to load whole, so that its header
// is all that is read.
constexpr char kOpcionesCabecera[] = "/OnlyHeader /nocache /forcetiles";

// The extra text and the two reserved values of a reader's viewer.
bool Lee_Extra(TVisorGrandesBitmaps& visor, DString& texto, int32_t& a, int32_t& b, DString& error) {
  if (!visor.Read_Extra_Data(texto, error)) return false;
  visor.Consulta_15(a, 0, 0, b);
  return true;
}

// Corners of a header beyond this (in degrees or projected units, metres or feet) describe no place
// on the Earth in any projection the grids use.
constexpr double kMaxCoordenadaCabecera = 1e9;

// A cell step as the grid keeps it, in a float: a text that is no number, or a value beyond a float's
// range, becomes NaN so that the extent refuses it with its own error ("Error in dx or dy value"), as
// it refuses a step that the float rounds to 0.
float Paso_Cabecera(double numero) {
  if (!(std::fabs(numero) <= std::numeric_limits<float>::max())) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(numero);
}

bool Tiene_Opcion(char const* opciones, char const* palabra) {
  if (opciones == nullptr) return false;
  DString texto(opciones);
  texto.Trim();
  return texto.strstr(palabra) >= 0;
}

}  // namespace

bool Tdem::Open(TStringNomFitx const& nombre, DString& error, bool completo) {
  nom = nombre;
  if (!nombre.es_extension("QDEM") && !TListaMapasPlugIn::Global().Can_Read_Elevation(nombre)) {
    Destroy_Reader();
    error = TIdiomaDefGPS::Texto('K', 24);
    error += ' ';
    error += nombre;
    return false;
  }
  return Open_Grid(nombre, error, completo);
}

bool Tdem::Open_Grid(TStringNomFitx const& nombre, DString& error, bool completo) {
  Destroy_Reader();
  auto lector = std::make_unique<TDibIGformat>();
  if (!lector->Lee(nombre.c_str(), error, nullptr, completo ? nullptr : kOpcionesCabecera)) return false;
  DString extra;
  int32_t a = 0;
  int32_t b = 0;
  if (lector->visor != nullptr) {
    if (!Lee_Extra(*lector->visor, extra, a, b, error)) return false;
  } else {
    // The loader read a small grid whole and let its viewer go: the header comes from a second,
    // header-only open.
    TDibIGformat cabecera;
    if (!cabecera.Lee(nombre.c_str(), error, nullptr, kOpcionesCabecera) || cabecera.visor == nullptr) {
      if (error.IsEmpty()) error = "This image has no exta data section";
      return false;
    }
    if (!Lee_Extra(*cabecera.visor, extra, a, b, error)) return false;
  }
  Reserved_A = a;
  Reserved_B = b;
  int const barra = extra.strchr('|');
  if (barra <= 0) return false;
  DString const texto_cabecera = extra.SubString(0, barra);
  DString const texto_proyeccion = extra.SubString(barra + 1, extra.strlen());
  TFicheroZKVdatos cabecera(FZKV_READ | FZKV_TEXT, texto_cabecera.c_str(), texto_cabecera.strlen());
  TFicheroZKVdatos proyeccion(FZKV_READ | FZKV_TEXT, texto_proyeccion.c_str(), texto_proyeccion.strlen());
  if (!Read_Header_Text(cabecera, error) || !Read_Projection(proyeccion, error) || !Compute_Extent(error))
    return false;
  Bounds = TRectIGd(Header_Rect[0], Header_Rect[2], Header_Rect[1], Header_Rect[3]);
  Bounds.Normalize();
  Geo_Extent.Clear();
  TPuntoCoord p;
  if (Projection.Unproject_XY(Header_Rect[0], Header_Rect[1], p, Datum)) Geo_Extent.Extend(p);
  if (Projection.Unproject_XY(Header_Rect[2], Header_Rect[3], p, Datum)) Geo_Extent.Extend(p);
  Geo_Extent.Normalize();
  Apply_Datum();
  Update_Bounds();
  if (completo) Reader = lector.release();
  return true;
}

bool Tdem::Read_Header_Text(TFicheroZKV& fichero, DString& error) {
  Cell_Dx = 1.0f;
  Cell_Dy = 1.0f;
  // A header describes the whole grid: nothing of an earlier one survives it.
  Rows = 0;
  Columns = 0;
  for (double& v : Header_Rect) v = 0.0;
  bool con_abajo = false;
  DString linea;
  fichero.get_linea(linea);
  while (!(linea.IsEmpty() && fichero.Fin_Lectura())) {
    DString limpia(linea);
    limpia.Trim();
    if (!limpia.IsEmpty()) {
      Vector<DString> palabras(2, 2);
      limpia.Separa_En_Palabras(" \t", palabras, 2, false, -1);
      if (palabras.Count() != 2) {
        error = "Error 1 in DEM HDR";
        return false;
      }
      DString clave(palabras[0]);
      clave.Trim();
      clave.A_Mayusculas();
      DString valor(palabras[1]);
      valor.Trim();
      if (valor.IsEmpty()) {
        error = "Error 1 in DEM HDR";
        return false;
      }
      // The value of a numeric key, exponent form included; NaN when the text is not a number.
      double numero = std::numeric_limits<double>::quiet_NaN();
      Datof_Completo(valor.c_str(), true, numero);
      bool const coordenada =
          clave == "ULXMAP" || clave == "XLLCORNER" || clave == "ULYMAP" || clave == "YLLCORNER";
      if (coordenada && !(std::fabs(numero) <= kMaxCoordenadaCabecera)) {
        error = "Error 1 in DEM HDR";
        return false;
      }
      if (clave == "BYTEORDER") {
        DString orden(valor);
        orden.A_Mayusculas();
        if (orden == "I" || orden == "LSBFIRST") {
          Little_Endian = 1;
        } else if (orden == "M" || orden == "LSBLAST") {
          Little_Endian = 0;
        } else {
          error = "Error in BYTEORDER DEM HDR";
          return false;
        }
      } else if (clave == "NROWS") {
        Rows = valor.atoi();
      } else if (clave == "NCOLS") {
        Columns = valor.atoi();
      } else if (clave == "NBANDS") {
        Band_Count = valor.atoi();
      } else if (clave == "NBITS") {
        Sample_Bytes = valor.atoi() / 8;
      } else if (clave == "ULXMAP" || clave == "XLLCORNER") {
        Header_Rect[0] = numero;
      } else if (clave == "ULYMAP") {
        Header_Rect[1] = numero;
      } else if (clave == "YLLCORNER") {
        Header_Rect[3] = numero;
        con_abajo = true;
      } else if (clave == "XDIM") {
        Cell_Dx = Paso_Cabecera(numero);
      } else if (clave == "YDIM") {
        Cell_Dy = Paso_Cabecera(numero);
      } else if (clave == "NODATA" || clave == "NODATA_VALUE") {
        No_Data = std::isfinite(numero) ? static_cast<int32_t>(std::fmax(-2147483648.0, std::fmin(numero, 2147483647.0)))
                                        : No_Data;
      }
      // LAYOUT, BANDROWBYTES, TOTALROWBYTES and keys of other writers (PIXELTYPE, SKIPBYTES ...) say
      // nothing the grid needs.
    }
    fichero.get_linea(linea);
  }
  if (Columns < 1 || Rows < 1) {
    error = "Wrong HDR format, no NROWS or NCOLS defined.";
    return false;
  }
  Header_Rect[2] = Header_Rect[0] + (Columns - 1.0) * static_cast<double>(Cell_Dx);
  if (con_abajo) Header_Rect[1] = Header_Rect[3] + (Rows - 1.0) * static_cast<double>(Cell_Dy);
  else Header_Rect[3] = Header_Rect[1] - (Rows - 1.0) * static_cast<double>(Cell_Dy);
  Header_Extent.esquina1.Set_XY(Header_Rect[0], Header_Rect[1]);
  Header_Extent.esquina2.Set_XY(Header_Rect[2], Header_Rect[3]);
  Header_Extent.valido = true;
  // Until the projection is read the corners have no kind their values belong to, and normalising
  // would clamp projected values as if they were degrees; the extent is normalised once it has one.
  if (!Projection.Is_Empty()) {
    Header_Extent.esquina1.Convert_To_Kind(Projection.Id(), false);
    Header_Extent.esquina2.Convert_To_Kind(Projection.Id(), false);
    Header_Extent.Normalize();
  }
  Geo_Extent.esquina1 = Header_Extent.esquina1;
  Geo_Extent.esquina2 = Header_Extent.esquina2;
  Geo_Extent.valido = true;
  Bounds = TRectIGd(Header_Rect[0], Header_Rect[2], Header_Rect[1], Header_Rect[3]);
  Bounds.Normalize();
  return true;
}

bool Tdem::Read_Projection(TFicheroZKV& fichero, DString& error) {
  int datum = -1;
  if (!Projection.Read_PRJ(fichero, error, datum)) return false;
  Datum = datum;
  if (Projection.Id() == TPuntoCoordE::kTipoUTM) {
    auto const zona = static_cast<int8_t>(Projection.Get_Zone() & 0xFF);
    Header_Extent.esquina1.zona = zona;
    Header_Extent.esquina2.zona = zona;
  }
  return true;
}

void Tdem::Header_Corners() {
  TPuntoCoordE* esquinas[2] = {&Header_Extent.esquina1, &Header_Extent.esquina2};
  for (int i = 0; i < 2; ++i) {
    TPuntoCoordE& e = *esquinas[i];
    // The corners already hold projection units: only their kind changes.
    e.Set_XY(Header_Rect[2 * i], Header_Rect[2 * i + 1]);
    e.Convert_To_Kind(Projection.Id(), false);
    if (Projection.Id() != TPuntoCoordE::kTipoUTM) continue;
    // A zone projection's corners carry its zone and band (the zone code's low and high bytes).
    e.zona = static_cast<int8_t>(Projection.Get_Zone() & 0xFF);
    e.banda = static_cast<char>(Projection.Get_Zone() >> 8);
  }
  Header_Extent.valido = true;
}

bool Tdem::Compute_Extent(DString& error) {
  Header_Corners();
  Header_Extent.Normalize();
  // Columns run left to right; rows may run either way.
  if (!(Cell_Dx >= 1e-6f) || !(std::fabs(Cell_Dy) >= 1e-6f) || !std::isfinite(Cell_Dx) || !std::isfinite(Cell_Dy)) {
    error = "Error in dx or dy value";
    return false;
  }
  Geo_Extent.esquina1 = Header_Extent.esquina1;
  Geo_Extent.esquina2 = Header_Extent.esquina2;
  Geo_Extent.valido = Header_Extent.valido;
  Geo_Extent.Normalize();
  return true;
}

void Tdem::Write_Record(TFicheroZKV& fichero) const {
  fichero << kVersionRegistro << Rows << Columns << static_cast<double>(Cell_Dx) << static_cast<double>(Cell_Dy);
  fichero << Header_Extent.esquina1.x << Header_Extent.esquina1.y << Header_Extent.esquina2.x
          << Header_Extent.esquina2.y;
  DString definicion;
  Projection.Write_Definition(definicion);
  fichero << definicion;
  TDatum const* d = Datums_Engine().Find_Index(Datum_Index());
  fichero << (d != nullptr ? d->nombre.c_str() : "");
  fichero << Reserved_A << Reserved_B;
}

bool Tdem::Read_Record(TFicheroZKV& fichero) {
  int32_t version = 0;
  fichero >> version;
  if (fichero.eof() || version < 1 || version > kVersionRegistro) return false;
  int32_t filas = 0;
  int32_t columnas = 0;
  double dx = 0.0, dy = 0.0, x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  fichero >> filas >> columnas >> dx >> dy >> x1 >> y1 >> x2 >> y2;
  DString definicion;
  DString nombre_datum;
  fichero >> definicion >> nombre_datum;
  int32_t a = 0;
  int32_t b = 0;
  if (version >= 2) fichero >> a;
  if (version >= 3) fichero >> b;
  if (fichero.eof()) return false;
  if (filas < 1 || columnas < 1) return false;
  for (double v : {x1, y1, x2, y2})
    if (!std::isfinite(v)) return false;
  DString error;
  if (!Projection.Read_IMP_Projection(definicion.c_str(), error)) return false;
  int32_t const datum = Datums_Engine().Find_Datum(nombre_datum.c_str());
  if (datum < 0) return false;
  Rows = filas;
  Columns = columnas;
  Cell_Dx = static_cast<float>(dx);
  Cell_Dy = static_cast<float>(dy);
  Datum = datum;
  Reserved_A = a;
  Reserved_B = b;
  Header_Rect[0] = x1;
  Header_Rect[1] = y1;
  Header_Rect[2] = x2;
  Header_Rect[3] = y2;
  if (!Compute_Extent(error)) return false;
  Apply_Datum();
  Update_Bounds();
  return true;
}

bool Tdem::LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                 char const* opciones) {
  bool const sin_bits = solo_cabecera || Tiene_Opcion(opciones, "/nobits");
  if (!Open(nombre, error, !sin_bits)) return false;
  if (!Tiene_Opcion(opciones, "/nofilter")) Create_Relief_Map(true, monitor);
  return true;
}

bool Tdem::Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) {
  if (!Open(nombre, error, true)) return false;
  Create_Relief_Map(true, monitor);
  return true;
}
