// KML documents: placemarks read into waypoint lists and tracks, network links followed one level,
// and waypoint lists, tracks and routes written as a Document.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/item_xml.h"
#include "engine/base/xml_document.h"
#include "engine/base/zip_member_file.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/gps/http_client.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "platform/file_system.h"

namespace {

constexpr char const* kErrorCoordenadas = "Error in <coordinates> tag";
constexpr char const* kEnlaceRechazado = "KML network link refused: ";
constexpr char const* kNombreDescarga = "kml_temporal.kml";
// Room reserved per point in the coordinates text of a line.
constexpr int kCaracteresPorPunto = 45;

bool Descarga_Http(char const* url, char const* fichero, DString& error) {
  THttpClient cliente;
  return cliente.Download_To_File(url, fichero, error, nullptr);
}

// Holds the one download function shared by all link reads. It is returned by reference so that
// Set_KML_Link_Fetcher can replace it in place.
TDescargaEnlaceKML& Descarga() {
  static TDescargaEnlaceKML descarga = Descarga_Http;
  return descarga;
}

// A decimal number and nothing else: optional sign, digits with at most one point, an optional
// exponent. Any other text would read as 0, a point at 0°.
bool Decimal(char const* s, double& valor) {
  if (s == nullptr) return false;
  char const* p = s;
  if (*p == '+' || *p == '-') ++p;
  int digitos = 0;
  while (*p >= '0' && *p <= '9') ++p, ++digitos;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, ++digitos;
  }
  // Digits on either side of the point count together, so "5." and ".5" pass while "-" and "." are
  // refused.
  if (digitos == 0) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  if (*p != '\0') return false;
  valor = DString(s).atof(false);
  // An exponent too large for a double is refused here. By then valor has been overwritten, so
  // callers must not use it after a false return.
  return std::isfinite(valor);
}

// A hexadecimal number of one to eight digits.
bool Hexadecimal(char const* s, uint32_t& valor) {
  if (s == nullptr) return false;
  int n = 0;
  uint32_t v = 0;
  for (char const* p = s; *p != '\0'; ++p, ++n) {
    char const c = *p;
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    // The length test comes before the digit is added: a ninth digit is refused, so v never shifts
    // bits out of its 32. On failure valor keeps its old value.
    if (d < 0 || n >= 8) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  if (n == 0) return false;
  valor = v;
  return true;
}

// Appends the points of one line, ring or part to the placemark's track, made at the first; every
// part after the first starts a segment.
bool Anyade_Linea(char const* texto, TVolGPS*& track, DString& error) {
  std::vector<TPuntoGrados> puntos;
  // The whole text is parsed before the track is touched, so a bad tuple in a later part adds none
  // of that part's points.
  if (!KML_Read_Coordinates(texto, puntos, error)) return false;
  bool const primera = track == nullptr;
  if (track == nullptr) track = new TVolGPS(nullptr);
  // Only a part that finds a track already made breaks the line. With two rings of 4 points, point
  // 4 (counting from 0) loses kUnido and the other points keep their flags.
  bool inicio = !primera;
  for (TPuntoGrados const& g : puntos) {
    auto* p = new TPuntVol();
    p->posicion.Set_Grados(g);
    p->posicion.altitud = g.altitud;
    // Only a filled position can be converted to the other datum. A point without one still enters
    // the track, but with its valid-position flag cleared.
    if (p->posicion.Rellenado()) {
      p->posicion.Change_Datum(0, -1);
    } else {
      p->flags &= static_cast<uint8_t>(~TPuntVol::kPosicionValida);
    }
    p->tiempo = 0;
    if (inicio) {
      p->flags &= static_cast<uint8_t>(~TPuntVol::kUnido);
      inicio = false;
    }
    track->Add_Point(p, -1, false);
  }
  return true;
}

bool Lee_Lineas(TItemXML const& linea, TVolGPS*& track, DString& error) {
  for (int i = 0; i < linea.Num_Children(); ++i) {
    if (!linea.Has_Child(i)) continue;
    TItemXML const& c = linea.Child(i);
    if (c == "coordinates" && !Anyade_Linea(c.valor.c_str(), track, error)) return false;
  }
  return true;
}

// The text of the first "Link"/"href" of the first NetworkLink that has one, or null.
TItemXML const* Href_De_Enlace(TItemXML const& documento) {
  for (int i = 0; i < documento.Num_Children(); ++i) {
    if (!documento.Has_Child(i) || documento.Child(i) != "NetworkLink") continue;
    TItemXML const& enlace = documento.Child(i);
    for (int k = 0; k < enlace.Num_Children(); ++k) {
      if (!enlace.Has_Child(k) || enlace.Child(k) != "Link") continue;
      TItemXML const* href = nullptr;
      TItemXML const& link = enlace.Child(k);
      for (int j = 0; j < link.Num_Children() && href == nullptr; ++j) {
        if (link.Has_Child(j) && link.Child(j) == "href") href = &link.Child(j);
      }
      if (href != nullptr) return href;
    }
  }
  return nullptr;
}

// Reads the first Document child of the root, or the root itself when it has none. When links are
// followed and one with an href is found, the linked document is read in place of this one: the
// placemarks beside the link are not visited.
bool Lee_Documento(TItemXML const& raiz, TStringNomFitx const& nombre, VectorP<TElementoGPS>& elementos,
                   DString& error, TMonitorProc* monitor, bool sigue_enlaces) {
  TItemXML const* documento = nullptr;
  for (int i = 0; i < raiz.Num_Children() && documento == nullptr; ++i) {
    if (raiz.Has_Child(i) && raiz.Child(i) == "Document") documento = &raiz.Child(i);
  }
  if (documento == nullptr) return KML_Read_Container(raiz, elementos, DString(nombre.c_str()), error);
  if (sigue_enlaces) {
    TItemXML const* href = Href_De_Enlace(*documento);
    if (href != nullptr) return KML_Read_NetworkLink(href->valor.c_str(), nombre, elementos, error, monitor);
  }
  return KML_Read_Container(*documento, elementos, DString(nombre.c_str()), error);
}

DString Texto_Color(uint32_t color) {
  char texto[16];
  // Setting the top byte keeps the text at eight digits without a width in the format: 0x0000FF is
  // written as "ff0000ff", not "ff".
  std::snprintf(texto, sizeof texto, "%x", static_cast<unsigned>(color | 0xFF000000u));
  return DString(texto);
}

void Estilo_Linea(TItemXML& placemark, uint32_t color) {
  TItemXML* estilo = placemark.New_Child("Style");
  estilo->atributo = false;
  TItemXML* linea = estilo->New_Child("LineStyle");
  linea->atributo = false;
  linea->Add_Child("color", KML_Color_Text(color).c_str(), false);
}

void Linea(TItemXML& placemark, DString const& coordenadas) {
  TItemXML* linea = placemark.New_Child("LineString");
  linea->atributo = false;
  linea->Add_Child("tessellate", "1", false);
  linea->Add_Child("coordinates", coordenadas.c_str(), false);
}

// Room for the coordinates of n points, so that a long line is written without repeated growth.
void Reserva(DString& texto, int32_t n) {
  // The limit keeps the product within 32 bits: 16777216 points times 45 is 754974720. Beyond it
  // nothing is reserved and the text grows as it is filled.
  if (n <= 0 || n > (1 << 24)) return;
  // Asks for the room, then ends the string at its first character so that the text starts empty.
  texto.pchar(n * kCaracteresPorPunto)[0] = '\0';
}

// A position that is not set has no coordinates to write.
void Anyade_Coordenada(DString& texto, TPuntoCoord const& p) {
  if (!p.Rellenado()) return;
  DString una;
  KML_Coordinate_Text(p, una);
  texto += una;
  // The space separates the tuples; the one left after the last is harmless to a reader that
  // splits on white space.
  texto += " ";
}

}  // namespace

// A null function restores the built-in HTTP download.
void Set_KML_Link_Fetcher(TDescargaEnlaceKML descarga) { Descarga() = descarga != nullptr ? descarga : Descarga_Http; }

// Splits the text on white space into tuples and each tuple on commas, longitude first:
// "2.5,41.25,120" gives longitude 2.5, latitude 41.25, altitude 120. Null or blank text succeeds
// with no points. On failure the points of the earlier tuples remain in puntos, so the result must
// be tested before they are used.
bool KML_Read_Coordinates(char const* texto, std::vector<TPuntoGrados>& puntos, DString& error) {
  Vector<DString> tuplas(0, 64);
  DString(texto != nullptr ? texto : "").Separa_En_Palabras(" \t\r\n", tuplas, -1, false);
  for (int32_t i = 0; i < tuplas.Count(); ++i) {
    if (!tuplas.Exists(i) || tuplas[i].strlen() == 0) continue;
    Vector<DString> v(0, 3);
    tuplas[i].Separa_En_Palabras(",", v, -1, true);
    double lon = 0;
    double lat = 0;
    // Stays in place when a tuple has only two values, marking the point as having no altitude.
    double alt = TPuntoCoord::kSinAltitud;
    // Two values are required and a third, if present, must also be a number; values after the
    // third are ignored. White space inside a tuple breaks it: "2.5, 41.25" fails, since "2.5,"
    // has no second number.
    if (v.Count() < 2 || !v.Exists(0) || !v.Exists(1) || !Decimal(v[0].c_str(), lon) || !Decimal(v[1].c_str(), lat) ||
        (v.Count() >= 3 && (!v.Exists(2) || !Decimal(v[2].c_str(), alt)))) {
      error = kErrorCoordenadas;
      return false;
    }
    puntos.emplace_back(lon, lat, static_cast<float>(alt));
  }
  return true;
}

// Gives back a track, a waypoint or neither, never both, and the caller owns what it gets.
// Children may come in any order, so the name, description and colour are gathered first and
// applied once the loop ends.
bool KML_Read_Placemark(TItemXML const& placemark, TBaliza*& baliza, TVolGPS*& track, DString& error) {
  baliza = nullptr;
  track = nullptr;
  DString nombre;
  DString descripcion;
  bool hay_color = false;
  uint32_t color = 0;
  // A working waypoint filled by any Point child. Each way out of the method either deletes it or
  // hands it over as baliza.
  auto* punto = new TBaliza(nullptr);
  int32_t encontrados = 0;
  for (int i = 0; i < placemark.Num_Children(); ++i) {
    if (!placemark.Has_Child(i)) continue;
    TItemXML const& c = placemark.Child(i);
    bool ok = true;
    if (c == "name") {
      nombre = c.valor;
    } else if (c == "description") {
      descripcion = c.valor;
    } else if (c == "Point") {
      // Values that are no numbers fail as in a line; fewer than two values only note no point.
      if (c.Has_Child(0) && c.Child(0) == "coordinates") {
        DString texto(c.Child(0).valor);
        texto.Saca_EspaciosTabs_AntesDespues();
        Vector<DString> v(0, 3);
        texto.Separa_En_Palabras(",", v, -1, true);
        double x = 0;
        // Checks up to three values here, before the waypoint's own parser sees them; x only
        // receives the result of the test and is not used.
        for (int32_t k = 0; ok && v.Count() >= 2 && k < v.Count() && k < 3; ++k) {
          DString valor = v.Exists(k) ? v[k] : DString();
          valor.Saca_EspaciosTabs_AntesDespues();
          if (!Decimal(valor.c_str(), x)) {
            error = kErrorCoordenadas;
            ok = false;
          }
        }
      }
      int32_t vistos = 0;
      bool descender = true;
      punto->Set_From_GPX_Child(c, vistos, descender);
      // The bits gathered from every Point child are tested together after the loop.
      encontrados |= vistos;
    } else if (c == "Style") {
      for (int k = 0; k < c.Num_Children(); ++k) {
        if (!c.Has_Child(k) || c.Child(k) != "LineStyle") continue;
        TItemXML const* valor = c.Child(k).Find("color");
        uint32_t leido = 0;
        // A colour that cannot be read leaves an earlier one standing; among several readable ones
        // the last wins.
        if (valor != nullptr && Hexadecimal(valor->valor.c_str(), leido)) {
          color = leido;
          hay_color = true;
        }
      }
    } else if (c == "LineString") {
      ok = Lee_Lineas(c, track, error);
    } else if (c == "Polygon") {
      // Only outer rings are taken, each as a separate segment of the same track; inner boundaries
      // are passed over.
      for (int k = 0; ok && k < c.Num_Children(); ++k) {
        if (!c.Has_Child(k) || c.Child(k) != "outerBoundaryIs") continue;
        TItemXML const* anillo = c.Child(k).Find("LinearRing");
        TItemXML const* coordenadas = anillo != nullptr ? anillo->Find("coordinates") : nullptr;
        if (coordenadas != nullptr) ok = Anyade_Linea(coordenadas->valor.c_str(), track, error);
      }
    } else if (c == "MultiGeometry") {
      // Takes only the LineString children of the group, each coordinates text becoming a segment
      // of the one track.
      for (int k = 0; ok && k < c.Num_Children(); ++k) {
        if (c.Has_Child(k) && c.Child(k) == "LineString") ok = Lee_Lineas(c.Child(k), track, error);
      }
    }
    // Everything made so far is freed, including a track begun by an earlier child. The track
    // pointer is cleared because the caller looks at it even after a failure; baliza is still null
    // at this point.
    if (!ok) {
      delete punto;
      delete track;
      track = nullptr;
      return false;
    }
  }
  // A line takes precedence: a placemark with both a line and a point yields only the track.
  if (track != nullptr) {
    delete punto;
    // The name comes from the document and ends up in a file name type, so it passes through
    // Safe_Name_Component first.
    track->nom = TStringNomFitx(Safe_Name_Component(nombre.c_str()).c_str());
    track->comentarios = descripcion;
    // The alpha byte goes: the track colour has none.
    if (hay_color) track->color = TColorIG(static_cast<int>(color & 0x00FFFFFFu));
    track->recalcular = true;
    track->Recalculate(true);
    return true;
  }
  // Both bits of the mask must have been seen: a result of 2 or 4 alone is not enough. The
  // position must be filled as well before its datum is changed.
  if ((encontrados & 6) == 6 && punto->posicion.Rellenado()) {
    punto->posicion.Change_Datum(0, -1);
    punto->nom = nombre;
    punto->descripcion = descripcion;
    baliza = punto;
    return true;
  }
  // A placemark without usable geometry is not an error: the result is true with both outputs
  // null.
  delete punto;
  return true;
}

// Gathers the waypoints of this level in one list called nombre, adds each track as an element of
// its own, then calls itself for each Folder. A false return does not empty elementos: whatever
// was read before the failure is still there.
bool KML_Read_Container(TItemXML const& contenedor, VectorP<TElementoGPS>& elementos, DString const& nombre,
                        DString& error) {
  auto* lista = new TBalizas(nullptr, TBalizas::kSinNombreDefecto);
  lista->nom = TStringNomFitx(nombre.c_str());
  bool ok = true;
  for (int i = 0; ok && i < contenedor.Num_Children(); ++i) {
    if (!contenedor.Has_Child(i) || contenedor.Child(i) != "Placemark") continue;
    TBaliza* baliza = nullptr;
    TVolGPS* track = nullptr;
    ok = KML_Read_Placemark(contenedor.Child(i), baliza, track, error);
    if (baliza != nullptr) {
      baliza->SetPadre(lista);
      // A negative index means the list did not take the waypoint, so it is freed here.
      if (lista->Insert_Waypoint(baliza, -1, false) < 0) delete baliza;
    }
    if (track != nullptr) {
      track->flags |= TElementoGPS::kFlagVacio;
      elementos.Insert(track);
    }
  }
  // The waypoints read before a failure stay with the list.
  if (lista->Numero() > 0) {
    // The extent is computed once, after all the insertions. A list with no waypoints is deleted
    // instead, so a container holding only tracks or folders adds no empty list.
    lista->Recompute_Extent();
    lista->TeGuarde();
    lista->flags |= TElementoGPS::kFlagVacio;
    elementos.Insert(lista);
  } else {
    delete lista;
  }
  if (!ok) return false;
  // Folders wait for a second pass, so the elements of a level come before those nested in it,
  // whatever their order in the document.
  for (int i = 0; i < contenedor.Num_Children(); ++i) {
    if (!contenedor.Has_Child(i) || contenedor.Child(i) != "Folder") continue;
    TItemXML const& carpeta = contenedor.Child(i);
    DString nombre_carpeta;
    for (int k = 0; k < carpeta.Num_Children(); ++k) {
      if (carpeta.Has_Child(k) && carpeta.Child(k) == "name") nombre_carpeta = carpeta.Child(k).valor;
    }
    if (!KML_Read_Container(carpeta, elementos, Safe_Name_Component(nombre_carpeta.c_str()), error)) return false;
  }
  return true;
}

bool KML_Read_NetworkLink(char const* href, TStringNomFitx const& nombre, VectorP<TElementoGPS>& elementos,
                          DString& error, TMonitorProc* monitor) {
  DString const url(href != nullptr ? href : "");
  DString minus(url);
  minus.A_Minusculas();
  bool valido = minus.strncmp("http://", 7) == 0 || minus.strncmp("https://", 8) == 0;
  for (int32_t i = 0; valido && i < url.strlen(); ++i) {
    // The unsigned type matters: as a signed char, bytes above 127 would be negative and be
    // refused along with the spaces and control characters.
    auto const c = static_cast<unsigned char>(url[i]);
    if (c <= ' ' || c == 127) valido = false;
  }
  if (!valido) {
    error = kEnlaceRechazado;
    error += url;
    return false;
  }
  // A private folder for the download, gone with it after the read.
  TStringNomFitx const base = TZipMemberFile::Carpeta_Temporal();
  // mkdtemp replaces the six X's in this very string with a unique ending, so carpeta names the
  // real folder afterwards. The base folder has to exist first, hence the order of the two calls
  // below.
  std::string carpeta = plat::SystemName(base.Nombre_Sistema().c_str()) + "/kmlXXXXXX";
  if (!TFitxUtils::Create_Folder(base, false) || mkdtemp(carpeta.data()) == nullptr) {
    error = "Cannot create a temporary folder for the KML network link";
    return false;
  }
  std::string const fichero = carpeta + "/" + kNombreDescarga;
  TStringNomFitx descargado;
  // The C library calls use the system form of the name, while the downloader and the XML reader
  // take the internal form, so both are kept.
  descargado.Set_Nombre_Sistema(plat::InternalName(fichero.c_str()).c_str());
  DString e;
  bool ok = Descarga()(url.c_str(), descargado.c_str(), e);
  if (!ok) {
    error = e;
    error += ": ";
    error += url;
  } else {
    TXMLDocument documento;
    TItemXML raiz;
    ok = documento.Read_File(descargado, raiz, error, monitor) &&
         Lee_Documento(raiz, nombre, elementos, error, monitor, false);
  }
  // Reached after a failed download or parse as well as after success. The file is removed before
  // the folder that holds it.
  std::remove(fichero.c_str());
  plat::RemoveFolder(carpeta.c_str());
  return ok;
}

bool KML_Read_Document(TItemXML const& raiz, TStringNomFitx const& nombre, VectorP<TElementoGPS>& elementos,
                       DString& error, TMonitorProc* monitor, bool sigue_enlaces) {
  return Lee_Documento(raiz, nombre, elementos, error, monitor, sigue_enlaces);
}

void KML_Coordinate_Text(TPuntoCoord const& posicion, DString& texto) {
  TPuntoCoord p = posicion;
  // Works on a copy, so the element keeps its own datum. This is the reverse of the change made
  // when a point is read, which goes from 0 to -1.
  p.Change_Datum(-1, 0);
  double lon = 0;
  double lat = 0;
  p.Get_Position(lon, lat);
  char b[96];
  float const alt = posicion.altitud;
  // Anything outside these limits is written as a bare pair, which reads back as no altitude. The
  // upper bound also keeps the cast within a 32-bit long. Altitudes are cut toward zero: 123.9
  // becomes 123.
  if (alt > -9000.0f && std::isfinite(alt) && std::fabs(alt) < 1e9f) {
    std::snprintf(b, sizeof b, "%.15f,%.15f,%ld", lon, lat, static_cast<long>(std::trunc(alt)));
  } else {
    std::snprintf(b, sizeof b, "%.15f,%.15f", lon, lat);
  }
  texto = b;
}

DString KML_Color_Text(uint32_t color) { return Texto_Color(color); }

void KML_Write_Waypoint(TItemXML& padre, TBaliza const& baliza) {
  // Tested before the placemark is created, so a waypoint without a position leaves no empty node
  // behind.
  if (!baliza.posicion.Rellenado()) return;
  TItemXML* placemark = padre.New_Child("Placemark");
  placemark->atributo = false;
  placemark->Add_Child("name", baliza.nom.c_str(), false);
  placemark->Add_Child("description", baliza.descripcion.c_str(), false);
  TItemXML* punto = placemark->New_Child("Point");
  punto->atributo = false;
  DString texto;
  KML_Coordinate_Text(baliza.posicion, texto);
  punto->Add_Child("coordinates", texto.c_str(), false);
}

// Builds the whole tree in memory and writes it at the end. Lists become folders of points, tracks
// become one placemark each, and routes become a folder with their points and a line; elements of
// other types are skipped.
bool KML_Write(VectorP<TElementoGPS>& elementos, TStringNomFitx const& nombre, DString& error) {
  TItemXML raiz("kml");
  raiz.atributo = false;
  TItemXML* documento = raiz.New_Child("Document");
  documento->atributo = false;
  documento->Add_Child("name", nombre.nom_fitx_ext(), false);
  for (int32_t i = 0; i < elementos.Count(); ++i) {
    if (!elementos.Exists(i)) continue;
    TElementoGPS& e = elementos[i];
    // Holds the element for reading until the end of this turn of the loop, while its points are
    // copied into the tree.
    TThreadBlockElem lectura(&e, BlockElem_Lectura);
    if (e.Tipo_Obj() == TipoObj_Balizas) {
      auto& lista = static_cast<TBalizas&>(e);
      TItemXML* carpeta = documento->New_Child("Folder");
      carpeta->atributo = false;
      carpeta->Add_Child("name", lista.nom.nom_fitx_ext(), false);
      for (int32_t k = 0; k < lista.Numero(); ++k) {
        if (lista.Existe(k)) KML_Write_Waypoint(*carpeta, lista.Waypoint(k));
      }
    } else if (e.Tipo_Obj() == TipoObj_Track) {
      auto& track = static_cast<TVolGPS&>(e);
      TItemXML* placemark = documento->New_Child("Placemark");
      placemark->atributo = false;
      placemark->Add_Child("name", track.nom.nom_fitx_sinext().c_str(), false);
      placemark->Add_Child("description", track.comentarios.c_str(), false);
      Estilo_Linea(*placemark, track.color.color);
      DString coordenadas;
      Reserva(coordenadas, track.puntos.Count());
      for (int32_t k = 0; k < track.puntos.Count(); ++k) {
        if (track.puntos.Exists(k)) Anyade_Coordenada(coordenadas, track.puntos[k].posicion);
      }
      // All points go into a single LineString, so breaks between the segments of a track are not
      // written.
      Linea(*placemark, coordenadas);
    } else if (e.Tipo_Obj() == TipoObj_Ruta) {
      auto& ruta = static_cast<TRuta&>(e);
      TItemXML* carpeta = documento->New_Child("Folder");
      carpeta->atributo = false;
      carpeta->Add_Child("name", ruta.nom.nom_fitx_ext(), false);
      DString coordenadas;
      Reserva(coordenadas, ruta.Numero());
      for (int32_t k = 0; k < ruta.Numero(); ++k) {
        if (!ruta.Existe(k)) continue;
        KML_Write_Waypoint(*carpeta, ruta.Waypoint(k));
        // One pass feeds both outputs, so the line runs through the waypoints in route order; one
        // without a position is left out of both.
        Anyade_Coordenada(coordenadas, ruta.Waypoint(k).posicion);
      }
      TItemXML* placemark = carpeta->New_Child("Placemark");
      placemark->atributo = false;
      placemark->Add_Child("name", ruta.nom.nom_fitx_sinext().c_str(), false);
      Estilo_Linea(*placemark, ruta.color_linea);
      Linea(*placemark, coordenadas);
    }
  }
  TXMLDocument escritor;
  return escritor.Write_File(nombre, raiz, error);
}
