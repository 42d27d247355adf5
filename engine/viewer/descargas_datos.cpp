/*
 * Fetches data packages and broadcast channel lists from two servers, treating each answer as text
 * that must pass its checks before use. Package_Download_Body builds the request with
 * Data_List_Url, has Check_Data_List verify the answer, turns the inner lines into targets with
 * Package_File_Line and only then downloads. Data_List_Choice and Data_List_Item_Kind read single
 * entries of a list answer, and the channel functions build, mask and parse the other server's
 * exchange. No state is kept between calls; failures come back as false with an error text.
 */
#include "engine/viewer/descargas_datos.h"

#include <stdlib.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/version_programa.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/http_client.h"
#include "engine/gps/protocolo_kpl.h"
#include "platform/file_system.h"

namespace {

constexpr char kInicioLista[] = "START=QuorvGPS TarvikData";
constexpr char kFinLista[] = "END=QuorvGPS TarvikData";
constexpr char kErrorCanales[] = "Error downloading index chanels from Internet.";
// The server's clock and the device's may differ this much before the device's is taken as wrong.
constexpr double kDiferenciaRelojMaxima = 600.0;

// A null pointer becomes an empty string, so the public functions that read their text through
// this accept null as empty.
std::string S(char const* t) { return t != nullptr ? t : ""; }

// A text shorter than the prefix compares unequal, so callers may cut the prefix off with substr
// once this is true.
bool Empieza(std::string const& s, char const* prefijo) { return s.compare(0, std::strlen(prefijo), prefijo) == 0; }

bool Empieza_Sin_Caso(std::string const& s, char const* prefijo) {
  size_t const n = std::strlen(prefijo);
  return s.size() >= n && strncasecmp(s.c_str(), prefijo, n) == 0;
}

// Lines split at carriage returns and line feeds, empty ones dropped.
std::vector<std::string> Lineas(std::string const& texto) {
  std::vector<std::string> r;
  size_t i = 0;
  while (i < texto.size()) {
    size_t const fin = texto.find_first_of("\r\n", i);
    size_t const hasta = fin == std::string::npos ? texto.size() : fin;
    // A CR LF pair leaves an empty piece between its two characters; dropping it makes both
    // line-end styles give the same line count.
    if (hasta > i) r.push_back(texto.substr(i, hasta - i));
    i = hasta + 1;
  }
  return r;
}

// Words split at any of the separators, empty ones kept, so the positions of a line stay.
std::vector<std::string> Palabras(std::string const& texto, char const* separadores) {
  // An empty text gives one empty word, so the result is never empty and its first word can be
  // read without a size test. For example "a||b" split at "|" gives "a", "" and "b".
  std::vector<std::string> r;
  size_t i = 0;
  for (;;) {
    size_t const fin = texto.find_first_of(separadores, i);
    if (fin == std::string::npos) {
      r.push_back(texto.substr(i));
      return r;
    }
    r.push_back(texto.substr(i, fin - i));
    i = fin + 1;
  }
}

// A whole decimal number, nothing else; false for anything that is not one or does not fit.
bool Numero(std::string const& s, int64_t& valor) {
  // Eighteen characters, a minus sign included, always fit 64 bits, so the conversion below cannot
  // overflow.
  if (s.empty() || s.size() > 18) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
  }
  valor = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

std::string Codifica(char const* valor) { return KPL_Encode_Value(valor).c_str(); }

// An empty folder stays empty instead of becoming a bare separator; Package_File_Line relies on
// this to refuse a folder that is not set.
std::string Anyade_Barra(DString const& carpeta) {
  std::string r = S(carpeta.c_str());
  if (!r.empty() && r.back() != plat::kDirSep) r += plat::kDirSep;
  return r;
}

// One name of a path: not empty, not "." or "..", no separator of either system and no drive mark.
bool Nombre_Simple(std::string const& nombre) {
  if (nombre.empty() || nombre == "." || nombre == "..") return false;
  return nombre.find_first_of("/\\:") == std::string::npos && nombre.find('\0') == std::string::npos;
}

// Only the text after the last dot counts, in either case: "a.EXE" is a program, "a.exe.txt" and a
// name without a dot are not.
bool Es_Programa(std::string const& nombre) {
  size_t const punto = nombre.rfind('.');
  if (punto == std::string::npos) return false;
  std::string const ext = nombre.substr(punto + 1);
  for (char const* p : {"exe", "dll", "so"}) {
    if (strcasecmp(ext.c_str(), p) == 0) return true;
  }
  return false;
}

void Log_Respuesta(char const* respuesta) {
  DString linea(">>>");
  linea << respuesta << "\n";
  Registro_GPS().Log(linea.c_str(), false);
}

// The file into a private folder beside its target, then moved into place, so a cut download leaves
// neither a part file nor a changed target.
bool Descarga_Fichero(THttpClient& cliente, TFicheroPaquete const& f, DString& error, TMonitorProc* monitor) {
  std::string carpeta = f.carpeta.c_str();
  while (!carpeta.empty() && carpeta.back() == plat::kDirSep) carpeta.pop_back();
  // mkdtemp replaces the six X in place, so the template must be a writable string that ends in
  // them. The folder lies inside the target folder, which therefore has to exist already.
  std::string plantilla = plat::SystemName(carpeta.c_str()) + "/.descarga-XXXXXX";
  if (mkdtemp(plantilla.data()) == nullptr) {
    error = "Cannot create a temporary folder in ";
    error << f.carpeta.c_str();
    return false;
  }
  std::string const privada = plat::InternalName(plantilla.c_str());
  std::string const temporal = privada + plat::kDirSep + f.nombre.c_str();
  std::string const destino = std::string(f.carpeta.c_str()) + f.nombre.c_str();
  bool bien = cliente.Download_To_File(f.url.c_str(), temporal.c_str(), error, monitor);
  // A transfer can succeed and still bring the server's error page; it must not replace a good
  // target.
  if (bien && Is_Http_Error_File(temporal.c_str())) {
    error = "Error 404";
    bien = false;
  }
  if (bien && !plat::RenameFile(temporal.c_str(), destino.c_str())) {
    error = "Cannot write ";
    error << destino.c_str();
    bien = false;
  }
  // After a successful move nothing is left under the temporary name and this does nothing. After
  // a failure it removes the partial file, since the private folder must be empty to be removed.
  std::remove(plat::SystemNameRaw(temporal.c_str()).c_str());
  plat::RemoveFolder(privada.c_str());
  return bien;
}

}  // namespace

DString Data_Server_Error(char const* codigo) {
  char const* formato = TIdiomaDefGPS::Formato('H', 262, "%s", "Wrong answer of the data server (%s)");
  char buffer[512];
  // A text longer than the buffer is cut at 511 bytes and still ends in a NUL.
  std::snprintf(buffer, sizeof buffer, formato, codigo);
  return DString(buffer);
}

DString Data_Server_Address(char const* host) {
  std::string const h = S(host);
  if (h.empty()) return DString();
  if (Empieza_Sin_Caso(h, "http://") || Empieza_Sin_Caso(h, "https://")) {
    std::string r = h;
    while (!r.empty() && r.back() == '/') r.pop_back();
    return DString(r.c_str());
  }
  return DString(("http://" + h).c_str());
}

DString Data_List_Url(char const* servidor, char const* tipo, int32_t idioma, char const* dispositivo) {
  // The address goes in as it stands and the path adds its own leading slash, so it should not end
  // in one.
  std::string url = S(servidor) + "/tarvikdata/?version=" + std::to_string(Version_Number());
  url += "&Device_product=Tarvik_iphone";
  url += "&lang=" + std::to_string(idioma);
  url += "&tipo=" + Codifica(tipo);
  url += "&devid=" + Codifica(dispositivo);
  url += "&maps=";
  return DString(url.c_str());
}

bool Check_Data_List(char const* respuesta, bool es_lista, std::vector<DString>& lineas, DString& error,
                     bool& registrar) {
  lineas.clear();
  registrar = false;
  std::string const texto = S(respuesta);
  // Tested before the line count, because an error answer may be a single line and would otherwise
  // be reported as malformed. Everything after the six characters of the prefix is the message,
  // and the answer is not marked for the log.
  if (Empieza(texto, "ERROR=")) {
    error = texto.substr(6).c_str();
    return false;
  }
  std::vector<std::string> const l = Lineas(texto);
  // The start line, the end line and at least one entry; blank lines were dropped and do not
  // count.
  if (l.size() < 3) {
    error = Data_Server_Error(es_lista ? "4" : "5");
    registrar = true;
    return false;
  }
  if (l.front() != kInicioLista || l.back() != kFinLista) {
    error = Data_Server_Error("6");
    registrar = true;
    return false;
  }
  for (auto const& s : l) lineas.emplace_back(s.c_str());
  return true;
}

DString Data_List_Choice(char const* linea) {
  std::string const l = S(linea);
  size_t const barra = l.find('|');
  if (barra == std::string::npos) return DString(l.c_str());
  // The name is shown as it stands; a size that is no number shows as 0, as the C reading gives.
  int64_t tam = std::strtoll(l.c_str() + barra + 1, nullptr, 10);
  char const* const unidades[] = {"bytes", "Kb", "Mb", "Gb"};
  int u = 0;
  // The division drops the remainder. For example 20000000 bytes become 19531 Kb, still above
  // 16384, and then 19 Mb; exactly 16384 stays in bytes.
  while (tam > 16384 && u < 3) {
    tam /= 1024;
    ++u;
  }
  std::string r = l.substr(0, barra) + " (" + std::to_string(tam) + " " + unidades[u] + ")";
  return DString(r.c_str());
}

bool Data_List_Item_Kind(char const* respuesta, int32_t indice, DString& tipo, DString& error) {
  std::vector<std::string> const l = Lineas(S(respuesta));
  if (indice >= 0 && static_cast<size_t>(indice) + 1 < l.size()) {
    std::string linea = l[static_cast<size_t>(indice) + 1];
    size_t const barra = linea.find('|');
    if (barra != std::string::npos) linea.resize(barra);
    std::vector<std::string> const w = Palabras(linea, "=");
    int64_t n = 0;
    // The number in the line must agree with its position, which catches an index that does not
    // belong to this answer. For index 0, "1=MAPS|2000" is cut to "1=MAPS" and gives "MAPS"; a
    // second "=" before the bar makes three words and is refused.
    if (w.size() == 2 && Numero(w[0], n) && n == static_cast<int64_t>(indice) + 1 && !w[1].empty()) {
      tipo = w[1].c_str();
      return true;
    }
  }
  error = Data_Server_Error("7");
  return false;
}

bool Package_File_Line(char const* linea, TCarpetasPaquete const& carpetas, TFicheroPaquete& fichero, DString& error) {
  std::vector<std::string> const w = Palabras(S(linea), "=|");
  // Set in advance so that every early return below reports code "3"; it is emptied only on
  // success.
  error = Data_Server_Error("3");
  if (w.size() != 4) return false;
  std::string const& ruta = w[1];
  std::string const& nombre = w[3];
  struct Prefijo {
    char const* texto;
    DString const* carpeta;
  };
  Prefijo const prefijos[] = {{"/documents/Maps/", &carpetas.mapas},
                              {"/documents/Radars/", &carpetas.radares},
                              {"/documents/Data/", &carpetas.datos}};
  std::string carpeta;
  std::string resto;
  for (auto const& p : prefijos) {
    if (Empieza(ruta, p.texto)) {
      carpeta = Anyade_Barra(*p.carpeta);
      resto = ruta.substr(std::strlen(p.texto));
      break;
    }
  }
  // Another path would put the target name wherever it points: nothing outside the three folders.
  if (carpeta.empty()) return false;
  if (!resto.empty()) {
    for (auto const& parte : Palabras(resto, "/")) {
      // A closing or doubled slash gives an empty word, which names no folder: "eu//fr/" becomes
      // the sub-folders eu and fr.
      if (parte.empty()) continue;
      if (!Nombre_Simple(parte)) return false;
      carpeta += parte + plat::kDirSep;
    }
  }
  if (!Nombre_Simple(nombre) || Es_Programa(nombre) || w[2].empty()) return false;
  // The result is filled only after the last check, so a refused line leaves it untouched.
  fichero.url = w[2].c_str();
  fichero.carpeta = carpeta.c_str();
  fichero.nombre = nombre.c_str();
  error.Vacia();
  return true;
}

bool Package_Download_Body(void* datos, DString& error, TMonitorProc* monitor) {
  auto* p = static_cast<TPeticionPaquete*>(datos);
  if (p->servidor.IsEmpty()) {
    error = "No server configured";
    return false;
  }
  DString respuesta;
  {
    THttpClient cliente("", "", 0);
    DString const url = Data_List_Url(p->servidor.c_str(), p->tipo.c_str(), p->idioma, p->dispositivo.c_str());
    if (!cliente.Download_To_Memory(url.c_str(), respuesta, error, monitor)) return false;
  }
  std::vector<DString> lineas;
  bool registrar = false;
  if (!Check_Data_List(respuesta.c_str(), false, lineas, error, registrar)) {
    if (registrar) Log_Respuesta(respuesta.c_str());
    return false;
  }
  if (monitor != nullptr) monitor->Start(static_cast<int32_t>(lineas.size()));
  // Every line is checked before anything is fetched, so a hostile package writes nothing at all.
  std::vector<TFicheroPaquete> ficheros;
  // The first and last lines are the markers that Check_Data_List has verified; the three-line
  // minimum leaves at least one file line between them.
  for (size_t i = 1; i + 1 < lineas.size(); ++i) {
    TFicheroPaquete f;
    if (!Package_File_Line(lineas[i].c_str(), p->carpetas, f, error)) {
      Log_Respuesta(respuesta.c_str());
      return false;
    }
    ficheros.push_back(f);
  }
  THttpClient cliente("", "", 0);
  // A file that fails is named in the error text and the others are still fetched.
  DString errores;
  for (auto const& f : ficheros) {
    if (monitor != nullptr && monitor->HayStop()) {
      error = TIdiomaDefGPS::Texto('E', 81);
      return false;
    }
    // The folder must exist before Descarga_Fichero makes its private folder inside it.
    if (!TFitxUtils::Create_Folder(TStringNomFitx(f.carpeta.c_str()), false)) {
      error = "Cannot create the folder ";
      error << f.carpeta.c_str();
      return false;
    }
    if (monitor != nullptr) {
      DString texto(TIdiomaDefGPS::Texto('E', 329));
      texto << " " << f.nombre.c_str();
      monitor->Set_Texto_Proceso(texto.c_str());
    }
    DString fallo;
    bool bien;
    {
      TMonitorProcHijo sub(monitor, 1);
      bien = Descarga_Fichero(cliente, f, fallo, monitor != nullptr ? &sub : nullptr);
    }
    if (!bien) {
      // A stop during the transfer also shows up as a failed download; testing for it here ends
      // the whole package with the stop text instead of logging a file error and going on.
      if (monitor != nullptr && monitor->HayStop()) {
        error = TIdiomaDefGPS::Texto('E', 81);
        return false;
      }
      DString linea("Error downloading demo file: ");
      linea << f.url.c_str() << " " << fallo.c_str() << "\n";
      Registro_GPS().Log(linea.c_str(), false);
      errores << fallo << " " << f.url.c_str() << " ";
    } else {
      // Holds only files that reached their final place, and stays filled when the function ends
      // in false.
      p->escritos.emplace_back((std::string(f.carpeta.c_str()) + f.nombre.c_str()).c_str());
    }
    if (monitor != nullptr) monitor->Incre(1);
  }
  if (errores.IsEmpty()) return true;
  std::string texto = errores.c_str();
  // Each failure adds a closing blank, so the last character is always the one to drop.
  texto.pop_back();
  error = texto.c_str();
  return false;
}

// ---- Broadcast channels ----

bool Channel_List_Url(char const* host, int32_t idioma, char const* clave, DString& url, DString& error) {
  std::string h = S(host);
  std::string const pw = S(clave);
  if (h.empty()) {
    error = "No server configured";
    return false;
  }
  if (Empieza_Sin_Caso(h, "http://")) {
    if (!pw.empty()) {
      error = "The private channel password is sent over https only";
      return false;
    }
  } else if (!Empieza_Sin_Caso(h, "https://")) {
    h = (pw.empty() ? "http://" : "https://") + h;
  }
  while (!h.empty() && h.back() == '/') h.pop_back();
  std::string u =
      h + "/broadcast/channel_embedded.php?ver=2&lang=" + std::to_string(idioma) + "&pw=" + Codifica(pw.c_str());
  url = u.c_str();
  return true;
}

DString Url_For_Log(char const* url) {
  std::string u = S(url);
  size_t i = u.find("pw=");
  while (i != std::string::npos) {
    // The name must start a parameter, so a longer name that merely ends in "pw" keeps its value.
    // "?a=1&pw=abc&b=2" becomes "?a=1&pw=***&b=2", and an empty value is masked too, so the log
    // does not show whether a password was given.
    if (i == 0 || u[i - 1] == '&' || u[i - 1] == '?') {
      size_t const fin = u.find('&', i);
      u.replace(i + 3, (fin == std::string::npos ? u.size() : fin) - (i + 3), "***");
    }
    // Goes on after the name just handled, so every match is visited once and the loop ends.
    i = u.find("pw=", i + 3);
  }
  return DString(u.c_str());
}

bool Parse_Channel_List(char const* texto, double ahora, std::vector<TCanalBroadcast>& canales, DString& error) {
  // Emptied first, and filled only after all checks, so a failure always leaves no channels.
  canales.clear();
  std::vector<std::string> l = Lineas(S(texto));
  if (l.empty() || l[0] != "channel_list_version=2") {
    error = kErrorCanales;
    error << " wrong version";
    return false;
  }
  if (l.size() < 2) {
    error = kErrorCanales;
    return false;
  }
  int64_t servidor = 0;
  // The prefix test comes first because substr(6) needs at least six characters. The rest must be
  // digits only; a trailing blank is already a wrong date.
  if (!Empieza(l[1], "fecha=") || !Numero(l[1].substr(6), servidor)) {
    error = kErrorCanales;
    error << " wrong date";
    return false;
  }
  // Works in both directions, with a difference of exactly 600 seconds still accepted.
  if (std::fabs(static_cast<double>(servidor) - ahora) > kDiferenciaRelojMaxima) {
    error = "This PDA seems to have an incorrect time/date. The server time is this: ";
    error << std::to_string(servidor).c_str();
    return false;
  }
  for (size_t i = 2; i < l.size(); ++i) {
    std::vector<std::string> const w = Palabras(l[i], "|");
    // A line without "|" is skipped without an error. Words after the second are ignored:
    // "News|12|x" gives the name "News" and the id "12".
    if (w.size() < 2) continue;
    TCanalBroadcast c;
    c.nombre = w[0].c_str();
    c.id = w[1].c_str();
    canales.push_back(c);
  }
  return true;
}

DString Channel_Choice_Text(std::vector<TCanalBroadcast> const& canales, int32_t privado) {
  // Two channels with ids 12 and 15 and private index 1 give "2,1,12,15,".
  std::string r = std::to_string(canales.size()) + "," + std::to_string(privado) + ",";
  for (auto const& c : canales) r += std::string(c.id.c_str()) + ",";
  return DString(r.c_str());
}
