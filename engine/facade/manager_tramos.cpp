/*
 * Serves one shared property page for a track, showing either a single point or the segment data
 * attached to a point. Get_Shared aims the page at a track and index, and the field methods then
 * find the point again at each call instead of keeping its address. Reads and writes of point data
 * hold the track's read or write lock. As there is a single page, a new Get_Shared also redirects
 * references obtained before. Olvida has to run before the track is destroyed, because the page
 * keeps a plain pointer to it.
 */
#include "engine/facade/manager_tramos.h"

#include "engine/elements/cache_bmp.h"
#include "engine/elements/campos.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/contenedor_manager.h"
#include "engine/facade/coords_manager.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr TEnumTipoMagnitudes kMagnitudSubPagina = 27;

TManagerTramos& Instancia() {
  static TManagerTramos pagina;
  return pagina;
}

}  // namespace

TManagerTramos::TManagerTramos() : TElementoGPS(TipoObj_Generico, nullptr) {}

TManagerTramos& TManagerTramos::Get_Shared(TVolGPS* track, int32_t punto, bool tramo) {
  TManagerTramos& pagina = Instancia();
  pagina.track_ = track;
  pagina.padre = track;
  pagina.tramo_ = tramo;
  pagina.punto_ = punto;
  // The texts belong to the point shown before and must not appear for the new one.
  pagina.icono_.Deletea();
  pagina.texto_.Deletea();
  if (track != nullptr && tramo) {
    TThreadBlockElem lectura(track, BlockElem_Lectura);
    // Segment data are stored on certain points only, so the requested index is replaced by the
    // one the track finds for it; a point page keeps its index.
    pagina.punto_ = track->Last_Point_With_Extras(punto);
  }
  return pagina;
}

void TManagerTramos::Olvida(TElementoGPS const* track) {
  TManagerTramos& pagina = Instancia();
  // A page showing another track is left alone.
  if (track == nullptr || pagina.track_ != track) return;
  // The coordinate and attachment pages of the point were opened with the track as their owner.
  TCoordsManager::Olvida(track);
  TContenedorManager::Olvida(track);
  pagina.track_ = nullptr;
  pagina.padre = nullptr;
  pagina.punto_ = -1;
}

// Callers that read the point take the track's lock first and check for null, as the index may no
// longer be valid.
TPuntVol* TManagerTramos::Punto_Actual() const { return track_ != nullptr ? track_->Point(punto_) : nullptr; }

bool TManagerTramos::PropsGotoParentOk() { return padre != nullptr; }

void TManagerTramos::Obten_Campos_Props(TCampos& campos) {
  if (track_ == nullptr) return;
  if (tramo_) {
    TThreadBlockElem lectura(track_, BlockElem_Lectura);
    TPuntVol const* p = Punto_Actual();
    if (p == nullptr || p->tramo == nullptr) return;
    campos.Anyade(kCampoColor);
    // The width row is offered only for a real width; with 0 or -1 just colour and name are
    // listed.
    if (p->tramo->ancho >= 1) campos.Anyade(kCampoAncho);
    campos.Anyade(kCampoNombre);
    return;
  }
  for (TEnumCampo c : {kCampoIcono, kCampoTexto, kCampoPosicion, kCampoSoloLectura1, kCampoSoloLectura2,
                       kCampoAdjuntos}) {
    campos.Anyade(c);
  }
}

// Runs under the read lock taken by Retorna_Val_Campo_Global.
bool TManagerTramos::Lee_Tramo(TEnumCampo campo, TValCampo& valor) {
  TPuntVol const* p = Punto_Actual();
  if (p == nullptr || p->tramo == nullptr) return false;
  TDatosTramoTrack const& t = *p->tramo;
  switch (campo) {
    case kCampoColor:
      // Going through uint32_t keeps the number positive: a stored -1 is given as 4294967295, and
      // Escribe_Tramo turns it back.
      valor.SetDouble(static_cast<double>(static_cast<uint32_t>(t.color)));
      valor.texto.Deletea();
      return true;
    case kCampoAncho:
      valor.SetDouble(t.ancho);
      // Below 1 the number is still given, but the text is left empty.
      if (t.ancho >= 1) {
        valor.texto.Dsprintf("%d", static_cast<int>(t.ancho));
      } else {
        valor.texto.Deletea();
      }
      return true;
    case kCampoNombre:
      valor.SetString(t.nombre.c_str());
      return true;
    default:
      return false;
  }
}

bool TManagerTramos::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                              bool con_unidad) {
  if (track_ == nullptr) return false;
  TThreadBlockElem lectura(track_, BlockElem_Lectura);
  if (tramo_) return Lee_Tramo(campo, valor);
  TPuntVol const* p = Punto_Actual();
  if (p == nullptr) return false;
  // The point's icon is an attached file: its name answers the icon field and its description the
  // text field.
  TFitxCont const* icono = p->adjuntos != nullptr ? p->adjuntos->Find_File(TFitxCont::kIcono) : nullptr;
  switch (campo) {
    case kCampoIcono:
      icono_ = icono != nullptr ? DString(icono->nom) : DString();
      valor.SetString(icono_.c_str());
      return true;
    case kCampoTexto:
      texto_ = icono != nullptr ? icono->descripcion : DString();
      valor.SetString(texto_.c_str());
      return true;
    case kCampoAdjuntos:
    case kCampoVacio:
      valor.SetString("");
      return true;
    default:
      return track_->Retorna_Val_Campo_Punto(campo, punto_, valor, en_unidad_usuario, con_unidad);
  }
}

TElementoGPS* TManagerTramos::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
  if (track_ == nullptr || tramo_) return nullptr;
  TThreadBlockElem lectura(track_, BlockElem_Lectura);
  TPuntVol* p = Punto_Actual();
  if (p == nullptr) return nullptr;
  // The track owns the point's data: it is the owner the sub-pages mark modified and the parent of
  // an attachment list they make.
  if (campo == kCampoPosicion) return &TCoordsManager::Get_Shared(&p->posicion, track_, true, true);
  // The address of the pointer is passed, not the pointer, because the point may have no
  // attachment list yet.
  if (campo == kCampoAdjuntos) return &TContenedorManager::Get_Shared(&p->adjuntos, track_, true);
  return nullptr;
}

TEnumTipoMagnitudes TManagerTramos::Magnitud_Campo(TEnumCampo campo) {
  // These are the two fields that Retorna_Val_Campo_Elemento answers with a page of their own.
  if (!tramo_ && (campo == kCampoPosicion || campo == kCampoAdjuntos)) return kMagnitudSubPagina;
  return TElementoGPS::Magnitud_Campo(campo);
}

bool TManagerTramos::Campo_Global_Editable(TEnumCampo campo) const {
  if (track_ == nullptr) return false;
  if (tramo_) return campo == kCampoColor || campo == kCampoAncho || campo == kCampoNombre;
  return campo != kCampoSoloLectura1 && campo != kCampoSoloLectura2;
}

// Runs under the write lock taken by Modifica_Campo_Global2, which has also marked the track
// modified.
bool TManagerTramos::Escribe_Tramo(TEnumCampo campo, TValCampo const& valor) {
  TPuntVol* p = Punto_Actual();
  if (p == nullptr || p->tramo == nullptr) return false;
  TDatosTramoTrack& t = *p->tramo;
  switch (campo) {
    case kCampoColor:
      t.color = static_cast<int32_t>(static_cast<uint32_t>(valor.AsDouble()));
      return true;
    case kCampoAncho: {
      int32_t const ancho = valor.AsInteger();
      // Limited before narrowing to 16 bits, where a large value could change sign: 40000 becomes
      // 32767 and -5 becomes -1.
      t.ancho = static_cast<int16_t>(ancho < -1 ? -1 : (ancho > 0x7FFF ? 0x7FFF : ancho));
      return true;
    }
    case kCampoNombre:
      t.nombre = valor.texto;
      return true;
    default:
      return false;
  }
}

bool TManagerTramos::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  if (track_ == nullptr) {
    error = "No track point to change";
    return false;
  }
  if (!tramo_ && (campo == kCampoSoloLectura1 || campo == kCampoSoloLectura2)) return false;
  TThreadBlockElem escritura(track_, BlockElem_Escritura);
  TPuntVol* p = Punto_Actual();
  // Checked before TeModifique, so a missing point or segment does not mark the track as changed.
  if (p == nullptr || (tramo_ && p->tramo == nullptr)) return false;
  track_->TeModifique();
  if (tramo_) return Escribe_Tramo(campo, valor);
  // For the other point fields the work here ends with marking the track; only icon and text are
  // written below.
  if (campo != kCampoIcono && campo != kCampoTexto) return true;
  // The shared page may have been read for another point: both texts start from this point's own.
  TFitxCont const* icono = p->adjuntos != nullptr ? p->adjuntos->Find_File(TFitxCont::kIcono) : nullptr;
  icono_ = icono != nullptr ? DString(icono->nom) : DString();
  texto_ = icono != nullptr ? icono->descripcion : DString();
  // Set_Icon takes both strings, so the one not being edited is passed with its present value;
  // changing the text keeps the icon file.
  if (campo == kCampoIcono) {
    icono_ = valor.texto;
  } else {
    texto_ = valor.texto;
  }
  if (!p->Set_Icon(icono_.c_str(), texto_.c_str(), track_)) {
    error = "The icon cannot be attached: ";
    error += icono_;
    return false;
  }
  return true;
}

bool TManagerTramos::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  if (!tramo_ && campo == kCampoIcono) {
    TCacheBMP::Global().List_CourseTrack_Icons(lista, true);
    return true;
  }
  return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
}

// Must name the same case that Get_Lista_Campo fills itself, so the two conditions have to change
// together.
bool TManagerTramos::Hay_Lista_Campo(TEnumCampo campo) { return !tramo_ && campo == kCampoIcono; }
