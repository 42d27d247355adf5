/*
 * Turns an XML description of settings pages into a tree of elements whose fields are listed, read
 * and written through TElementoGPS's property calls. Parse makes a property with an "extype" a
 * TCampoConfigRaro, with its own code per kind, and any other a TCampoConfigAdv, which reaches one
 * setting by section and key or a magnitude's default unit. A page finds the property by field
 * number and passes the call on; the values stay in TConfig::Global(), the unit table and the port
 * list. The tree must be read before its pages answer, with elemento_ligado already set, since
 * properties take that pointer when built. Typed settings make this UI-thread code.
 */
#include "engine/facade/config_manager.h"

#include <cmath>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/xml_document.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campo_registrado.h"
#include "engine/facade/config.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/gps/desc_puerto_serie.h"
#include "engine/gps/protocol_list.h"

namespace {

// Kinds of special properties.
constexpr int32_t kPuertoSerie = 24;
constexpr int32_t kProtocolo = 25;
constexpr int32_t kVelocidad = 26;
constexpr int32_t kDatumPuerto = 27;
constexpr int32_t kSistema = 29;
constexpr int32_t kDatumDisplay = 30;
constexpr int32_t kIdioma = 31;
constexpr int32_t kVoces = 32;
constexpr int32_t kIconoMovingMap = 33;
constexpr int32_t kGeoidePuerto = 34;
constexpr int32_t kZonaHoraria = 42;
constexpr int32_t kDatum = 44;
constexpr int32_t kIconoAnimacion = 45;
constexpr int32_t kVeranoAuto = 46;
constexpr int32_t kCarpetaDatos = 47;
constexpr int32_t kValorElemento = 50;
constexpr int32_t kNavegacionEstatica = 51;
constexpr int32_t kVacio = 52;
// The map folder kinds run without gaps, so that the kind minus 281 is the folder's position in
// "Maps2": 283 is index 2, the third folder. Get_Value, Set_Value and Deletable all take their
// range from these two ends.
constexpr int32_t kCarpetaMapas0 = 281;
constexpr int32_t kCarpetaMapas3 = 284;

// The field whose negative value kind 50 shows as a language line instead of a number.
constexpr TEnumCampo kCampoSinValor = 98;
constexpr int kLineaSinValor = 245;
constexpr int kLineaProducto = 1;

// The tree used without a file: one property, the language choice. Its "extype" is not 0, so Parse
// builds a TCampoConfigRaro and does not look at "type". The root's empty name leaves `nom` as it
// was.
constexpr char const* kArbolIdioma =
    "<TConfigManager name=\"\" upok=\"1\">"
    "<Property name=\"Select Language\" type=\"4\" extype=\"31\"/>"
    "</TConfigManager>";

// An attribute of the item; empty when absent.
DString Atributo(TItemXML const& item, char const* nombre) { return DString(item.Child_Value(nombre).c_str()); }

// Absent or empty reads 0; "0x" numbers are hexadecimal.
int32_t Atributo_Int(TItemXML const& item, char const* nombre) { return Atributo(item, nombre).atoi(); }

// Takes its text by value, so the language marks are replaced in a copy and the caller's text is
// untouched.
DString Traducido(DString texto) {
  TIdiomaDefGPS::Global().Sustituye_Id_Idioma(texto);
  return texto;
}

// `cifras` counts significant digits, not decimals: with 6, 47.123456 becomes "47.1235" and
// 1234567 becomes "1.23457e+06".
void Texto_Real(DString& texto, double numero, int cifras) { texto.Dsprintf("%.*g", cifras, numero); }

// Asked before a number is converted to an integer or stored: converting NaN or an infinity to an
// integer is undefined in C++.
bool Es_Numero(double numero) { return std::isfinite(numero); }

// A folder name with ";" would be split into two folders by the stored list.
bool Carpeta_Valida(TValCampo const& valor, DString& error) {
  // strchr answers a position, negative when the character is absent; a ";" in first place (0) is
  // refused as well.
  if (valor.texto.strchr(';') < 0) return true;
  error = "A folder name cannot hold \";\": ";
  error += valor.texto;
  return false;
}

// A copy of the entry, created with the defaults when it was missing. Changing it has no effect
// until Guarda_Puerto puts it back.
TConfigPuerto Puerto(int32_t aux) { return TConfig::Global().Puertos.Get_Port(aux); }

// Set_Port changes the entry in memory and Save writes the whole list, so both are needed. Callers
// start from Puerto(aux) and change one member, which keeps the other values of the entry.
void Guarda_Puerto(int32_t aux, TConfigPuerto const& entrada) {
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  puertos.Set_Port(aux, entrada);
  puertos.Save();
}

// Each choice carries the datum's catalogue index as its number, so sorting the list afterwards
// does not lose which datum a name belongs to.
void Lista_Datums(VectorP<TValCampo>& lista) {
  TListaDatums const& datums = Datums_Engine();
  DString nombre;
  for (int32_t i = 0; i < datums.Count(); ++i) {
    datums.Datum_Name(nombre, i);
    lista.Insert(new TValCampo(i, nombre.c_str(), nullptr));
  }
  TValCampo::OrdenaValCampo(lista);
}

// An index the catalogue does not know answers false and leaves `valor` as it was.
bool Datum_Valor(int32_t indice, TValCampo& valor) {
  TListaDatums const& datums = Datums_Engine();
  if (indice < 0 || datums.Find_Index(indice) == nullptr) return false;
  valor.numero = indice;
  datums.Datum_Name(valor.texto, indice);
  return true;
}

// The index of a datum the catalogue knows by that name; -1, with the error text, otherwise.
int32_t Busca_Datum(TValCampo const& valor, DString& error) {
  // Datums are chosen by name: the text of `valor` is looked up and its number ignored, so the
  // number from Lista_Datums is not needed to store a choice.
  int32_t const indice = Datums_Engine().Find_Datum(valor.texto.c_str());
  if (indice < 0) {
    error = "Unknown datum: ";
    error += valor.texto;
  }
  return indice;
}

// A language's name as the choice shows it: UTF-8, before the first "|", without "&".
DString Nombre_Idioma(int32_t i) {
  // An index out of range gives an empty name. Fill_Values leaves empty names out of its choices,
  // and Get_Value shows them as no text.
  TIdiomaDefGPS& idioma = TIdiomaDefGPS::Global();
  if (i < 0 || i >= idioma.Numero_Idiomas()) return DString("");
  DString nombre(idioma.Nombre_Idioma(i));
  nombre.ChangeCodepage(TIdiomaDefGPS::kCodepageIdioma);
  int const barra = nombre.strchr('|');
  // A name without "|" is kept whole. For example "&English|en" is cut to "&English" and then
  // loses its "&".
  if (barra >= 0) nombre = nombre.SubString(0, barra);
  nombre.Elimina_Caracter_Todos('&');
  return nombre;
}

DString Nombre_Zona(TTimeZonesZKV const& zona) {
  char16_t nombre[TTimeZonesZKV::kNombre];
  zona.Nombre(nombre);
  DString texto;
  // The code page is set before the UTF-16 name is assigned, so that the assignment converts into
  // it.
  texto.SetCodepage(TIdiomaDefGPS::kCodepageIdioma);
  texto = nombre;
  return texto;
}

// For showing only: Set_Value stores the folder text it is given and does not expand a shortened
// one.
DString Carpeta_Reducida(DString const& carpeta) {
  TStringNomFitx nombre(carpeta);
  nombre.ReducePathMyDocs(true);
  return nombre;
}

// A reference to the setting itself, so an assignment through it is a change of the stored value.
// Any kind other than kIconoAnimacion gets the plain moving map icon, so callers must pass one of
// the two icon kinds.
TstringConfigRtng& Icono_Setting(int32_t extype) {
  TConfig& config = TConfig::Global();
  return extype == kIconoAnimacion ? config.Nom_Bitmap_MovingMapAnim : config.Nom_Bitmap_MovingMap2;
}

}  // namespace

// ---- TCampoConfigBase ----

TCampoConfigBase::~TCampoConfigBase() = default;
// False stands for "no choices of its own"; the page's Get_Lista_Campo then asks TElementoGPS for
// them.
bool TCampoConfigBase::Fill_Values(VectorP<TValCampo>& /*lista*/) { return false; }
bool TCampoConfigBase::Editable() { return true; }
bool TCampoConfigBase::Visible() { return true; }
bool TCampoConfigBase::Deletable() { return false; }
TEnumTipoMagnitudes TCampoConfigBase::Magnitude() { return ::Magnitud_Campo(campo); }
int32_t TCampoConfigBase::Command() { return comanda; }
// A property without a default to go back to does nothing; TCampoConfigAdv overrides this for its
// settings.
void TCampoConfigBase::Reset_Default() {}

// ---- TCampoConfigRaro ----

TEnumTipoMagnitudes TCampoConfigRaro::Magnitud_Tipo(int32_t extype) {
  // The magnitude given to a field when the constructor registers it. Kinds not listed get 0, so a
  // new kind that shows something other than plain text needs its own case.
  switch (extype) {
    case kIconoMovingMap:
    case kIconoAnimacion:
      return 19;
    case kGeoidePuerto:
    case kVeranoAuto:
    case kNavegacionEstatica:
      return 22;
    case kCarpetaDatos:
      return 28;
    default:
      return 0;
  }
}

TCampoConfigRaro::TCampoConfigRaro(int32_t extype, int32_t aux, char const* nombre, TEnumCampo campo_fijo,
                                   TElementoGPS* elemento)
    : elemento(elemento), extype(extype), aux(aux) {
  // A fixed field is used as it is and nothing is registered, so `nombre` is not used. Kind 50
  // asks the bound element for this same field number.
  if (campo_fijo != -1) {
    campo = campo_fijo;
    return;
  }
  DString clave("CnfR::");
  // The key tells apart properties of one kind by `aux`, which is left out when 0: the port
  // property of GPS entry 0 is "CnfR::24" and that of entry 1 is "CnfR::241".
  clave << extype;
  if (aux != 0) clave << aux;
  campo = Register_Named_Field(clave.c_str(), nombre, Magnitud_Tipo(extype), TipoObj_Generico);
}

// The stored name may lack folder and extension. A stored "arrow" is shown as
// "symbols\movingmap\arrow.bmp" under the program folder; an absolute name keeps its folder, and
// an empty one stays empty.
bool TCampoConfigRaro::Get_Icono(TValCampo& valor) {
  TStringNomFitx nombre(Icono_Setting(extype).c_str());
  if (!nombre.IsEmpty() && !nombre.Path_Absoluto()) {
    TStringNomFitx completo;
    completo.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols\\movingmap");
    completo.Set_Path_y_Fitx(completo.c_str(), nombre.c_str());
    nombre = completo;
  }
  if (!nombre.IsEmpty() && CDString(nombre.extension()).is_null()) nombre += ".bmp";
  valor.texto = nombre;
  return true;
}

// The folder is dropped and just the file name with its extension stored, since Get_Icono puts
// "symbols\movingmap" back in front of a name without a path.
bool TCampoConfigRaro::Set_Icono(TValCampo& valor) {
  TStringNomFitx nombre(valor.texto);
  Icono_Setting(extype) = nombre.nom_fitx_ext();
  return true;
}

// Answers true with an empty text when the kind is known but has nothing to show, or when it gives
// just a number, which Retorna_Val_Campo_Global then turns into text. Kinds that have no number
// leave valor.numero as the caller passed it, so it must not be read for them.
bool TCampoConfigRaro::Get_Value(TValCampo& valor, bool /*formato*/) {
  valor.texto.Empty();
  TConfig& config = TConfig::Global();
  switch (extype) {
    case kPuertoSerie: {
      VectorP<TDescPuertoSerie>& lista = Serial_Port_List();
      // The ports are looked for again on the first read and the list reused afterwards, while
      // Fill_Values looks for them each time the choices are opened.
      if (!puertos_rehechos) {
        Fill_Serial_Port_List(lista);
        puertos_rehechos = true;
      }
      TConfigPuerto const entrada = Puerto(aux);
      valor.numero = entrada.Port_Id;
      Port_Display_Name(lista, entrada.Port_Id, valor.texto);
      return true;
    }
    case kProtocolo:
      valor.texto = Puerto(aux).Protocol_Name;
      return true;
    // Shows the speed that the entry's protocol would offer, not blindly the stored one. If the
    // protocol lists 4800 and 9600 with default 4800, a stored 9600 shows 9600, while a stored
    // 19200 or -1 shows 4800. An unknown protocol shows nothing.
    case kVelocidad: {
      TConfigPuerto const entrada = Puerto(aux);
      TProtocolList& protocolos = Protocol_List();
      int32_t const i = protocolos.Find_By_Name(entrada.Protocol_Name.c_str());
      if (i < 0) return true;
      std::vector<int32_t> velocidades;
      int32_t defecto = 0;
      DString texto;
      protocolos[i].Get_Baud_Rates(velocidades, defecto, texto);
      int32_t velocidad = 0;
      if (entrada.Speed > 0) {
        for (int32_t v : velocidades) {
          if (v == entrada.Speed) velocidad = v;
        }
      }
      // A default below 1 does not count as a speed; with no listed match either, text and number
      // are left unset.
      if (velocidad == 0 && defecto >= 1) velocidad = defecto;
      if (velocidad > 0) {
        valor.numero = velocidad;
        valor.texto << velocidad;
      }
      return true;
    }
    case kDatumPuerto:
      // The answer is not needed: an unknown datum leaves the text emptied above, and the property
      // still counts as read.
      Datum_Valor(Puerto(aux).Datum, valor);
      return true;
    case kSistema: {
      int32_t const id = config.Sistema;
      valor.numero = id;
      TProyeccionVirtual* proyeccion = Proyecciones_Engine().Find_By_Id(id);
      // An id without a projection keeps its number and shows no name.
      if (proyeccion != nullptr) valor.texto = proyeccion->Display_Name();
      return true;
    }
    case kDatumDisplay:
      valor.numero = static_cast<int32_t>(config.DatumDisplay);
      Datums_Engine().Display_Datum_Name(valor.texto);
      return true;
    case kDatum:
      valor.numero = static_cast<int32_t>(config.Datum);
      Datums_Engine().Current_Datum_Name(valor.texto);
      return true;
    case kIdioma: {
      int32_t const i = config.num_idioma;
      valor.numero = i;
      valor.texto = Nombre_Idioma(i);
      return true;
    }
    case kVoces:
      valor.texto = "Voces!!!";
      return true;
    case kIconoMovingMap:
    case kIconoAnimacion:
      return Get_Icono(valor);
    case kGeoidePuerto:
      valor.numero = Puerto(aux).Geoid_Correction ? 1 : 0;
      return true;
    case kZonaHoraria: {
      valor.numero = static_cast<int32_t>(config.TimeZoneID);
      TTimeZonesZKV zona;
      // When the zone's record cannot be read the text stays empty, but the number is already set.
      if (Read_Time_Zone_Record(zona)) valor.texto = Nombre_Zona(zona);
      return true;
    }
    case kVeranoAuto:
      valor.numero = config.TimeZoneAutoSummer ? 1 : 0;
      return true;
    case kCarpetaDatos:
      valor.texto = Carpeta_Reducida(config.Data.Folder(0));
      return true;
    // The one kind whose value comes from an element instead of the settings. Without a bound
    // element there is no value, and the element is read anew on each call, so it must live as
    // long as the page is in use.
    case kValorElemento: {
      if (elemento == nullptr) return false;
      bool const hay = elemento->Retorna_Val_Campo_Global(campo, valor, false, true);
      // A negative number in this field means "no value". Just the text is replaced; the number
      // still reaches the caller negative.
      if (hay && campo == kCampoSinValor && valor.numero < 0) valor.texto = TIdiomaDefGPS::Texto('E', kLineaSinValor);
      return hay;
    }
    case kNavegacionEstatica:
      valor.numero = static_cast<int32_t>(config.UseStaticNavigation_p);
      return true;
    case kVacio:
      return true;
    default:
      break;
  }
  if (extype >= kCarpetaMapas0 && extype <= kCarpetaMapas3) {
    int32_t const i = extype - kCarpetaMapas0;
    // A position past the end of the list is shown as an empty text and not as an error, which
    // lets the user fill it in to add a folder.
    if (i < config.Maps2.Count()) valor.texto = Carpeta_Reducida(config.Maps2.Folder(i));
    return true;
  }
  return false;
}

// Each kind reads one part of `valor`: ports, speeds, systems, languages, zones and switches take
// the number; protocols, datums, icons and folders take the text. False means nothing was stored.
// `error` gets a text for an unknown datum, system or zone and for a folder with ";", but not for
// a number that is not finite or a kind without a case.
bool TCampoConfigRaro::Set_Value(TValCampo& valor, DString& error) {
  TConfig& config = TConfig::Global();
  bool const numerico = Es_Numero(valor.numero);
  switch (extype) {
    case kPuertoSerie: {
      if (!numerico) return false;
      TConfigPuerto entrada = Puerto(aux);
      entrada.Port_Id = valor.AsInteger();
      Guarda_Puerto(aux, entrada);
      return true;
    }
    case kProtocolo: {
      TConfigPuerto entrada = Puerto(aux);
      // The name identifies the protocol, so the list index that Fill_Values puts in the choice's
      // number is not used.
      entrada.Protocol_Name = valor.texto;
      Guarda_Puerto(aux, entrada);
      return true;
    }
    case kVelocidad: {
      if (!numerico) return false;
      TConfigPuerto entrada = Puerto(aux);
      entrada.Speed = valor.AsInteger();
      Guarda_Puerto(aux, entrada);
      return true;
    }
    case kDatumPuerto: {
      int32_t const indice = Busca_Datum(valor, error);
      if (indice < 0) return false;
      TConfigPuerto entrada = Puerto(aux);
      entrada.Datum = indice;
      Guarda_Puerto(aux, entrada);
      return true;
    }
    case kSistema: {
      if (!numerico) return false;
      int32_t const id = valor.AsInteger();
      // The system is looked up before anything is stored, so an unknown id changes neither
      // setting.
      TProyeccionVirtual* proyeccion = Proyecciones_Engine().Find_By_Id(id);
      if (proyeccion == nullptr) {
        error = "Unknown coordinate system ";
        error << id;
        return false;
      }
      config.Sistema = id;
      // Choosing a system also replaces the display datum with the one the projection prefers: a
      // preferred datum of 5 stores 5, and a negative one, meaning no preference, stores 0. A
      // display datum chosen earlier is therefore lost, and has to be set after the system.
      config.DatumDisplay = proyeccion->datum_preferido < 0 ? 0 : proyeccion->datum_preferido;
      return true;
    }
    case kDatumDisplay:
    case kDatum: {
      int32_t const indice = Busca_Datum(valor, error);
      if (indice < 0) return false;
      (extype == kDatum ? config.Datum : config.DatumDisplay) = indice;
      return true;
    }
    case kIdioma:
      if (!numerico) return false;
      config.num_idioma = valor.AsInteger();
      return true;
    case kIconoMovingMap:
    case kIconoAnimacion:
      return Set_Icono(valor);
    case kGeoidePuerto: {
      if (!numerico) return false;
      TConfigPuerto entrada = Puerto(aux);
      entrada.Geoid_Correction = valor.numero != 0;
      Guarda_Puerto(aux, entrada);
      return true;
    }
    case kZonaHoraria: {
      if (!numerico) return false;
      int32_t const indice = valor.AsInteger();
      // The index is checked against the zones that can be loaded now; when the list comes out
      // empty every index is refused.
      Vector<TTimeZoneEntrada> zonas(0, 64);
      Load_Time_Zone_List(zonas);
      bool existe = false;
      for (int32_t i = 0; i < zonas.Count(); ++i) {
        if (zonas[i].indice == indice) existe = true;
      }
      if (!existe) {
        error = "Unknown time zone ";
        error << indice;
        return false;
      }
      Set_Time_Zone(indice);
      return true;
    }
    case kVeranoAuto:
      if (!numerico) return false;
      // Any number above 0.1 switches it on, unlike the geoid flag, where any number but 0 does.
      config.TimeZoneAutoSummer = valor.numero > 0.1;
      // Called after the setting has changed, so that the new choice is the one applied.
      Apply_Summer_Time();
      return true;
    case kCarpetaDatos: {
      if (!Carpeta_Valida(valor, error)) return false;
      TConfigFolderList& lista = config.Data;
      // Called for its effect: it splits the stored text into Folders if that has not been done.
      // Without it Save would do that split itself, clearing Folders and losing the new name.
      lista.Count();
      if (lista.Folders.Count() == 0) {
        lista.Folders.Add(&valor.texto);
      } else {
        // Replaces the first folder and keeps the rest: "A;B" with "C" becomes "C;B". Save drops
        // empty names, so an empty text removes the first folder and "B" moves up.
        lista.Folders[0] = valor.texto;
      }
      lista.Save();
      return true;
    }
    case kNavegacionEstatica:
      if (!numerico) return false;
      config.UseStaticNavigation_p = valor.AsInteger();
      return true;
    default:
      break;
  }
  if (extype >= kCarpetaMapas0 && extype <= kCarpetaMapas3) {
    if (!Carpeta_Valida(valor, error)) return false;
    TConfigFolderList& lista = config.Maps2;
    int32_t const i = extype - kCarpetaMapas0;
    // Count also makes sure that the list is split before Folders is touched.
    if (i < lista.Count()) {
      lista.Folders[i] = valor.texto;
    } else {
      // A position past the end appends, whatever the gap: with "A" stored, writing "D" through
      // kind 284 gives "A;D", and "D" is then shown by kind 282. Writing an empty text through 282
      // on "A;B;C" gives "A;C".
      lista.Folders.Add(&valor.texto);
    }
    lista.Save();
    return true;
  }
  return false;
}

// The number and text put in each choice must suit what Set_Value reads for the same kind. False
// sends Get_Lista_Campo to TElementoGPS for the choices.
bool TCampoConfigRaro::Fill_Values(VectorP<TValCampo>& lista) {
  switch (extype) {
    case kPuertoSerie: {
      VectorP<TDescPuertoSerie>& puertos = Serial_Port_List();
      Fill_Serial_Port_List(puertos);
      DString nombre;
      for (int32_t i = 0; i < puertos.Count(); ++i) {
        puertos[i].Get_Display_Name(nombre);
        lista.Insert(new TValCampo(puertos[i].Port_Id, nombre.c_str(), nullptr));
      }
      return true;
    }
    case kProtocolo: {
      TProtocolList& protocolos = Protocol_List();
      for (int32_t i = 0; i < protocolos.Count(); ++i) {
        // The number is the position in the whole protocol list, so it jumps where a protocol
        // without the capability is left out.
        if (protocolos[i].Capability_26()) lista.Insert(new TValCampo(i, protocolos[i].Name.c_str(), nullptr));
      }
      return true;
    }
    case kVelocidad: {
      TProtocolList& protocolos = Protocol_List();
      int32_t const i = protocolos.Find_By_Name(Puerto(aux).Protocol_Name.c_str());
      // The speeds depend on the entry's current protocol, so a caller must ask again after the
      // protocol changes.
      if (i < 0) return false;
      std::vector<int32_t> velocidades;
      int32_t defecto = 0;
      DString texto;
      protocolos[i].Get_Baud_Rates(velocidades, defecto, texto);
      for (int32_t v : velocidades) {
        DString numero;
        numero << v;
        lista.Insert(new TValCampo(v, numero.c_str(), nullptr));
      }
      return true;
    }
    case kDatumPuerto:
    case kDatumDisplay:
    case kDatum:
      Lista_Datums(lista);
      return true;
    case kSistema: {
      TListaProyecciones& proyecciones = Proyecciones_Engine();
      for (int32_t i = 0; i < proyecciones.Count(); ++i) {
        if (!proyecciones.Is_Predefined_At(i)) continue;
        // The number is the projection's id and not its place in the list, because Set_Value
        // searches by id.
        lista.Insert(new TValCampo(proyecciones.Id_At(i), proyecciones.Display_Name(i).c_str(), nullptr));
      }
      return true;
    }
    case kIdioma: {
      int32_t const n = TIdiomaDefGPS::Global().Numero_Idiomas();
      for (int32_t i = 0; i < n; ++i) {
        DString const nombre = Nombre_Idioma(i);
        if (!nombre.IsEmpty()) lista.Insert(new TValCampo(i, nombre.c_str(), nullptr));
      }
      return true;
    }
    case kIconoMovingMap:
    case kIconoAnimacion:
      return TCacheBMP::Global().List_MovingMap_Icons(lista, true) > 0;
    case kZonaHoraria: {
      Vector<TTimeZoneEntrada> zonas(0, 64);
      if (!Load_Time_Zone_List(zonas)) return false;
      for (int32_t i = 0; i < zonas.Count(); ++i) {
        lista.Insert(new TValCampo(zonas[i].indice, Nombre_Zona(zonas[i].zona).c_str(), nullptr));
      }
      return true;
    }
    default:
      return false;
  }
}

// Kind 50 shows another element's value and Set_Value has no case for it; the current datum is
// likewise offered for reading.
bool TCampoConfigRaro::Editable() { return extype != kDatum && extype != kValorElemento; }

bool TCampoConfigRaro::Visible() {
  // -1 in the current profile hides the property; any other value, 0 included, shows it.
  return extype != kNavegacionEstatica || static_cast<int32_t>(TConfig::Global().UseStaticNavigation_p) != -1;
}

bool TCampoConfigRaro::Deletable() {
  // The first map folder cannot be deleted, and the others can only while they hold a folder: with
  // two folders stored, 282 is deletable (1 < 2) and 283 is not.
  if (extype < kCarpetaMapas0 + 1 || extype > kCarpetaMapas3) return false;
  return extype - kCarpetaMapas0 < TConfig::Global().Maps2.Count();
}

TEnumTipoMagnitudes TCampoConfigRaro::Magnitude() { return ::Magnitud_Campo(campo); }

// ---- TCampoConfigAdv ----

TEnumTipoMagnitudes TCampoConfigAdv::Magnitud_Tipo(int32_t tipo, int32_t mag) {
  // A magnitude given in the XML wins over the type: type 6 with "mag" 3 gives 3, and without
  // "mag" gives 22. The result picks the branch in Get_Value and Set_Value, so a new number
  // returned by this switch also needs a case in Set_Value, which refuses those it does not list.
  if (mag != 0) return mag;
  switch (tipo) {
    case 1:
    case 4:
      return 20;
    case 6:
      return 22;
    case 8:
      return 28;
    case 9:
      return 29;
    case 10:
      return 36;
    case 11:
      return 14;
    default:
      return 0;
  }
}

TCampoConfigAdv::TCampoConfigAdv(char const* nombre, int32_t tipo, char const* c1, char const* c2, char const* c3,
                                 int32_t mag)
    : tipo(tipo), c1(c1), c2(c2), magnitud(Magnitud_Tipo(tipo, mag)) {
  DString clave;
  if (tipo == kTipoUnidad) {
    // A unit property has no setting behind it, so its magnitude makes the key: "CnfU::3" for
    // magnitude 3.
    clave = "CnfU::";
    clave << mag;
  } else {
    clave = "CnfA::";
    clave += c1;
    clave += "/";
    clave += c2;
    // `c3` goes into the key and nowhere else: it gives two properties on the same section and key
    // different field keys, such as "CnfA::Com/x/1" and "CnfA::Com/x/2".
    if (c3 != nullptr && c3[0] != 0) {
      clave += "/";
      clave += c3;
    }
  }
  campo = Register_Named_Field(clave.c_str(), nombre, magnitud, TipoObj_Generico);
}

bool TCampoConfigAdv::Get_Value(TValCampo& valor, bool formato) {
  if (tipo == kTipoUnidad) {
    TUnidades const& unidades = Unidades_Engine();
    valor.texto = unidades.Nombre_Unidad(unidades.Unidad_Por_Defecto(magnitud), true);
    return true;
  }
  valor.texto.Empty();
  TConfig::Global().GetValorStr(c1.c_str(), c2.c_str(), valor.texto);
  // The number is taken before the text may be replaced by a choice's label. The choices' ids are
  // whole numbers, so comparing them exactly as doubles is sound.
  valor.numero = valor.texto.atof(false);
  if (magnitud == 20 || magnitud == 3) {
    for (int32_t i = 0; i < valores.Count(); ++i) {
      if (valores[i].numero == valor.numero) {
        valor.texto = valores[i].texto;
        return true;
      }
    }
  }
  // These magnitudes are stored as integers and read again with atoi, which also understands the
  // "0x" form Set_Value writes for 14. The text is emptied so that the page formats the number.
  if (magnitud == 20 || magnitud == 22 || magnitud == 14) {
    valor.numero = valor.texto.atoi();
    valor.texto.Empty();
    return true;
  }
  TElementoGPS::Prepara_String_Campo_S(campo, valor, false, formato, magnitud);
  return true;
}

// A unit is found by its name, so the position that Fill_Values gives as the choice's number plays
// no part. For a setting the magnitude decides whether the text or the number is stored, and in
// which form.
bool TCampoConfigAdv::Set_Value(TValCampo& valor, DString& error) {
  if (tipo == kTipoUnidad) {
    TUnidades& unidades = Unidades_Engine();
    TEnumUnidades const unidad = unidades.Busca_Unidad(valor.texto.c_str());
    // Unit 0 is the answer for a name that is not found.
    if (unidad == 0) {
      error = "Unknown unit ";
      error += valor.texto;
      return false;
    }
    unidades.Cambia_Default_Unit(magnitud, unidad);
    return true;
  }
  TConfig& config = TConfig::Global();
  DString actual;
  // Read just to learn whether the section and key exist; the current value is not used. An
  // unknown pair is refused before SetValorStr is reached.
  if (!config.GetValorStr(c1.c_str(), c2.c_str(), actual)) {
    error = "Unknown setting ";
    error += c1;
    error += "/";
    error += c2;
    return false;
  }
  DString texto;
  switch (magnitud) {
    case 0:
    case 28:
    case 29:
      texto = valor.texto;
      break;
    case 1:
    case 3:
      if (!Es_Numero(valor.numero)) return false;
      // The number arrives in the user's unit and is stored in metric, with 7 significant digits:
      // a metric 12345.678 is written as "12345.68".
      Texto_Real(texto, Unidades_Engine().Convierte_a_Metrico(valor.numero, magnitud), 7);
      break;
    case 8:
    case 15:
    case 31:
      if (!Es_Numero(valor.numero)) return false;
      Texto_Real(texto, valor.numero, 6);
      break;
    case 14:
      if (!Es_Numero(valor.numero)) return false;
      // Eight hexadecimal digits from the unsigned value: 255 is written as "0x000000FF", and -1
      // as "0xFFFFFFFF" without a sign.
      texto.Dsprintf("0x%08X", static_cast<uint32_t>(valor.AsInteger()));
      break;
    case 20:
    case 22:
    case 36:
      if (!Es_Numero(valor.numero)) return false;
      texto << valor.AsInteger();
      break;
    default:
      return false;
  }
  config.SetValorStr(c1.c_str(), c2.c_str(), texto.c_str());
  return true;
}

bool TCampoConfigAdv::Fill_Values(VectorP<TValCampo>& lista) {
  if (tipo == kTipoUnidad) {
    Vector<DString> nombres(0, 10);
    Unidades_Engine().Rellena_Lista_Combo(nombres, magnitud);
    for (int32_t i = 0; i < nombres.Count(); ++i) lista.Insert(new TValCampo(i, nombres[i].c_str(), nullptr));
    return true;
  }
  // Copies are handed out, since the property keeps its own choices for the next call. With no
  // choices the answer is false.
  for (int32_t i = 0; i < valores.Count(); ++i) lista.Insert(new TValCampo(valores[i]));
  return valores.Count() > 0;
}

void TCampoConfigAdv::Reset_Default() {
  // A default unit is not a setting with a stored default, so a unit property is left alone.
  if (tipo != kTipoUnidad) TConfig::Global().SetValorDefault(c1.c_str(), c2.c_str());
}

// ---- TConfigManager ----

TConfigManager::TConfigManager(TElementoGPS* padre) : TElementoGPS(TipoObj_Generico, padre) { nom = "Config"; }

TConfigManager::~TConfigManager() = default;

void TConfigManager::Nom__Elemento(DString& nombre) { nombre = nom; }

void TConfigManager::Vacia() {
  // The three lists go together: `orden` holds positions in the other two and would point at
  // nothing if it outlived them.
  sub_paginas.Clear(true);
  propiedades.Clear(true);
  orden.Clear(true);
}

// Searches this page alone, not its sub-pages, and the first property with the field wins. Callers
// take null as "not mine".
TCampoConfigBase* TConfigManager::Propiedad(TEnumCampo buscado) const {
  for (int32_t i = 0; i < propiedades.Count(); ++i) {
    if (propiedades[i].campo == buscado) return const_cast<TCampoConfigBase*>(&propiedades[i]);
  }
  return nullptr;
}

bool TConfigManager::Retorna_Val_Campo_Global(TEnumCampo buscado, TValCampo& valor, bool en_unidad_usuario,
                                              bool con_unidad) {
  TCampoConfigBase* p = Propiedad(buscado);
  if (p == nullptr || !p->Get_Value(valor, con_unidad)) return false;
  // A property that gave a text keeps it; an empty one is made from the number, with the unit
  // handling the caller asked for.
  if (valor.texto.IsEmpty()) Prepara_String_Campo(buscado, valor, en_unidad_usuario, con_unidad);
  return true;
}

TElementoGPS* TConfigManager::Retorna_Val_Campo_Elemento(TEnumCampo buscado) {
  for (int32_t i = 0; i < sub_paginas.Count(); ++i) {
    if (sub_paginas[i].campo == buscado) return &sub_paginas[i];
  }
  return nullptr;
}

// Both are needed: Find_Section clears the two of them to make a page a top of its own.
bool TConfigManager::PropsGotoParentOk() { return up_ok && padre != nullptr; }

void TConfigManager::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  int32_t const nivel_usuario = TConfig::Global().Advanced_Level;
  for (int32_t i = 0; i < sub_paginas.Count(); ++i) {
    // Pages above the user's level are left out, though TieneHijos still counts them.
    if (sub_paginas[i].nivel <= nivel_usuario) hijos.Insert(&sub_paginas[i]);
  }
}

int32_t TConfigManager::TieneHijos() const { return sub_paginas.Count(); }

void TConfigManager::Obten_Campos_Props(TCampos& campos) {
  int32_t const nivel_usuario = TConfig::Global().Advanced_Level;
  for (int32_t k = 0; k < orden.Count(); ++k) {
    int32_t const i = orden[k];
    // Positions from kIndiceSubPagina on are sub-pages, as Parse stored them; with the offset
    // taken away they index sub_paginas. Lower ones index propiedades.
    if (i >= kIndiceSubPagina) {
      if (sub_paginas.Exists(i - kIndiceSubPagina)) campos.Anyade(sub_paginas[i - kIndiceSubPagina].campo);
      continue;
    }
    if (!propiedades.Exists(i)) continue;
    TCampoConfigBase& p = propiedades[i];
    if (!p.Visible()) continue;
    // Evaluated on each listing, so a property can appear or vanish when another one changes and
    // the page is listed again.
    if (!p.condicion.IsEmpty() && !Eval_Condition(p.condicion.c_str())) continue;
    if (p.nivel > nivel_usuario) continue;
    TDatosCampo& entrada = campos.Anyade(p.campo);
    // The "rect" text of the XML travels in the field's text to whoever lays out the page; without
    // one the entry's text is left as Anyade made it.
    if (!p.rect.IsEmpty()) entrada.texto = p.rect;
  }
}

// Reads "0" (hidden), or "i" or "s" with a property number and optionally "==" or "!=" and a
// value: "i2==1" holds when the second property's number is 1, "s1!=NMEA" when the first one's
// text differs from "NMEA", and a bare "i2" when its number is not 0. Text that does not fit this
// form counts as true, so the property stays visible.
bool TConfigManager::Eval_Condition(char const* condicion) {
  if (condicion == nullptr) return true;
  char const tipo = condicion[0];
  if (tipo == '0') return false;
  if (tipo != 'i' && tipo != 's') return true;
  char const* resto = condicion + 1;
  int64_t n = 0;
  while (*resto >= '0' && *resto <= '9') {
    // Growth stops once n reaches a million, so a long row of digits cannot overflow:
    // "i99999999999" stops at 9999999, which still fits the cast to int32_t.
    if (n < 1000000) n = n * 10 + (*resto - '0');
    ++resto;
  }
  // Numbers start at 1 and count the properties this page kept. One dropped by Pasa_Filtro takes
  // no number, so filtering a property shifts the numbers of those after it.
  if (n < 1 || n > propiedades.Count() || !propiedades.Exists(static_cast<int32_t>(n - 1))) return true;
  TValCampo valor;
  propiedades[static_cast<int32_t>(n - 1)].Get_Value(valor, false);
  if (resto[0] == 0) return tipo == 'i' ? valor.numero != 0 : !valor.texto.IsEmpty();
  bool igual_pedido;
  if (resto[0] == '=' && resto[1] == '=') {
    igual_pedido = true;
  } else if (resto[0] == '!' && resto[1] == '=') {
    igual_pedido = false;
  } else {
    return true;
  }
  char const* objetivo = resto + 2;
  bool const igual =
      tipo == 'i' ? valor.AsInteger() == CDString(objetivo).atoi() : valor.texto.Strcmp(objetivo) == 0;
  return igual == igual_pedido;
}

// An unknown field counts as editable, while Modifica_Campo_Global2 answers false for it.
bool TConfigManager::Campo_Global_Editable(TEnumCampo buscado) const {
  TCampoConfigBase* p = Propiedad(buscado);
  return p == nullptr || p->Editable();
}

bool TConfigManager::Modifica_Campo_Global2(TEnumCampo buscado, TValCampo& valor, DString& error) {
  TCampoConfigBase* p = Propiedad(buscado);
  return p != nullptr && p->Set_Value(valor, error);
}

bool TConfigManager::Get_Lista_Campo(IDCcoord* dc, TEnumCampo buscado, VectorP<TValCampo>& lista) {
  TCampoConfigBase* p = Propiedad(buscado);
  // The property comes first; when it has no choices, the general list for the field is used.
  if (p != nullptr && p->Fill_Values(lista)) return true;
  return TElementoGPS::Get_Lista_Campo(dc, buscado, lista);
}

TEnumTipoMagnitudes TConfigManager::Magnitud_Campo(TEnumCampo buscado) {
  TCampoConfigBase* p = Propiedad(buscado);
  // The "::" is needed: without it the name would mean this method, which would call itself
  // without end for an unknown field.
  return p != nullptr ? p->Magnitude() : ::Magnitud_Campo(buscado);
}

int32_t TConfigManager::GetComandaCampo(TEnumCampo buscado) {
  TCampoConfigBase* p = Propiedad(buscado);
  return p != nullptr ? p->Command() : -1;
}

bool TConfigManager::PropiedadDeleteable(TEnumCampo buscado) {
  TCampoConfigBase* p = Propiedad(buscado);
  return p != nullptr && p->Deletable();
}

// Compares addresses, not contents, and goes down through the whole branch.
bool TConfigManager::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  for (int32_t i = 0; i < sub_paginas.Count(); ++i) {
    if (sub_paginas[i].Busca_Elemento_GPS(elemento)) return true;
  }
  return false;
}

// Decides whether a node of the XML is used at all. "platform" and "prodvers" are bit masks and 0
// or absent means no limit: platform 3 holds bit 2 and passes, 5 does not; prodvers 6 holds bit 4
// and passes, 3 does not.
bool TConfigManager::Pasa_Filtro(TItemXML const& item) {
  if (Atributo_Int(item, "proto") != 0) return false;
  int32_t const plataforma = Atributo_Int(item, "platform");
  if (plataforma != 0 && (plataforma & 2) == 0) return false;
  int32_t const version = Atributo_Int(item, "prodvers");
  if (version != 0 && (version & 4) == 0) return false;
  return true;
}

bool TConfigManager::Parse(TItemXML const& item) {
  DString const nombre = Traducido(Atributo(item, "name"));
  if (!nombre.IsEmpty()) nom = nombre;
  for (int32_t k = 0; k < item.Num_Children(); ++k) {
    TItemXML const& hijo = item.Child(k);
    // Attributes are children of the node too, and are read by name where needed.
    if (hijo.atributo) continue;
    if (hijo == "Property") {
      if (!Pasa_Filtro(hijo)) continue;
      DString const nombre_prop = Atributo(hijo, "name");
      int32_t const extype = Atributo_Int(hijo, "extype");
      TCampoConfigBase* p;
      if (extype != 0) {
        // A "campo" of 0 is the same as none, and -1 makes the constructor register a field.
        int32_t const fijo = Atributo_Int(hijo, "campo");
        p = new TCampoConfigRaro(extype, Atributo_Int(hijo, "aux"), nombre_prop.c_str(), fijo != 0 ? fijo : -1,
                                 elemento_ligado);
      } else {
        int32_t const mag = Atributo_Int(hijo, "mag");
        auto* adv = new TCampoConfigAdv(nombre_prop.c_str(), Atributo_Int(hijo, "type"), Atributo(hijo, "c1").c_str(),
                                        Atributo(hijo, "c2").c_str(), Atributo(hijo, "c3").c_str(), mag);
        p = adv;
        TUnidades const& unidades = Unidades_Engine();
        for (int32_t v = 0; v < hijo.Num_Children(); ++v) {
          TItemXML const& valor = hijo.Child(v);
          if (valor.atributo || valor != "Value" || !Pasa_Filtro(valor)) continue;
          DString const id = Atributo(valor, "id");
          DString const texto = Traducido(Atributo(valor, "Text"));
          if (id.IsEmpty() || texto.IsEmpty()) continue;
          int32_t const unidad = Atributo_Int(valor, "unit");
          // Choices meant for another unit than the magnitude's default one are dropped while
          // reading, so a later change of unit does not bring them in until the tree is read
          // again.
          if (unidad != 0 && unidad != unidades.Unidad_Por_Defecto(mag)) continue;
          adv->valores.Insert(new TValCampo(id.atoi(), texto.c_str(), nullptr));
        }
      }
      // The list takes the property, and `orden` notes its place so that properties and sub-pages
      // are listed in the order of the XML. `p` is still good for the lines below.
      int32_t const indice = propiedades.Insert(p);
      orden.Add(&indice);
      p->condicion = Atributo(hijo, "visible");
      // Levels are kept in 8 bits, so "adv" has to stay within -128 and 127.
      p->nivel = static_cast<int8_t>(Atributo_Int(hijo, "adv"));
      p->rect = Atributo(hijo, "rect");
      DString const comanda = Atributo(hijo, "command");
      if (!comanda.IsEmpty()) p->comanda = comanda.atoi();
    } else if (hijo == "TConfigManager") {
      if (!Pasa_Filtro(hijo)) continue;
      auto* sub = new TConfigManager(this);
      sub->elemento_ligado = elemento_ligado;
      // Before the pages inside it are read, so that the whole branch carries the level.
      sub->nivel = nivel;
      bool const ok = sub->Parse(hijo);
      // The offset marks the position as a sub-page for Obten_Campos_Props.
      int32_t const indice = sub_paginas.Insert(sub) + kIndiceSubPagina;
      orden.Add(&indice);
      DString clave("CnfR::");
      // Taken after sub->Parse, which gives the page its translated name; before that it would
      // still be "Config". The field is what Retorna_Val_Campo_Elemento matches to open the page.
      clave += sub->nom;
      sub->campo = Register_Named_Field(clave.c_str(), sub->nom.c_str(), 27, TipoObj_Generico);
      DString const upok = Atributo(hijo, "upok");
      if (!upok.IsEmpty()) sub->up_ok = upok.atoi() != 0;
      sub->id_seccion = Atributo(hijo, "id");
      if (!ok) return false;
    }
  }
  return true;
}

// ---- TConfigManagerMain ----

TConfigManagerMain::TConfigManagerMain(TElementoGPS* padre) : TConfigManager(padre) {
  // `nom` holds the file's path until Parse replaces it with the root's name, so Read_File counts
  // on being called before the tree is named.
  nom = kNombreFichero;
  nom.Set_Path_Exe();
}

bool TConfigManagerMain::Lee_Item(TItemXML& item, DString& error) {
  bool const ok = Parse(item);
  // Parse has copied what it needs, so the XML nodes are freed at once.
  item.Clear();
  if (!ok) error = kErrorLectura;
  return ok;
}

bool TConfigManagerMain::Read_File(DString& error) {
  TItemXML item("TConfigManager");
  TXMLDocument documento;
  if (!documento.Read_File(nom, item, error)) return false;
  return Lee_Item(item, error);
}

bool TConfigManagerMain::Load_Default_Tree(DString& error) {
  TItemXML item("TConfigManager");
  TXMLDocument documento;
  if (!documento.Read_Text(CDString(kArbolIdioma), item, error)) return false;
  if (!Lee_Item(item, error)) return false;
  // The built-in root has no name and Parse left the file's path in `nom`, so the title comes from
  // the language texts instead.
  nom = TIdiomaDefGPS::Texto('E', kLineaProducto);
  return true;
}

// Searches the top pages alone and changes the one it finds: without a parent and with up_ok off,
// the user cannot go up from it, and this lasts after the call. The page stays in sub_paginas, so
// the caller must not free it or use it after this tree is gone.
TConfigManager* TConfigManagerMain::Find_Section(char const* id) {
  if (id == nullptr) return nullptr;
  for (int32_t i = 0; i < sub_paginas.Count(); ++i) {
    TConfigManager& sub = sub_paginas[i];
    if (sub.id_seccion.Strcmp(id) == 0) {
      sub.up_ok = false;
      sub.SetPadre(nullptr);
      return &sub;
    }
  }
  return nullptr;
}
