#include "engine/tracks/punt_vol.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/fichero_zkv.h"
#include "engine/base/temps.h"
#include "engine/base/unidades.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/rect_coord.h"

namespace {

// Memory_Size bases: the record sizes of the stored formats, fixed whatever this build's layout.
constexpr int32_t kTamPunto = 64;
constexpr int32_t kTamTramo = 32;
constexpr int32_t kTamTramoConExtension = 88;
// Altitudes at or below this are no altitude.
constexpr float kAltitudMinima = -999.0f;
// A fix with neither altitude bit set still counts as three-dimensional above this altitude.
constexpr float kAltitudFix = -100.0f;
constexpr int32_t kMagnitudVario = 4;
constexpr double kFactorVario = 0.1;
constexpr char const* kPrefijoCampos = "LXQV FIELD";
constexpr int32_t kLargoPrefijoCampos = 10;

TContenedor* Copia_Adjuntos(TContenedor const* origen) {
  if (origen == nullptr) return nullptr;
  auto* copia = new TContenedor(origen->padre);
  *copia = *origen;
  return copia;
}

// A name component that stays inside its folder.
bool Componente_Seguro(char const* texto) {
  if (texto == nullptr) return true;
  if (std::strstr(texto, "..") != nullptr) return false;
  return std::strpbrk(texto, "\\/:") == nullptr;
}


// Sign, integer part, "." and exactly `decimales` digits, cut rather than rounded, so that a value
// written and read back never grows. A value that is no number is written as the unset -1.
void Pon_Truncado(DString& texto, double valor, int decimales) {
  if (!std::isfinite(valor)) valor = -1.0;
  double const entero = std::trunc(std::fabs(valor));
  double const escala = std::pow(10.0, decimales);
  double fraccion = std::floor((std::fabs(valor) - entero) * escala);
  if (fraccion >= escala) fraccion = escala - 1.0;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%s%.0f.%0*.0f", valor < 0.0 && (entero > 0.0 || fraccion > 0.0) ? "-" : "",
                entero, decimales, fraccion);
  texto += buffer;
}

bool Tramo_Vacio(TDatosTramoTrack const& t) {
  return t.color == -1 && t.nombre.IsEmpty() && t.ancho <= 0 && !(t.ancho_metros > 0.0f) && t.tipo_linea < 0 &&
         t.adjuntos == nullptr;
}

// Altitudes at or below this are written as the no-altitude mark.
constexpr float kAltitudTRKMinima = -1000.0f;
// The stored heading byte holds half the degrees; 255 is unset.
constexpr double kRumboMaximo = 254.0;
}  // namespace

// ---- TDatosTramoTrack ----

TDatosTramoTrack::TDatosTramoTrack(TDatosTramoTrack const& otro) { *this = otro; }

TDatosTramoTrack& TDatosTramoTrack::operator=(TDatosTramoTrack const& otro) {
  if (this == &otro) return *this;
  color = otro.color;
  nombre = otro.nombre;
  ancho = otro.ancho;
  ancho_metros = otro.ancho_metros;
  tipo_linea = otro.tipo_linea;
  delete extension;
  extension = otro.extension != nullptr ? new TRectCoord(*otro.extension) : nullptr;
  delete adjuntos;
  adjuntos = Copia_Adjuntos(otro.adjuntos);
  return *this;
}

TDatosTramoTrack::~TDatosTramoTrack() {
  delete adjuntos;
  delete extension;
}

int32_t TDatosTramoTrack::Memory_Size() {
  int32_t tam = extension != nullptr ? kTamTramoConExtension : kTamTramo;
  tam += nombre.strlen();
  if (adjuntos != nullptr) tam += adjuntos->Memory_Size();
  return tam;
}

// ---- TPuntVol ----

TPuntVol::TPuntVol() { posicion.altitud = TPuntoCoord::kSinAltitud; }

TPuntVol::TPuntVol(TPuntVol const& otro) { *this = otro; }

TPuntVol& TPuntVol::operator=(TPuntVol const& otro) {
  if (this == &otro) return *this;
  posicion = otro.posicion;
  flags = otro.flags;
  satelites = otro.satelites;
  rumbo = otro.rumbo;
  tiempo = otro.tiempo;
  pantalla_x = otro.pantalla_x;
  pantalla_y = otro.pantalla_y;
  proyectado_x = otro.proyectado_x;
  proyectado_y = otro.proyectado_y;
  distancia = otro.distancia;
  auxiliar = otro.auxiliar;
  delete tramo;
  tramo = otro.tramo != nullptr ? new TDatosTramoTrack(*otro.tramo) : nullptr;
  delete adjuntos;
  adjuntos = Copia_Adjuntos(otro.adjuntos);
  return *this;
}

TPuntVol::~TPuntVol() { Free_Extras(); }

void TPuntVol::Free_Extras() {
  delete adjuntos;
  adjuntos = nullptr;
  delete tramo;
  tramo = nullptr;
}

void TPuntVol::Create_Attachments(TElementoGPS* padre) {
  if (adjuntos == nullptr) adjuntos = new TContenedor(padre);
}

bool TPuntVol::Set_Altitude(float valor, float defecto) {
  bool const propia = valor > kAltitudMinima;
  posicion.altitud = propia ? valor : defecto;
  return propia;
}

bool TPuntVol::Attach_File(TStringNomFitx const& fichero, TElementoGPS* padre, bool en_tramo) {
  if (en_tramo && tramo == nullptr) return false;
  TContenedor*& lista = en_tramo ? tramo->adjuntos : adjuntos;
  bool const nueva = lista == nullptr;
  if (nueva) lista = new TContenedor(padre);
  if (lista->Add_File(fichero.c_str(), TFitxCont::kSinClasificar, "") >= 0) return true;
  if (nueva) {
    delete lista;
    lista = nullptr;
  }
  return false;
}

int32_t TPuntVol::Memory_Size() {
  int32_t tam = kTamPunto;
  if (adjuntos != nullptr) tam += adjuntos->Memory_Size();
  if (tramo != nullptr) tam += tramo->Memory_Size();
  return tam;
}

void TPuntVol::Change_Datum(int32_t desde, int32_t hacia) { posicion.Change_Datum(desde, hacia); }

void TPuntVol::Validate_Position() {
  if (!posicion.Is_Plausible()) flags = static_cast<uint8_t>(flags & ~kPosicionValida);
}

bool TPuntVol::Set_Icon(char const* fichero, char const* texto, TElementoGPS* padre) {
  bool const vacio = (fichero == nullptr || *fichero == '\0') && (texto == nullptr || *texto == '\0');
  TFitxCont* icono = adjuntos != nullptr ? adjuntos->Find_File(TFitxCont::kIcono) : nullptr;
  if (vacio) {
    if (icono == nullptr) return true;
    adjuntos->ficheros.Delete_At(adjuntos->ficheros.Find(icono));
    if (adjuntos->ficheros.Count() == 0 && adjuntos->avisos.Count() == 0) {
      delete adjuntos;
      adjuntos = nullptr;
    }
    return true;
  }
  if (icono != nullptr) {
    icono->nom = fichero != nullptr ? fichero : "";
    icono->descripcion = texto != nullptr ? texto : "";
    return true;
  }
  bool const nueva = adjuntos == nullptr;
  Create_Attachments(padre);
  if (adjuntos->Add_File(fichero != nullptr ? fichero : "", TFitxCont::kIcono, texto != nullptr ? texto : "") >= 0) {
    return true;
  }
  if (nueva) {
    delete adjuntos;
    adjuntos = nullptr;
  }
  return false;
}

bool TPuntVol::Set_Icon_Symbol(char const* simbolo, char const* texto, char const* subcarpeta, TElementoGPS* padre) {
  if (simbolo == nullptr || *simbolo == '\0' || !Componente_Seguro(simbolo) || !Componente_Seguro(subcarpeta)) {
    return false;
  }
  DString carpeta = TStringNomFitx::Ret_Path_Exe();
  if (carpeta.strlen() > 0 && carpeta[carpeta.strlen() - 1] != '\\') carpeta += "\\";
  carpeta += "symbols\\";
  if (subcarpeta != nullptr && *subcarpeta != '\0') {
    carpeta += subcarpeta;
    carpeta += "\\";
  }
  carpeta += simbolo;
  carpeta += ".bmp";
  return Set_Icon(carpeta.c_str(), texto, padre);
}

TDibIGyMask* TPuntVol::Point_Icon_Of_Attachments(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  if (adjuntos == nullptr) {
    indice_icono = kIconoPunto;
    return nullptr;
  }
  return adjuntos->GetIcon(indice_icono, fitx_icono);
}

char TPuntVol::Fix_Validity() const {
  bool const base = (flags & kPosicionValida) != 0 && (flags & kFix3) != 0 && (flags & kFix4) != 0;
  bool const altura = (flags & (kAltitudValida | kFix2)) != 0 || posicion.altitud > kAltitudFix;
  return base && altura ? 'A' : 'V';
}

bool TPuntVol::LeeStream(TFicheroStreamElementoGPS& stream, TElementoGPS* padre) {
  if (stream.fichero == nullptr || stream.tipo != TFicheroStreamElementoGPS::kBinario) return false;
  TFicheroZKV& f = *stream.fichero;
  int32_t angulos[2] = {0, 0};
  float altitud = 0.0f;
  double t = 0.0;
  uint8_t con_adjuntos = 0;
  if (!f.LeeTokenBin(angulos, 8, nullptr, 0) || !f.LeeTokenBin(&altitud, 4, nullptr, 0) ||
      !f.LeeTokenBin(&t, 8, nullptr, 0) || !f.LeeTokenBin(&con_adjuntos, 1, nullptr, 0)) {
    return false;
  }
  posicion.Set_Raw(angulos[0], angulos[1]);
  posicion.altitud = altitud;
  tiempo = t;
  if (con_adjuntos == 0) return true;
  delete adjuntos;
  adjuntos = new TContenedor(padre);
  if (adjuntos->LeeStream(stream)) return true;
  delete adjuntos;
  adjuntos = nullptr;
  return false;
}

void TRK_Escape(DString& linea, char const* texto, bool barra) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char const* s = texto != nullptr ? texto : ""; *s != '\0'; ++s) {
    char const c = *s;
    if (c == '%' || c == ';' || c == '\r' || c == '\n' || (barra && c == '|')) {
      auto const b = static_cast<unsigned char>(c);
      linea += '%';
      linea += kHex[b >> 4];
      linea += kHex[b & 15];
    } else {
      linea += c;
    }
  }
}

DString TRK_Unescape(char const* texto) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  DString r;
  for (char const* s = texto != nullptr ? texto : ""; *s != '\0'; ++s) {
    if (*s == '%') {
      int const alto = hex(s[1]);
      int const bajo = alto < 0 ? -1 : hex(s[2]);
      // "%00" is never written (a NUL ends a text) and stays as it is.
      if (bajo >= 0 && (alto | bajo) != 0) {
        r += static_cast<char>(alto * 16 + bajo);
        s += 2;
        continue;
      }
    }
    r += *s;
  }
  return r;
}

// ---- TCampoPuntVol ----

void TPuntVol::Guarda_TRK(DString& linea, int32_t sistema) const {
  linea = "T  ";
  posicion.To_String(linea, " ", sistema);
  TTemps t;
  t.Set_Unix_Seconds(tiempo);
  DString fecha;
  t.Date_Time_Mon_Text_ms(fecha);
  linea += ' ';
  linea += fecha;
  linea += Joined() ? " s " : " N ";
  if (posicion.altitud < kAltitudTRKMinima || !std::isfinite(posicion.altitud)) {
    linea += "-9999";
  } else {
    Pon_Truncado(linea, posicion.altitud, 6);
  }
  linea += " 0 0 0 0 -1000 -1 ";
  linea << static_cast<int>(satelites);
  linea += " -1 ";
  linea << (rumbo == kSinRumbo ? -1 : static_cast<int>(rumbo) * 2);
  if (tramo != nullptr && !Tramo_Vacio(*tramo)) {
    linea += "\r\nt ";
    linea << static_cast<int>(tramo->color);
    linea += '|';
    // A bar in the name would shift the values after it, as a line break or ";" would end the record.
    TRK_Escape(linea, tramo->nombre.c_str(), true);
    linea += '|';
    linea << static_cast<int>(tramo->ancho);
    linea += '|';
    linea << static_cast<int>(tramo->tipo_linea);
    linea += '|';
    Pon_Truncado(linea, tramo->ancho_metros, 6);
  }
  bool const adjuntos_tramo = tramo != nullptr && tramo->adjuntos != nullptr;
  if (adjuntos_tramo || adjuntos != nullptr) {
    linea += "\r\n";
    // The items escaped, so that a ";" of a description does not end the line for the line reader.
    auto lineas = [&linea](TContenedor const& c, char const* letra) {
      for (int32_t i = 0; i < c.ficheros.Count(); ++i) {
        if (!c.ficheros.Exists(i)) continue;
        linea += letra;
        TRK_Escape(linea, c.ficheros[i].Text_Form().c_str(), false);
        linea += "\r\n";
      }
    };
    if (adjuntos_tramo) lineas(*tramo->adjuntos, "A ");
    if (adjuntos != nullptr) lineas(*adjuntos, "a ");
  }
}

bool TPuntVol::Lee_TRK(DString const& linea, int32_t sistema) {
  posicion = TPuntoCoord();
  posicion.altitud = TPuntoCoord::kSinAltitud;
  if (linea.strlen() < 1 || linea[0] != 'T') return false;
  Vector<DString> palabras(0, 20);
  linea.Separa_En_Palabras(" \t", palabras, 20, false);
  int32_t const n = palabras.Count();
  if (n < 6) return false;
  for (int32_t i = 0; i < 6; ++i) {
    if (!palabras.Exists(i)) return false;
  }
  TPuntoCoord p;
  if (!p.Parse_Words(palabras, 1, sistema) || !p.Rellenado()) return false;
  double lon = 0;
  double lat = 0;
  p.Get_Position(lon, lat);
  if (!Posicion_En_Rango(lon, lat)) return false;
  TTemps t;
  if (!t.Read_Date_Mon(palabras[4].c_str()) || !t.Read_Time(palabras[5].c_str())) return false;
  posicion = p;
  posicion.altitud = TPuntoCoord::kSinAltitud;
  tiempo = t.Unix_Seconds();
  flags |= kPosicionValida;
  if (n >= 7 && palabras.Exists(6) && palabras[6].Strcmp("N") == 0) {
    flags &= static_cast<uint8_t>(~kUnido);
  } else {
    flags |= kUnido;
  }
  if (n > 7 && palabras.Exists(7)) {
    double const altitud = palabras[7].atof(false);
    if (std::isfinite(altitud) && altitud > kAltitudTRKMinima && altitud < 1e7) {
      Set_Altitude(static_cast<float>(altitud), TPuntoCoord::kSinAltitud);
    }
  }
  if (n > 14 && palabras.Exists(14)) {
    int const s = palabras[14].atoi();
    satelites = static_cast<int8_t>(s >= -1 && s <= 127 ? s : -1);
  }
  if (n > 16 && palabras.Exists(16)) {
    double const r = palabras[16].atof(false) / 2.0;
    rumbo = std::isfinite(r) && r >= 0.0 && r <= kRumboMaximo ? static_cast<uint8_t>(r) : kSinRumbo;
  }
  return true;
}

bool TPuntVol::Lee_Datos_Tramo(DString const& linea) {
  if (linea.strlen() < 1 || linea[0] != 't') return false;
  DString resto(linea.strlen() > 2 ? linea.c_str() + 2 : "");
  Vector<DString> palabras(0, 8);
  resto.Separa_En_Palabras("|", palabras, 5, true);
  if (tramo == nullptr) tramo = new TDatosTramoTrack();
  auto valor = [&](int32_t i) -> DString const* {
    return i < palabras.Count() && palabras.Exists(i) ? &palabras[i] : nullptr;
  };
  if (DString const* v = valor(0)) tramo->color = v->atoi();
  if (DString const* v = valor(1)) tramo->nombre = TRK_Unescape(v->c_str());
  if (DString const* v = valor(2)) tramo->ancho = static_cast<int16_t>(std::clamp(v->atoi(), -1, 32767));
  if (DString const* v = valor(3)) tramo->tipo_linea = static_cast<int16_t>(std::clamp(v->atoi(), -1, 32767));
  if (DString const* v = valor(4)) {
    double const m = v->atof(false);
    tramo->ancho_metros = std::isfinite(m) && std::fabs(m) < 1e7 ? static_cast<float>(m) : -1.0f;
  }
  return true;
}

bool TCampoPuntVol::Parse(char const* declaracion) {
  campo = -1;
  primera = -1;
  ultima = -1;
  if (declaracion == nullptr || std::strlen(declaracion) < 7) return false;
  auto numero = [&](int desde) {
    char dos[3] = {declaracion[desde], declaracion[desde + 1], '\0'};
    return static_cast<int32_t>(std::atoi(dos));
  };
  primera = numero(0);
  ultima = numero(2);
  char codigo[4] = {declaracion[4], declaracion[5], declaracion[6], '\0'};
  campo = Sensor_Code_To_Field(DString(codigo));
  return campo >= 0;
}

bool TCampoPuntVol::Value_In_Line(char const* linea, double& valor) const {
  if (campo < 0 || linea == nullptr || primera < 1) return false;
  int32_t const largo = static_cast<int32_t>(std::strlen(linea));
  int32_t const ancho = ultima - primera + 1;
  if (largo < primera || ancho <= 0 || ancho >= kAnchoMaximo) return false;
  int32_t const tomar = std::min(ancho, largo - primera + 1);
  char texto[kAnchoMaximo + 1];
  std::memcpy(texto, linea + primera - 1, static_cast<size_t>(tomar));
  texto[tomar] = '\0';
  char* fin = nullptr;
  double const leido = std::strtod(texto, &fin);
  if (fin == texto) return false;
  TEnumTipoMagnitudes const magnitud = Magnitud_Campo(campo);
  valor = Unidades_Engine().Convierte(leido, magnitud, TUnidades::Unidad_Standard_IGC(magnitud),
                                      TUnidades::Unidad_Internacional(magnitud));
  if (magnitud == kMagnitudVario) valor *= kFactorVario;
  return true;
}

TEnumCampo TCampoPuntVol::Add_To_Fields(DString const& linea, TCampos& lista) {
  TEnumCampo id = -1;
  if (linea.strlen() > kLargoPrefijoCampos && linea.strncmp(kPrefijoCampos, kLargoPrefijoCampos) == 0) {
    // Whatever the separator after the prefix, the items follow it.
    DString normal(kPrefijoDeclaracionCampo);
    normal += linea.c_str() + kLargoPrefijoCampos + 1;
    id = Read_Field_Declaration(normal);
  }
  lista.Anyade(id);
  return id;
}

DString TCampoPuntVol::Texto_I(int32_t nombrado) const {
  char columnas[16];
  std::snprintf(columnas, sizeof columnas, "%02d%02d", std::clamp(primera, 0, 99), std::clamp(ultima, 0, 99));
  DString texto(columnas);
  if (campo >= TCampoRegistrado::kPrimerCampo) {
    char codigo[16];
    std::snprintf(codigo, sizeof codigo, ">%02d", std::clamp(nombrado, 0, 99));
    texto += codigo;
  } else {
    DString codigo;
    Field_To_Sensor_Code(campo, codigo);
    texto += codigo;
  }
  return texto;
}

DString Guarda_Registro_I(Vector<TCampoPuntVol> const& campos) {
  DString texto;
  int32_t n = 0;
  for (int32_t i = 0; i < campos.Count(); ++i) {
    if (!campos.Exists(i)) continue;
    ++n;
    if (campos[i].campo < TCampoRegistrado::kPrimerCampo) continue;
    DString linea;
    Write_Field_Declaration(campos[i].campo, linea);
    texto += linea;
    texto += "\r\n";
  }
  if (n == 0) return texto;
  char cuenta[16];
  std::snprintf(cuenta, sizeof cuenta, "I%02d", std::min(n, 99));
  texto += cuenta;
  int32_t nombrado = 0;
  for (int32_t i = 0; i < campos.Count(); ++i) {
    if (!campos.Exists(i)) continue;
    bool const es_nombrado = campos[i].campo >= TCampoRegistrado::kPrimerCampo;
    texto += campos[i].Texto_I(nombrado);
    if (es_nombrado) ++nombrado;
  }
  return texto;
}

int32_t Lee_Registro_I(char const* registro, TCampos const& nombrados, Vector<TCampoPuntVol>& campos) {
  if (registro == nullptr || registro[0] != 'I') return 0;
  int32_t const largo = static_cast<int32_t>(std::strlen(registro));
  if (largo < 3 || !std::isdigit(static_cast<unsigned char>(registro[1])) ||
      !std::isdigit(static_cast<unsigned char>(registro[2]))) {
    return 0;
  }
  int32_t const n = (registro[1] - '0') * 10 + (registro[2] - '0');
  int32_t anyadidos = 0;
  for (int32_t k = 0; k < n && 3 + 7 * (k + 1) <= largo; ++k) {
    char const* d = registro + 3 + 7 * k;
    TCampoPuntVol c;
    if (d[4] == '>') {
      char dos[3] = {d[5], d[6], '\0'};
      int32_t const indice = std::isdigit(static_cast<unsigned char>(dos[0])) ? std::atoi(dos) : -1;
      c.Parse(d);
      if (indice < 0 || indice >= nombrados.Count() || !nombrados.Exists(indice) || nombrados[indice].campo < 0) {
        continue;
      }
      c.campo = nombrados[indice].campo;
    } else if (!c.Parse(d)) {
      continue;
    }
    campos.Add(&c);
    ++anyadidos;
  }
  return anyadidos;
}
