// The questions the viewer asks through the application's pages and what it does with their answers;
// the data manager's list services and the context menu of a data-field box.

#include <cmath>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/base/unidades.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/config_manager.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// Message-box answers and flags.
constexpr int32_t kRespuestaSi = 6;
constexpr int32_t kRespuestaCancelar = 2;
constexpr uint32_t kFlagsError = 16;

constexpr int32_t kModoPaginaNueva = 1;
constexpr int32_t kSeparador = 10;
// Element flag of a file that is written without a question when it is closed.
constexpr uint32_t kFlagGuardarSinPreguntar = TElementoGPS::kFlagGuardarSinPreguntar;

// Radians per degree as the rotation answer reads them.
constexpr double kRadianesPorGrado = 0.017453292;
// In radians, a little over half a degree: an answer of 0.5 gives about 0.0087 and stays below it,
// an answer of 1 gives about 0.0175 and passes.
constexpr double kGiroMinimo = 0.01;
// The shortest trip the counters start with, in metres.
constexpr double kContadorMinimo = 1.0;

// The magnitudes of fields that have no alarm.
constexpr TEnumTipoMagnitudes kMagnitudesSinAlarma[] = {0, 10, 15};

DString const& Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

// Copies the text without its ampersands, so "&Tracks" becomes "Tracks". A doubled ampersand
// disappears as well, as there is no escape for a literal one.
DString Sin_Ampersand(DString const& texto) {
  DString limpio;
  for (char const* c = texto.c_str(); *c != 0; ++c) {
    if (*c != '&') limpio += *c;
  }
  return limpio;
}

// The commands whose options page is not an ordinary section of the file.
constexpr TComandasQuorvGPS kComandaIdiomaInicio = 1514;
constexpr TComandasQuorvGPS kComandaOpcionesGPS = 1013;
constexpr char const* kSeccionGPS = "GPS";

// The three counter requests must keep consecutive values in this order: the range test here and
// the subtraction in EndInputText both depend on it.
bool Es_Peticion_Contador(int32_t tipo) {
  return tipo >= TVisor_QuorvGPSPocket::kPeticionContador0 && tipo <= TVisor_QuorvGPSPocket::kPeticionContador2;
}

// The menu entries of a data-field box that follow the common ones, by field.
struct TComandasCampo {
  TEnumCampo campo;
  // Added in this order; a 0 marks an unused slot and is skipped when the menu is built.
  TComandasQuorvGPS comandas[3];
};
// Searched from the top by GetContextMenuPolivData, which stops at the first row with its field.
// Field 72, for example, appends 246 and then 2466; a field without a row appends nothing.
constexpr TComandasCampo kComandasCampo[] = {
    {65, {238, 2466, 2516}}, {64, {239, 2466, 2517}}, {335, {2515, 2466, 2518}}, {346, {2537, 2466, 0}},
    {342, {2525, 2466, 0}},  {344, {2526, 2466, 0}},  {72, {246, 2466, 0}},     {71, {245, 2466, 0}},
    {124, {2545, 2466, 0}},  {186, {2456, 2466, 0}},
};

void Anyade(TVectorComandas& menu, TComandasQuorvGPS comanda, char const* nombre = nullptr,
            char const* parametro = nullptr) {
  menu.Anyade_Comanda(comanda, false, nombre, parametro, nullptr, -1);
}

// The element's own context-menu entries.
void Menu_Elemento(TElementoGPS* elemento, TVectorComandas& menu) {
  // The value 2 is the flag bit that Get_Popup_Menu tests for the element's own entries only, and
  // -1 means that no point of the element is selected. A null row is accepted and adds nothing, so
  // the list menus can pass theirs unchecked.
  if (elemento != nullptr) elemento->SetMenuPopup(menu, static_cast<EFlagsContextMenuElemGPS>(2), -1);
}

}  // namespace

// ---- Answers ----

void TVisor_QuorvGPSPocket::EndMessageBox(int32_t respuesta) {
  int32_t const pendiente = tipo_pendiente;
  // The demo starts whichever button closed the box. The pending request is cleared after
  // Start_Demo returns, so the request is still set while it runs.
  if (pendiente == kPeticionDemoCarretera || pendiente == kPeticionDemoCampo) {
    Start_Demo();
    tipo_pendiente = 0;
    sujeto_pendiente = nullptr;
    return;
  }
  if (pendiente == kPeticionGuardarCambios) {
    // Yes saves and closes, no closes, and either goes on with the next prompt; anything else stops
    // the close.
    Answer_Save_Changes(respuesta);
    // The pending state is left as Answer_Save_Changes set it: clearing it here would lose the
    // next prompt of the same close.
    return;
  }
  if (pendiente == kPeticionReanudar && datos_pocket != nullptr) {
    TGeoCode* ultimo = datos_pocket->flota.Peek_Last_Historic();
    if (respuesta == kRespuestaSi && ultimo != nullptr) {
      // The go-to adds to the history it reads from: the place is copied first.
      TGeoCode const destino(*ultimo);
      Moving_Map_Goto_Geocode(destino);
    } else if (respuesta != kRespuestaSi) {
      // Any answer but yes drops the interrupted navigation. A yes with an empty history does
      // neither: there is no place to go to and the setting stays as it was.
      TConfig::Global().IsRoutingNow = false;
    }
  }
  pila_dialogos.Clear(true);
  tipo_pendiente = 0;
  sujeto_pendiente = nullptr;
}

// Closes a properties page. The modification notice goes out first, even for a cancelled page;
// then the pending request decides what the answer means. A result of 1 or more counts as
// accepted, unlike the text and radio answers, which must be exactly 1.
void TVisor_QuorvGPSPocket::EndProperties(TElementoGPS* respuesta, int32_t resultado) {
  Notify_Data_Modified(respuesta);
  int32_t const pendiente = tipo_pendiente;
  bool const aceptado = resultado >= 1;
  // True when the page that closed is the options tree itself or an element inside it, so that
  // another element's page closing meanwhile does not apply the options.
  bool const del_arbol =
      gestor_opciones != nullptr && respuesta != nullptr &&
      (respuesta == gestor_opciones.get() || gestor_opciones->Busca_Elemento_GPS(*respuesta));
  // The settings are compared with the snapshot GetConfigManager took when it built the tree. The
  // result code is not consulted.
  if (pendiente == kPeticionOpciones && del_arbol) Apply_Options(opciones_antes);
  if (pendiente == kPeticionIdioma && gestor_opciones != nullptr) {
    TConfig& config = TConfig::Global();
    if (config.num_idioma != opciones_antes.idioma) Change_Language(config.num_idioma);
    config.Preguntar_Idiomas_Inicio = false;
    // Cleared before the automatic opening, so that a request made while those files load is not
    // wiped afterwards.
    tipo_pendiente = 0;
    sujeto_pendiente = nullptr;
    Carga_AutoOpen2();
    return;
  }
  if (respuesta != nullptr) {
    switch (pendiente) {
      case kPeticionBalizaEnPosicion:
      case kPeticionBalizaNueva:
        // A new waypoint is already in its list while its page is up, as Waypoint_From_Geocode
        // shows, so refusing the page has to delete it. The pointer must not be used after that.
        if (!aceptado) {
          Delete_Element(respuesta);
          break;
        }
        respuesta->Predeterminar();
        // Only the waypoint made at a position marks its parent to be saved without a question;
        // one made from a geocode leaves the parent's flags alone.
        if (pendiente == kPeticionBalizaEnPosicion && respuesta->GetPadre() != nullptr) {
          respuesta->GetPadre()->flags |= kFlagGuardarSinPreguntar;
        }
        Refresh_View(false, nullptr);
        break;
      case kPeticionCoordenadas:
        if (aceptado) {
          auto* geocode = dynamic_cast<TGeoCode*>(respuesta);
          // An accepted answer with no position filled in leaves the view where it was.
          if (geocode != nullptr && geocode->posicion.Rellenado() && datos_pocket != nullptr) {
            idc.CenterOn(geocode->posicion, static_cast<float>(datos_pocket->maps.Max_Map_Scale(0)));
            idc.MarkChanged(3);
          }
        }
        break;
      case kPeticionRutaCalculada:
        // The answer must be the route the question was about and still be in the document.
        // Is_Loaded is asked before Tipo_Obj, because a route removed while the page was up could
        // not be read.
        if (datos_pocket != nullptr && sujeto_pendiente == respuesta && datos_pocket->Is_Loaded(respuesta) &&
            respuesta->Tipo_Obj() == TipoObj_Ruta) {
          if (aceptado) {
            Simulate_Along(static_cast<TRuta*>(respuesta));
          } else {
            // The calculated route is already in the document at this point, so refusing it means
            // removing it.
            Delete_Element(respuesta);
          }
        }
        break;
      case kPeticionPropsPosicion:
        if (aceptado) {
          auto* geocode = dynamic_cast<TGeoCode*>(respuesta);
          if (geocode != nullptr) Moving_Map_Goto_Geocode(*geocode);
        }
        break;
      case kPeticionAlarmas:
        // Checked for a cancelled page too, as the result is not looked at here.
        if (datos_pocket != nullptr) datos_pocket->flota.Comprobar_Alarmas();
        break;
      default:
        break;
    }
  }
  // Reads the member again and not the copy taken at the top, because a step above may have
  // changed it. A pending package question must outlive the closing of this page.
  if (tipo_pendiente == kPeticionPaquete) return;
  tipo_pendiente = 0;
  sujeto_pendiente = nullptr;
}

// Handles the choice made in a list page. The requests differ in when they end: the waypoint list
// stays pending until a waypoint is chosen, the command list is left pending here, and the others
// are cleared at once.
void TVisor_QuorvGPSPocket::EndLists(TElementoGPS* /*raiz*/, int32_t /*resultado*/, TElementoGPS* elegido) {
  switch (tipo_pendiente) {
    case kPeticionListaBalizas: {
      auto* baliza = elegido != nullptr && elegido->Tipo_Obj() == TipoObj_Baliza ? static_cast<TBaliza*>(elegido)
                                                                                  : nullptr;
      // Nothing suitable chosen: the list is still up and its question open.
      if (baliza == nullptr) return;
      // The request ends before the go-to starts, so that a question raised by the go-to is not
      // overwritten.
      tipo_pendiente = 0;
      sujeto_pendiente = nullptr;
      Moving_Map_Goto_Waypoint(baliza, nullptr, false, 0);
      return;
    }
    case kPeticionListaRutas: {
      tipo_pendiente = 0;
      sujeto_pendiente = nullptr;
      if (elegido == nullptr) return;
      int32_t desde = 0;
      TElementoGPS* seguido = elegido;
      // A waypoint chosen inside a route means following that route from the waypoint on. Choosing
      // the route or track itself starts at index 0, and so does a waypoint that Find_Waypoint
      // does not find.
      if (elegido->Tipo_Obj() == TipoObj_Baliza) {
        seguido = elegido->GetPadreTipo(TipoObj_Ruta);
        if (seguido == nullptr) return;
        desde = static_cast<TRuta*>(seguido)->Find_Waypoint(static_cast<TBaliza*>(elegido));
        if (desde < 0) desde = 0;
      }
      auto* recorrido = dynamic_cast<TTrackRutaBase*>(seguido);
      if (recorrido == nullptr) return;
      recorrido->Recalculate_Stats();
      Stop_Routing();
      Follow_Route_From(recorrido, desde, true);
      return;
    }
    case kPeticionListaComandos:
      return;
    case kPeticionListaPOIs: {
      // The cast is unchecked: whoever opens this list must have stored a layer set, or null, as
      // the subject. It is copied out before the subject is cleared.
      auto* capas = static_cast<TCapasPolilineasMain*>(sujeto_pendiente);
      tipo_pendiente = 0;
      sujeto_pendiente = nullptr;
      // Only a set marked as modified is written back to its file.
      if (capas == nullptr || (capas->flags & TElementoGPS::kFlagModificado) == 0) return;
      DString error;
      if (!Save_Layer_Set(*capas, error) && datos_pocket != nullptr) {
        datos_pocket->MessageBox(error.c_str(), Titulo().c_str(), kFlagsError, 0);
      }
      return;
    }
    default:
      tipo_pendiente = 0;
      sujeto_pendiente = nullptr;
      return;
  }
}

// Handles the answer of a text page. A null text is read as an empty one, and a cancelled page
// still closes most requests. The branches that return early each settle the pending state
// themselves, or leave it on purpose to another operation.
void TVisor_QuorvGPSPocket::EndInputText(int32_t resultado, char const* texto_respuesta) {
  int32_t const pendiente = tipo_pendiente;
  bool const aceptado = resultado == 1;
  DString const texto(texto_respuesta != nullptr ? texto_respuesta : "");
  if (pendiente == kPeticionRenombrar && aceptado) {
    auto* renombrado = static_cast<TElementoGPS*>(sujeto_pendiente);
    if (renombrado != nullptr && datos_pocket != nullptr) {
      datos_pocket->Rename_Element_File(*renombrado, texto.c_str());
      Notify_Data_Modified(nullptr);
    }
  }
  // The track handlers run while the subject is still set; it is cleared after them, whether the
  // page was accepted or cancelled.
  if (pendiente == kPendienteReducirTrack || pendiente == kPendienteRutaDeTrack ||
      pendiente == kPendienteVelocidadTrack) {
    if (aceptado) {
      if (pendiente == kPendienteReducirTrack) Answer_Reduce_Track(texto.c_str());
      if (pendiente == kPendienteRutaDeTrack) Answer_Route_From_Track(texto.c_str());
      if (pendiente == kPendienteVelocidadTrack) Answer_Track_Speed(texto.c_str());
    }
    tipo_pendiente = 0;
    sujeto_pendiente = nullptr;
    return;
  }
  // The file pages answer through their own operation.
  if (pendiente == kPeticionAbrir || pendiente == kPeticionGuardarComo || pendiente == kPeticionGuardarComo2) return;
  if (Es_Peticion_Contador(pendiente) && aceptado) {
    // The user types the distance in the units chosen for display, while the counters hold metres,
    // so the text is converted before it is compared or stored.
    double const metros = Unidades_Engine().Convierte_a_Metrico(texto.atof(true), 1);
    // Text that converts to a non-finite number or to less than one metre leaves the counter
    // unchanged, and the request is closed all the same.
    if (std::isfinite(metros) && metros >= kContadorMinimo && datos_pocket != nullptr) {
      // The distance of the request from the first counter is the counter's index:
      // kPeticionContador0 gives 0 and kPeticionContador2 gives 2.
      datos_pocket->flota.Set_Current_Mobile_Field(pendiente - kPeticionContador0, static_cast<float>(metros));
    }
  }
  if (pendiente == kPeticionClaveCanal) {
    if (aceptado) Private_Channel_Entered(texto.c_str());
    tipo_pendiente = 0;
    sujeto_pendiente = nullptr;
    return;
  }
  if (aceptado) {
    switch (pendiente) {
      case kPeticionAnguloMapa: {
        double const grados = texto.atof(true);
        if (!std::isfinite(grados)) break;
        // An answer without a single digit, such as an empty one, is ignored rather than taken as
        // a rotation of zero, which would turn the map upright.
        bool numero = false;
        for (char const* c = texto.c_str(); *c != 0; ++c) {
          if (*c >= '0' && *c <= '9') numero = true;
        }
        if (!numero) break;
        double const angulo = grados * kRadianesPorGrado;
        idc.SetRotation(static_cast<float>(angulo));
        // A visible angle switches track-up on. A tiny one still sets the rotation but does not
        // switch track-up off.
        if (std::fabs(angulo) > kGiroMinimo) TConfig::Global().TrackUp_MovingMap = 1;
        Update_Checks();
        break;
      }
      case kPeticionNuevaRuta:
        if (datos_pocket != nullptr && !texto.IsEmpty()) {
          auto* ruta = new TRuta(&datos_pocket->rutas);
          TStringNomFitx fichero(texto.c_str());
          fichero.Anyade_Ext_sinohay("rte");
          // A bare name such as "paseo" goes into the data folder, while an absolute path is kept
          // as typed.
          if (!fichero.Path_Absoluto()) fichero.Set_Path_y_Fitx(TConfig::Global().Get_Data_Folder().c_str(), texto.c_str());
          // The line above rebuilds a relative name from the raw text, without the extension added
          // earlier, so it has to be added again.
          fichero.Anyade_Ext_sinohay("rte");
          ruta->nom = fichero;
          // The route is marked as not empty although no waypoint has been added to it here.
          ruta->flags &= ~TElementoGPS::kFlagVacio;
          datos_pocket->rutas.Insert_Child(ruta, -1);
          Refresh_View(false, nullptr);
        }
        break;
      case kPeticionDepuracion: {
        DString linea("Debug Input: ");
        linea += texto.c_str();
        RegistraComun(linea.c_str(), false);
        break;
      }
      default:
        break;
    }
  }
  tipo_pendiente = 0;
  sujeto_pendiente = nullptr;
}

void TVisor_QuorvGPSPocket::EndAskRadio(int32_t resultado, int32_t eleccion) {
  int32_t const pendiente = tipo_pendiente;
  tipo_pendiente = 0;
  if (resultado != 1) return;
  // The answers may ask the next question themselves.
  if (pendiente == kPeticionCanal) Channel_Chosen(eleccion);
  // Tests the copy, not the member. If Channel_Chosen has just asked for a package, the member
  // already holds that new request, and the channel's choice must not be used as its answer.
  if (pendiente == kPeticionPaquete) Download_List_Item(eleccion);
}

// Handles the place chosen in the geocode page: it becomes a waypoint or the new view centre. The
// waypoint branch leaves early and so keeps the geocode cache; the other outcomes, cancelling
// included, clear it.
void TVisor_QuorvGPSPocket::EndAskGeoCode(int32_t resultado, TGeoCode& geocode) {
  int32_t const pendiente = tipo_pendiente;
  if (resultado == 1 && pendiente == kPeticionGeocodeBaliza) {
    // Only the kind is cleared here: Waypoint_From_Geocode still needs the subject, which holds
    // the destination list, and clears it itself.
    tipo_pendiente = 0;
    Waypoint_From_Geocode(geocode);
    return;
  }
  // The coordinate is recalculated last, once the other conditions hold. If that fails, neither
  // the view nor the chosen coordinate changes.
  if (resultado == 1 && pendiente == kPeticionGeocode && datos_pocket != nullptr && ReCalcula_Coord_Geocode(geocode)) {
    idc.CenterOn(geocode.posicion, static_cast<float>(datos_pocket->maps.Max_Map_Scale(0)));
    idc.MarkChanged(3);
    coordenada_elegida = geocode.posicion;
  }
  if (datos_pocket != nullptr) datos_pocket->maps.Clear_Geocode_Cache();
  tipo_pendiente = 0;
  sujeto_pendiente = nullptr;
}

// Creates a waypoint from a place, inserts it in the list the request named and opens its page.
// EndProperties then keeps or deletes it according to the answer.
void TVisor_QuorvGPSPocket::Waypoint_From_Geocode(TGeoCode& geocode) {
  TElementoGPS* lista = static_cast<TElementoGPS*>(sujeto_pendiente);
  sujeto_pendiente = nullptr;
  if (datos_pocket == nullptr) return;
  // The list may have been closed while the page was up. Is_Loaded is asked before the cast below
  // touches the object, and the user's own waypoints take its place when it is gone.
  if (lista == nullptr || !datos_pocket->Is_Loaded(lista)) lista = &datos_pocket->Get_User_Waypoints();
  auto* balizas = dynamic_cast<TBalizasBase*>(lista);
  // Without a page to show, the user could neither confirm nor refuse the waypoint, so none is
  // created.
  if (balizas == nullptr || callback_properties == nullptr) return;
  auto* baliza = new TBaliza(balizas);
  if (geocode.posicion.Rellenado()) baliza->posicion = geocode.posicion;
  if (!geocode.nombre_lugar.IsEmpty()) {
    baliza->nom = geocode.nombre_lugar.c_str();
  } else {
    balizas->Set_Automatic_Name(*baliza, balizas->Tipo_Obj() == TipoObj_Ruta ? "r" : nullptr);
  }
  // A negative index means that the list did not take the waypoint, so it still belongs to this
  // method and is deleted here.
  if (balizas->Insert_Waypoint(baliza, -1, true) < 0) {
    delete baliza;
    return;
  }
  callback_properties(callback_properties_user, baliza, kModoPaginaNueva);
  // Set after the callback returns, so the callback must only open the page: an answer delivered
  // from inside it would be handled under the previous request.
  tipo_pendiente = kPeticionBalizaNueva;
}

// ---- Options ----

TVisor_QuorvGPSPocket::TInstantaneaOpciones TVisor_QuorvGPSPocket::Take_Options_Snapshot(TDatos_QuorvGPS* documento) {
  TConfig& config = TConfig::Global();
  TInstantaneaOpciones foto;
  foto.datum = config.Datum;
  foto.idioma = config.num_idioma;
  foto.voz = config.voice;
  foto.flota_activa = documento != nullptr && documento->flota.Is_Active_Without_Selection();
  foto.carpetas_mapas = config.Get_Maps_Folder(true);
  foto.modo_ventana = config.WindowsMaximizeMode;
  foto.sombreado_dem = config.Sombreado_Todo_DEM;
  // Kept as a whole number, so a change from 20.2 to 20.8 does not count as one when the snapshots
  // are compared.
  foto.salto_color_dem = static_cast<int32_t>(static_cast<float>(config.Salto_Color_Todo_DEM));
  foto.curvas_nivel_dem = config.Pintar_Curvas_Nivel_DEM;
  foto.navegacion_estatica = config.UseStaticNavigation_p;
  foto.nivel_avanzado = config.Advanced_Level;
  return foto;
}

// Brings the program into line with the edited settings by comparing them with the earlier
// snapshot. Most steps run only when their own setting differs, which spares a reload or a datum
// conversion when nothing changed.
void TVisor_QuorvGPSPocket::Apply_Options(TInstantaneaOpciones const& antes) {
  TInstantaneaOpciones const ahora = Take_Options_Snapshot(datos_pocket);
  TConfig& config = TConfig::Global();
  // The conversion needs the old datum as well as the new one, and by now only the snapshot still
  // holds the old one.
  if (ahora.datum != antes.datum && datos_pocket != nullptr) datos_pocket->Cambia_Datums_Todo(antes.datum, ahora.datum);
  // A new voice goes through the language change too, even when the language itself is the same.
  if (ahora.idioma != antes.idioma || ahora.voz != antes.voz) Change_Language(ahora.idioma);
  if (ahora.modo_ventana != antes.modo_ventana && callback_actu_screen != nullptr) {
    callback_actu_screen(callback_actu_screen_user);
  }
  if (std::strcmp(ahora.carpetas_mapas.c_str(), antes.carpetas_mapas.c_str()) != 0) {
    indice_mapas_cargado = false;
    Load_Map_Index(nullptr, false);
  }
  // Does not depend on a changed setting: the live sources are restarted if the fleet was active
  // without a selection both when the options opened and now.
  if (antes.flota_activa && datos_pocket != nullptr && datos_pocket->flota.Is_Active_Without_Selection()) {
    Stop_Live_Sources();
    Restart_MovingMap();
  }
  if ((ahora.sombreado_dem != antes.sombreado_dem || ahora.salto_color_dem != antes.salto_color_dem ||
       ahora.curvas_nivel_dem != antes.curvas_nivel_dem) &&
      datos_pocket != nullptr) {
    // Images already made with the old shading, colour step or contour setting are dropped.
    datos_pocket->relieves.Release_Images();
  }
  if (ahora.nivel_avanzado != antes.nivel_avanzado) refrescar_menu = true;
  (void)config;
}

// ---- The file-open request ----

TConfigManager* TVisor_QuorvGPSPocket::GetConfigManager(DString& error, TComandasQuorvGPS comanda,
                                                        char const* seccion) {
  // The page of the last tree may still be referred to by nobody but this viewer: it goes first.
  gestor_opciones.reset();
  // Held locally until the tree is complete. A failed read or an unknown section frees it on
  // return, leaving no tree in the viewer and the pending request untouched.
  auto raiz = std::make_unique<TConfigManagerMain>(nullptr);
  raiz->Set_Bound_Element(&elemento);
  bool const leido =
      comanda == kComandaIdiomaInicio ? raiz->Build_Language_Tree(error) : raiz->Read_Options(error);
  if (!leido) {
    // A caller that gets null can rely on a text to show: the reader's own message is kept and the
    // general one fills in for an empty one.
    if (error.c_str()[0] == 0) error = TConfigManagerMain::kErrorLectura;
    return nullptr;
  }
  DString nombre(seccion != nullptr ? seccion : "");
  // The GPS command opens its section by default; a section named by the caller takes precedence.
  if (nombre.c_str()[0] == 0 && comanda == kComandaOpcionesGPS) nombre = kSeccionGPS;
  TConfigManager* pagina = raiz.get();
  if (nombre.c_str()[0] != 0) {
    pagina = raiz->Take_Section(nombre.c_str());
    if (pagina == nullptr) {
      error = "Section ";
      error += nombre;
      error += " not found in options.qxml";
      return nullptr;
    }
  }
  // The viewer keeps the tree alive for the page. The next call frees it, so the returned page
  // must not be held beyond that.
  gestor_opciones = std::move(raiz);
  // Taken before the user can edit anything: this is the state Apply_Options later compares
  // against.
  opciones_antes = Take_Options_Snapshot(datos_pocket);
  tipo_pendiente = kPeticionOpciones;
  sujeto_pendiente = nullptr;
  return pagina;
}

// Opens the named file at once and returns 1 if that worked. Without a name it only puts the
// question, so the 0 it returns is not a failure: the choice arrives later.
int32_t TVisor_QuorvGPSPocket::Ask_File_Open(int32_t tipo, char const* nombre, char const* titulo) {
  if (nombre != nullptr && nombre[0] != 0) return Abre_Archivo(DString(nombre), true, nullptr, nullptr) != nullptr ? 1 : 0;
  if (callback_file_open == nullptr) return 0;
  TOpenFileNameQuorv peticion;
  TStringNomFitx vacio("");
  DString const titulo_peticion(titulo != nullptr ? titulo : TIdiomaDefGPS::Texto('H', 138).c_str());
  peticion.Set_File_Kind(tipo, vacio, 0, titulo_peticion.c_str(), nullptr);
  peticion.solo_carpetas_datos = TConfig::Global().never_show_other_folders;
  tipo_pendiente = 0;
  callback_file_open(callback_file_open_user, peticion);
  // Set once the callback has returned, so the page must not answer from inside it. From here
  // EndInputText leaves this request alone.
  tipo_pendiente = kPeticionAbrir;
  return 0;
}

// ---- The data manager's lists ----

void TVisor_QuorvGPSPocket::Get_Lista_Elems(int32_t tipo, VectorP<TElementoGPS>& lista) {
  if (datos_pocket == nullptr) return;
  VectorP<TElementoGPS> hijos(0, 10, false);
  switch (tipo) {
    case kListaMapas: {
      // The map filter: the maps around the view centre, or every map when all are asked for or no
      // view is there to centre on.
      TPuntoCoord filtro;
      if (!static_cast<bool>(TConfig::Global().Show_All_Maps) && Is_View_Ready()) View_Centre_Coordinate(filtro);
      datos_pocket->maps.Collect_For_List(lista, filtro);
      return;
    }
    case kListaTracks:
      datos_pocket->tracks.ObtenHijos(hijos);
      break;
    case kListaBalizas:
      datos_pocket->Get_User_Waypoints().ObtenHijos(hijos);
      break;
    case kListaRutas:
      datos_pocket->rutas.ObtenHijos(hijos);
      break;
    case kListaMoviles:
      // Mobiles go straight into the caller's list, as maps do, and so skip the marking loop
      // below.
      datos_pocket->flota.ObtenHijos(lista);
      return;
    default:
      return;
  }
  for (int32_t i = 0; i < hijos.Count(); ++i) {
    // The vector can have empty positions, which must be skipped before indexing.
    if (!hijos.Exists(i)) continue;
    TElementoGPS& hijo = hijos[i];
    hijo.flags |= kFlagListado;
    lista.Insert(&hijo);
  }
}

// Gives the columns and the title of one kind of list. The columns are appended to those already
// there, and an unknown kind leaves both outputs untouched.
void TVisor_QuorvGPSPocket::Get_Lista_Elems_Campos(int32_t tipo, TCampos& columnas, DString& titulo) {
  struct TColumnas {
    int32_t tipo;
    char seccion;
    int32_t linea;
    TEnumCampo campos[3];
  };
  static constexpr TColumnas kColumnas[] = {
      {0, 'H', 5, {802, 805, 826}},   {1, 'H', 7, {133, 109, 116}}, {2, 'H', 17, {701, 702, 707}},
      {3, 'H', 19, {1201, 1202, 0}}, {4, 'R', 84, {605, 904, 607}},
  };
  for (TColumnas const& c : kColumnas) {
    if (c.tipo != tipo) continue;
    for (TEnumCampo campo : c.campos) {
      // A 0 fills an unused column: the row for kind 3 yields only 1201 and 1202.
      if (campo != 0) columnas.Anyade(campo);
    }
    DString const& linea = TIdiomaDefGPS::Texto(c.seccion, c.linea);
    if (tipo == kListaMapas) {
      titulo = linea;
      titulo.Primera_Letra_Mayusculas();
    } else if (tipo == kListaMoviles) {
      titulo = linea;
    } else {
      // These texts may carry the ampersand that marks a menu's shortcut key, which has no place
      // in a title.
      titulo = Sin_Ampersand(linea);
    }
    return;
  }
}

void TVisor_QuorvGPSPocket::Get_Context_Menu_List(int32_t tipo, TElementoGPS* fila, TVectorComandas& menu) {
  switch (tipo) {
    case kListaMapas:
      // A row counts as loaded when the document finds it among its maps or its elevation models.
      // Any other row, null included, gets just the one entry below.
      if (fila != nullptr && datos_pocket != nullptr &&
          (datos_pocket->Find_Map(fila) != nullptr || datos_pocket->Find_DEM(fila) != nullptr)) {
        Menu_Elemento(fila, menu);
        Anyade(menu, 340);
      } else {
        Anyade(menu, 343);
      }
      return;
    case kListaTracks:
      Menu_Elemento(fila, menu);
      menu.Anyade_Comanda_norep(709);
      menu.Anyade_Comanda_norep(701);
      return;
    case kListaBalizas:
      Anyade(menu, 402);
      Anyade(menu, 408);
      Anyade(menu, kSeparador);
      // A click outside the rows still gets the entries of the list itself, without those of an
      // element.
      if (fila != nullptr) {
        Menu_Elemento(fila, menu);
        menu.Anyade_Comanda_norep(123);
      }
      Anyade(menu, kSeparador);
      Anyade(menu, 406);
      Anyade(menu, 407);
      Anyade(menu, 403);
      return;
    case kListaRutas:
      Anyade(menu, 803);
      Anyade(menu, 801);
      Anyade(menu, kSeparador);
      Menu_Elemento(fila, menu);
      Anyade(menu, 123);
      return;
    default:
      Menu_Elemento(fila, menu);
      return;
  }
}

// Opens or closes the map or elevation model of a row; rows of other lists and elements that are
// neither are ignored.
void TVisor_QuorvGPSPocket::Load_Unload_Element(int32_t tipo, TElementoGPS* fila) {
  if (tipo != kListaMapas || fila == nullptr || datos_pocket == nullptr) return;
  auto* mapa = dynamic_cast<TMapa*>(fila);
  bool const dem = fila->Tipo_Obj() == TipoObj_Dem;
  if (mapa == nullptr && !dem) return;
  // Without the listed mark the row stands for a file that is not open, so it is opened by name.
  if ((fila->flags & kFlagListado) == 0) {
    TStringNomFitx const fichero(fila->nom);
    TElementoGPS* abierto =
        dem ? Open_Elevation(fichero, nullptr, nullptr) : Open_Map(fichero, 2, true, nullptr, nullptr);
    // Only a file that did open enters the recent list.
    if (abierto != nullptr) TConfig::Global().Recent.Add_File(fichero.c_str());
    Update_Checks();
    return;
  }
  TRelieve* relieve = mapa != nullptr ? mapa->As_Relieve() : nullptr;
  if (relieve != nullptr) {
    // What gets deleted is the object the document returns for this relief, and not the row
    // pointer itself; a relief the document does not know is left alone.
    TRelieve* usado = datos_pocket->Find_DEM(relieve);
    if (usado != nullptr) Delete_Element(usado);
  }
  Update_Checks();
}

void TVisor_QuorvGPSPocket::Desplaza_Orden_Elements(int32_t tipo, TElementoGPS* fila, int32_t delta) {
  if (tipo != kListaMapas || fila == nullptr || datos_pocket == nullptr) return;
  datos_pocket->maps.Desplaza_Orden_hijo(fila, delta);
}

void TVisor_QuorvGPSPocket::GetContextMenuPolivData(TVectorComandas& menu, TEnumCampo campo) {
  Anyade(menu, 2464);
  Anyade(menu, 230, TIdiomaDefGPS::Texto('H', 165).c_str());
  TEnumTipoMagnitudes const magnitud = Magnitud_Campo(campo);
  bool con_alarma = true;
  for (TEnumTipoMagnitudes m : kMagnitudesSinAlarma) {
    if (magnitud == m) con_alarma = false;
  }
  if (con_alarma) {
    DString parametro;
    // The field travels with the command as decimal text: field 65 is sent as "65".
    parametro.strcatnum(campo);
    Anyade(menu, 234, nullptr, parametro.c_str());
  }
  Anyade(menu, kSeparador);
  Anyade(menu, 240);
  if (TConfig::Global().GPRS_Sending_Config_Ok) {
    Anyade(menu, kSeparador);
    Anyade(menu, 247);
  }
  for (TComandasCampo const& c : kComandasCampo) {
    if (c.campo != campo) continue;
    for (TComandasQuorvGPS comanda : c.comandas) {
      if (comanda != 0) Anyade(menu, comanda);
    }
    return;
  }
}

// ---- The language ----

namespace {

// Input of the language task, passed through an untyped pointer. It lives on the stack of
// Change_Language, so the slow process must have finished with it before returning there.
struct TCambioIdioma {
  int32_t idioma;
  DString mascara;
};

// Reads nothing but what it is given: the settings are read before the process starts and written
// after it ends, on the user-interface thread.
bool Tarea_Idioma(void* datos, DString& error, TMonitorProc* /*monitor*/) {
  auto* cambio = static_cast<TCambioIdioma*>(datos);
  return TIdiomaDefGPS::Global().Select_Language(cambio->idioma, cambio->mascara.c_str(), error);
}

}  // namespace

// Loads the language in a slow process and then refreshes what depends on its texts. If the load
// fails, the error is shown and none of the refreshing takes place.
bool TVisor_QuorvGPSPocket::Change_Language(int32_t idioma) {
  TCambioIdioma cambio{idioma, TConfig::Global().ActivatedLanguages.c_str()};
  DString error;
  if (!Ejecuta_Proceso_Lento(&Tarea_Idioma, &cambio, error, Titulo().c_str(), "Changing Language....", true,
                             nullptr, false, false, nullptr)) {
    if (datos_pocket != nullptr) datos_pocket->MessageBox(error.c_str(), Titulo().c_str(), kFlagsError, 0);
    return false;
  }
  if (datos_pocket != nullptr) datos_pocket->maps.Language_Changed();
  Update_Current_Sound();
  // The field names are renewed before the notice below, so that whoever redraws on it already
  // finds the new ones.
  TCampos::Refresh_Names();
  Notify_Data_Modified(nullptr);
  if (callback_language_changed != nullptr) callback_language_changed(callback_language_changed_user);
  // Marks the index as not loaded before asking for it again, as Apply_Options does when the map
  // folders change.
  indice_mapas_cargado = false;
  Load_Map_Index(nullptr, false);
  return true;
}
