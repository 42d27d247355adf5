/*
 * Implements a GPS waypoint whose look, place and attachments are read and written through
 * numbered fields. Retorna_Val_Campo_Global turns a member into a value with its text, and
 * Modifica_Campo_Global2 converts, limits and stores an edited one. Display flags, direction,
 * speed and text position are packed into the bits of pantalla, while the icon is looked up late
 * by Load_Icon and remembered until the symbol changes. New waypoints take their look from shared
 * settings, which Bind_Balizas_Settings links to the engine's and Predeterminar overwrites. A
 * waypoint lives on its own or inside a reference-counted block, which is freed once its holder
 * and its last waypoint have let go.
 */
#include "engine/elements/baliza.h"

#include <cmath>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/temps.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/unidades.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/contenedor_manager.h"
#include "engine/facade/coords_manager.h"
#include "engine/facade/elemento_sub_campos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/rect_coord.h"

namespace {

// Fields of a waypoint.
enum : TEnumCampo {
  // These numbers are also used as plain literals and ranges: Campo_Global_Editable tests 705 to
  // 709, 716 to 724 and 727 to 735, and Obten_Campos_Props adds 732 to 735. Renumbering a field
  // means changing those places too.
  kNombre = 701,
  kDescripcion = 702,
  kSimbolo = 703,
  kNombreSimbolo = 704,
  kCoordenadas = 705,
  kEscalaMinima = 706,
  kAltitud = 707,
  kColorTexto = 708,
  kColorFondo = 709,
  kPosicionTexto = 711,
  kLongitud = 714,
  kLatitud = 715,
  kAdjuntos = 717,
  kVerNombreCampo = 718,
  kVerDescripcionCampo = 719,
  kVerAltitudCampo = 720,
  kVerSimboloCampo = 721,
  kVerLinkCampo = 723,
  kAlarmaCampo = 724,
  kFechaHoraLocal = 725,
  kDireccion = 727,
  kVelocidad = 728,
  kGrupoVelocidad = 729,
  kFechaLocal = 730,
  kHoraLocal = 731,
  // The four groups from here to kGrupoPresentacion must stay consecutive, because
  // Retorna_Val_Campo_Elemento recognises a group by testing the range between the first and the
  // last.
  kGrupoNombre = 732,
  kGrupoAltitud = 733,
  kGrupoAspecto = 734,
  kGrupoPresentacion = 735,
  kRadio = 1401,
  kMemoria = 2706,
  kNombre2 = 2707,
};

// The languages lines of section "Balizas" (letter L) and "DivizADI" (E) a waypoint shows.
constexpr int kLineaSinSimbolo = 26;
constexpr int kLineaPosicion0 = 18;
constexpr int kNumPosiciones = 5;

// The settings this file reads, made at first use.
struct AjustesBaliza {
  TAjusteVinculado<TstringConfig> simbolo{true, "Balizas", "Simbolo", nullptr, "Waypoint"};
  TAjusteVinculado<TboolConfig> transparente{true, "Balizas", "Texto_Transp", nullptr, true};
  TAjusteVinculado<TintConfig> color_fondo{true, "Balizas", "Color_Fondo", nullptr, 0xFFFFFF};
  // Colours hold red in the low byte, so 255 is pure red.
  TAjusteVinculado<TintConfig> color{true, "Balizas", "Color", nullptr, 255};
  // The default of -1 means that no presentation was chosen; the constructor then starts from
  // kPresentacionDefecto instead of the low byte of the setting.
  TAjusteVinculado<TintConfig> presentacion{true, "Balizas", "PresentationMode", nullptr, -1};
  TAjusteVinculado<TintConfig> posicion_texto{true, "Balizas", "TextPos", nullptr, 0};
  TAjusteVinculado<TboolConfig> multiples{true, "Balizas", "Multiples_WaypointFiles", nullptr, false};
  TAjusteVinculado<TfloatConfig> radio_ruta{true, "Rutas", "Radio_Default_Balizas_Ruta", nullptr, 50.0f};
};

// A static local is built by the first caller while other threads wait, so a worker thread may be
// the first to read a setting. It also avoids depending on the order in which globals are
// initialised.
AjustesBaliza& Ajustes() {
  static AjustesBaliza ajustes;
  return ajustes;
}

// Display bits of the yes-or-no fields, in the order of the fields 718, 719, 720, 721, 723, 724.
struct BitCampo {
  TEnumCampo campo;
  uint32_t bit;
};
constexpr BitCampo kBitsCampos[] = {
    {kVerNombreCampo, TBaliza::kVerNombre},   {kVerDescripcionCampo, TBaliza::kVerDescripcion},
    {kVerAltitudCampo, TBaliza::kVerAltitud}, {kVerSimboloCampo, TBaliza::kVerSimbolo},
    {kVerLinkCampo, TBaliza::kVerLink},       {kAlarmaCampo, TBaliza::kAlarma}};

// A field missing from the table gives 0, which reads as an unset flag and changes nothing when it
// is set or cleared.
uint32_t Bit_De_Campo(TEnumCampo campo) {
  for (BitCampo const& b : kBitsCampos) {
    if (b.campo == campo) return b.bit;
  }
  return 0;
}

// `mascara` is the field's width before shifting, and bits of `valor` beyond it are cut so they
// can't spill into neighbouring fields. With palabra 0xABCD, desde 4, mascara 0xF and valor 3, the
// old nibble is cleared to give 0xAB0D and the result is 0xAB3D.
void Pon_Bits(uint32_t& palabra, int desde, uint32_t mascara, uint32_t valor) {
  palabra = (palabra & ~(mascara << desde)) | ((valor & mascara) << desde);
}

// Local seconds since 1970 of a UTC time, and back.
double A_Local(double utc) { return utc - Time_Zone_Offset(); }
// The offset is what has to be added to local time to get UTC. With an offset of -3600, UTC 7200
// is local 10800, and 10800 goes back to 7200. Both directions must use the same sign or a time
// that is read and stored again would shift.
double A_UTC(double local) { return local + Time_Zone_Offset(); }

// Builds a comparison key by dropping every byte from 128 up and upper-casing the rest, so
// accented letters vanish instead of being replaced: "Peña 3" becomes "PEA 3". Different names can
// therefore share a key, and a name without ASCII characters gives an empty one.
DString Sin_Altos(DString const& texto) {
  DString clave;
  for (int i = 0; i < texto.strlen(); ++i) {
    auto const c = static_cast<unsigned char>(texto[i]);
    if (c < 128) clave += static_cast<char>(c);
  }
  clave.A_Mayusculas(false);
  return clave;
}

}  // namespace

// A null `a`, or a null member in it, puts that setting back on its own unbound copy. The pointers
// are kept and not copied, so the settings object must bind null before it goes away.
void Bind_Balizas_Settings(TAjustesBalizas const* a) {
  Ajustes().simbolo.Vincula(a != nullptr ? a->simbolo : nullptr);
  Ajustes().transparente.Vincula(a != nullptr ? a->texto_transp : nullptr);
  Ajustes().color_fondo.Vincula(a != nullptr ? a->color_fondo : nullptr);
  Ajustes().color.Vincula(a != nullptr ? a->color : nullptr);
  Ajustes().presentacion.Vincula(a != nullptr ? a->presentation_mode : nullptr);
  Ajustes().posicion_texto.Vincula(a != nullptr ? a->text_pos : nullptr);
  Ajustes().multiples.Vincula(a != nullptr ? a->multiples_waypoint_files : nullptr);
  Ajustes().radio_ruta.Vincula(a != nullptr ? a->radio_default_ruta : nullptr);
}

// Packs 0x00BBGGRR into 16 bits with red on top, keeping the high 5, 6 and 5 bits of the channels.
// 255 (red) becomes 31 << 11 = 0xF800.
uint16_t TBaliza::Color_A_565(uint32_t c) {
  uint32_t const r = c & 255;
  uint32_t const g = (c >> 8) & 255;
  uint32_t const b = (c >> 16) & 255;
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The dropped low bits come back as zeros, so white returns as 0xF8FCF8 and not 0xFFFFFF. Packing
// that value again gives the same 16 bits, so repeated round trips lose nothing more.
uint32_t TBaliza::Color_De_565(uint16_t w) {
  return ((static_cast<uint32_t>(w >> 11) & 31) << 3) | ((static_cast<uint32_t>(w >> 5) & 63) << 10) |
         ((static_cast<uint32_t>(w) & 31) << 19);
}

TBaliza::TBaliza(TElementoGPS* padre) : TElementoGPS(TipoObj_Baliza, padre) {
  posicion.altitud = TPuntoCoord::kSinAltitud;
  simbolo = Ajustes().simbolo.Texto();
  int32_t const presentacion = Ajustes().presentacion.Valor<int>();
  pantalla = presentacion < 0 ? kPresentacionDefecto : static_cast<uint32_t>(presentacion) & 0xFF;
  // This comes after the presentation has filled pantalla, since that assignment replaces the
  // whole word. A zero left in these bits would mean a direction of 0 degrees, not the lack of
  // one.
  Pon_Bits(pantalla, kBitDireccion, 0xFF, kSinDireccion);
  // The setting can add the transparent background but not remove it when the presentation bits
  // already carry it.
  if (Ajustes().transparente.Valor<bool>()) pantalla |= kFondoTransparente;
  // A minimum scale of zero or below means no limit; see Visible_At_Scale.
  escala_minima.Set(-1.0f);
  color_fondo = Color_A_565(static_cast<uint32_t>(Ajustes().color_fondo.Valor<int>()));
  color_texto = Color_A_565(static_cast<uint32_t>(Ajustes().color.Valor<int>()));
}

// Offset of the first waypoint: the size of the block object rounded up to the alignment of
// TBaliza. A 20-byte object with alignment 8 would give (20 + 7) / 8 * 8 = 24.
size_t TBloqueBalizas::Cabecera() {
  size_t const a = alignof(TBaliza);
  return (sizeof(TBloqueBalizas) + a - 1) / a * a;
}

// Reserves one piece of memory for the block object and n waypoints, which are not constructed
// yet. Answers null for n below 1, for more than kMaxBytes and when memory runs out, so callers
// must check the result.
TBloqueBalizas* TBloqueBalizas::Create(int32_t n) {
  // The product is taken in 64 bits, so a large n can't wrap round and pass the limit.
  if (n < 1 || static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(TBaliza)) > kMaxBytes) return nullptr;
  // Plain operator new guarantees no more than this alignment, so a more strictly aligned TBaliza
  // would need the aligned form here and in Suelta_Referencia.
  static_assert(alignof(TBaliza) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  void* memoria = ::operator new(Cabecera() + static_cast<size_t>(n) * sizeof(TBaliza), std::nothrow);
  if (memoria == nullptr) return nullptr;
  return new (memoria) TBloqueBalizas(n);
}

// Builds the next waypoint in the block's memory, or answers null when the capacity is used up.
// Slots are handed out in order and a deleted waypoint's slot is not used again. The test and the
// increment are separate steps, so two threads must not take waypoints from one block at the same
// time.
TBaliza* TBloqueBalizas::New_Waypoint(TElementoGPS* padre) {
  if (usados_ >= capacidad_) return nullptr;
  void* sitio = reinterpret_cast<unsigned char*>(this) + Cabecera() + static_cast<size_t>(usados_) * sizeof(TBaliza);
  auto* b = new (sitio) TBaliza(padre);
  // Counted after construction, so a constructor that throws leaves the slot free and the block
  // without a reference too many.
  ++usados_;
  b->bloque_ = this;
  referencias_.fetch_add(1);
  return b;
}

void TBloqueBalizas::Release() { Suelta_Referencia(); }

// fetch_sub gives the count before the subtraction, so exactly one caller sees 1 and frees the
// block, even when the last waypoints end on different threads.
void TBloqueBalizas::Suelta_Referencia() {
  if (referencias_.fetch_sub(1) != 1) return;
  // Every waypoint of the block has ended and the holder let go.
  this->~TBloqueBalizas();
  ::operator delete(static_cast<void*>(this));
}

// With a destroying delete the delete expression doesn't run the destructor, so it is called here.
// That lets `delete` work alike for a waypoint allocated alone and for one inside a block, whose
// memory must not be freed by itself.
void TBaliza::operator delete(TBaliza* baliza, std::destroying_delete_t) {
  // Read before the destructor runs, because the member no longer exists afterwards.
  TBloqueBalizas* bloque = baliza->bloque_;
  baliza->~TBaliza();
  if (bloque == nullptr) {
    ::operator delete(static_cast<void*>(baliza));
  } else {
    bloque->Suelta_Referencia();
  }
}

TBaliza::TBaliza(TBaliza const& otro) : TElementoGPS(otro) { *this = otro; }

TBaliza::~TBaliza() {
  // The managers may still hold shared objects, given out by Retorna_Val_Campo_Elemento, that
  // refer to this waypoint and its members. They are told to forget it before the polyline and the
  // attachments are deleted.
  TElementoSubCampos::Olvida(this);
  TContenedorManager::Olvida(this);
  TCoordsManager::Olvida(this);
  delete polilinea;
  delete contenedor;
}

// Copies contents and look but not identity: the parent and the owning block stay as they were.
// bloque_ in particular must not be copied, since it tells operator delete where this object's
// memory came from. Of the flags, just the read-only and locked ones are taken over.
TBaliza& TBaliza::operator=(TBaliza const& otro) {
  if (this == &otro) return *this;
  uint32_t constexpr kCopiados = kFlagSoloLectura | kFlagBloqueado;
  flags = (flags & ~kCopiados) | (otro.flags & kCopiados);
  nom = otro.nom;
  descripcion = otro.descripcion;
  posicion = otro.posicion;
  tiempo = otro.tiempo;
  tamanyo_simbolo = otro.tamanyo_simbolo;
  simbolo = otro.simbolo;
  indice_spare = otro.indice_spare;
  link = otro.link;
  // The not-found mark and the bitmap are not taken over, so the copy looks for its icon itself.
  // It may have another parent, whose folder is one of the places Load_Icon searches.
  pantalla = otro.pantalla & ~kSimboloNoEncontrado;
  escala_minima = otro.escala_minima;
  color_fondo = otro.color_fondo;
  color_texto = otro.color_texto;
  radio = otro.radio;
  bitmap_simbolo = nullptr;
  if (otro.contenedor != nullptr) {
    // An attachment list that is already there is overwritten in place, so pointers to it stay
    // valid; one is made only if missing.
    CreateContenedor();
    *contenedor = *otro.contenedor;
  } else {
    Delete_Attachments();
  }
  if (otro.polilinea != nullptr) {
    auto* copia = new TPolilineaCoords(this);
    copia->Copy_From(*otro.polilinea);
    delete polilinea;
    polilinea = copia;
  }
  return *this;
}

// Takes the template's appearance, radius and time while name, position and altitude stay. The
// description is filled in only when empty, and attachments are replaced only if the template has
// some.
void TBaliza::Copy_Look(TBaliza const& plantilla) {
  tamanyo_simbolo = plantilla.tamanyo_simbolo;
  simbolo = plantilla.simbolo;
  escala_minima = plantilla.escala_minima;
  color_fondo = plantilla.color_fondo;
  color_texto = plantilla.color_texto;
  // Just the low 16 bits of pantalla come from the template; the upper ones keep this waypoint's
  // values. With 0x12345678 here and 0xAAAABBBB in the template the result is 0x1234BBBB.
  pantalla = (pantalla & ~0xFFFFu) | (plantilla.pantalla & 0xFFFFu);
  radio = plantilla.radio;
  tiempo = plantilla.tiempo;
  if (descripcion.IsEmpty()) descripcion = plantilla.descripcion;
  if (plantilla.contenedor != nullptr) {
    CreateContenedor();
    *contenedor = *plantilla.contenedor;
  }
  // Has to come last: it drops the bitmap of the former symbol and clears a not-found mark that
  // belongs to the old name or was copied with the bits.
  Simbolo_Cambiado();
}

// Looks for the symbol in the global cache first and then as a picture beside the parent's file.
// Both outcomes are remembered, success in bitmap_simbolo and failure in a bit of pantalla, so
// repeated calls don't touch the disk again. The bitmap comes from the cache and is not deleted by
// the waypoint.
bool TBaliza::Load_Icon() {
  if (bitmap_simbolo != nullptr) return true;
  if ((pantalla & kSimboloNoEncontrado) != 0) return false;
  TCacheBMP& cache = TCacheBMP::Global();
  TDibIGyMask* b = simbolo.IsEmpty() ? nullptr : cache.Find_Symbol(simbolo.c_str());
  if (b == nullptr && !simbolo.IsEmpty() && padre != nullptr && !padre->nom.IsEmpty()) {
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(padre->nom.npath().c_str(), simbolo.c_str());
    // A name without extension is tried as .bmp and then as .png, stopping at the first that
    // loads; a name with one is tried just as it stands.
    if (CDString(ruta.extension()).is_null()) {
      for (char const* ext : {"bmp", "png"}) {
        TStringNomFitx con_ext(ruta);
        con_ext += ".";
        con_ext += ext;
        if (con_ext.Verifica_Existencia_Archivo()) b = cache.Load_DIB_File(con_ext, false);
        if (b != nullptr) break;
      }
    } else if (ruta.Verifica_Existencia_Archivo()) {
      b = cache.Load_DIB_File(ruta, false);
    }
  }
  if (b == nullptr) {
    pantalla |= kSimboloNoEncontrado;
    return false;
  }
  bitmap_simbolo = b;
  return true;
}

// Without an icon the result is null and `fitx_icono` receives the symbol's name, so the caller
// can still tell which one was wanted.
TDibIGyMask* TBaliza::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = -1;
  if (!Load_Icon()) {
    fitx_icono = simbolo;
    return nullptr;
  }
  fitx_icono = bitmap_simbolo->nombre;
  return bitmap_simbolo;
}

// To be called after `simbolo` changes. Otherwise Load_Icon would go on returning the former
// bitmap, or keep failing because of the former name.
void TBaliza::Simbolo_Cambiado() {
  bitmap_simbolo = nullptr;
  pantalla &= ~kSimboloNoEncontrado;
}

DString TBaliza::Name_Key() const { return Sin_Altos(nom); }
DString TBaliza::Description_Key() const { return Sin_Altos(descripcion); }

void TBaliza::Delete_Attachments() {
  delete contenedor;
  contenedor = nullptr;
}

void TBaliza::Delete_Polyline() {
  delete polilinea;
  polilinea = nullptr;
}

// Directions are stored in steps of 2 degrees: 45 stands for 90 degrees and gives about 1.5708.
// The answer is -1 when there is none.
float TBaliza::Direction_Radians() const {
  uint32_t const d = Direccion();
  if (d == kSinDireccion) return -1.0f;
  return static_cast<float>(d * 2.0 * 0.017453292);
}

// A limit of zero or below shows the waypoint at every scale, and so does a `p` near zero, which
// also keeps the division sound. With a stored 25000 the waypoint is visible from p = 100 / 25000
// = 0.004 upwards.
bool TBaliza::Visible_At_Scale(double p) const {
  double const d = escala_minima.Get();
  if (d <= 0 || p <= 1e-7) return true;
  return d >= 100 / p;
}

// Zero unless the alarm bit is set. The waypoint's own radius counts when above 0.1; failing that,
// one with attachments of its own gets the default radius for routes, and any other gets zero.
double TBaliza::Effective_Radius() const {
  if ((pantalla & kAlarma) == 0) return 0;
  double const r = radio.Get();
  if (r > 0.1) return r;
  if (contenedor != nullptr) return Ajustes().radio_ruta.Valor<float>();
  return 0;
}

DString TBaliza::Altitude_Text() const {
  double const v = Unidades_Engine().Convierte_a_Usuario(posicion.altitud, 2);
  DString texto;
  if (v <= 10) {
    texto << v;
  } else {
    // Above 10 the decimals are cut, but adding 0.1 first lifts values just under a whole number:
    // 12.95 gives 13, while 12.85 gives 12. Values up to 10, negative ones included, keep their
    // decimals.
    texto.strcatnum(static_cast<int32_t>(v + 0.1));
  }
  return texto;
}

// Name and description are added only while their display bits are off. Altitudes at or below
// -9998, or within 1 of zero, are left out.
void TBaliza::Hint_Elemento(DString& texto, TTemps64_UTC /*tiempo*/, TPuntoCoord* /*posicion*/,
                            TTemps64_UTC /*tiempo2*/) {
  texto = "";
  if ((pantalla & kVerNombre) == 0) {
    texto += nom;
    texto += "  ";
  }
  if (posicion.altitud > -9998 && std::fabs(posicion.altitud) > 1) {
    texto += Altitude_Text();
    texto += "  ";
  }
  DString coordenadas;
  posicion.Coord_a_String(coordenadas, false);
  texto += coordenadas;
  texto += "  ";
  if (!descripcion.IsEmpty() && (pantalla & kVerDescripcion) == 0) {
    if (!texto.IsEmpty()) texto += "\r\n";
    texto += descripcion;
  }
  if (Ajustes().multiples.Valor<bool>() && padre != nullptr && !padre->nom.IsEmpty()) {
    texto += "\r\n";
    texto += padre->nom.nom_fitx_ext();
  }
}

void TBaliza::Nom__Elemento(DString& nombre) { nombre = nom; }

// Falls back to the parent's attachments, so the list returned may not belong to this waypoint.
// Code that changes attachments calls CreateContenedor and uses the member, or it could alter the
// parent's list.
TContenedor* TBaliza::GetContenedor(int32_t subobjeto) {
  if (contenedor != nullptr) return contenedor;
  return padre != nullptr ? padre->GetContenedor(subobjeto) : nullptr;
}

bool TBaliza::CreateContenedor() {
  if (contenedor == nullptr) contenedor = new TContenedor(this);
  return true;
}

void TBaliza::Vacia() {
  nom = "";
  descripcion = "";
  tamanyo_simbolo = -1;
  simbolo = "";
  TElementoGPS::Vacia();
}

void TBaliza::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  posicion.Change_Datum(datum_desde, datum_hacia);
  if (polilinea != nullptr) polilinea->Cambia_Datums_Todo(datum_desde, datum_hacia);
}

// False when the position itself can't extend the rectangle. The negated test on the radius lets a
// NaN end here as well as zero, leaving just the point.
bool TBaliza::Incre_Extremos(TRectCoord& rect) {
  double const r = radio.Get();
  if (!rect.Extend(posicion)) return false;
  if (!(r > 0)) return true;
  // The circle by its northern, eastern, southern and western points, so the rectangle keeps the kind
  // of its corners.
  constexpr double kCuartoVuelta = 1.5707963267948966;
  for (int i = 0; i < 4; ++i) {
    TPuntoCoord borde;
    posicion.Move(borde, i * kCuartoVuelta, r);
    rect.Extend(borde);
  }
  return true;
}

void TBaliza::Campos_Grupo(TEnumCampo grupo, TCampos& campos) {
  switch (grupo) {
    case kGrupoNombre:
      for (TEnumCampo c : {kNombre, kDescripcion}) campos.Anyade(c);
      break;
    case kGrupoAltitud:
      for (TEnumCampo c : {kAltitud, kRadio, kDireccion}) campos.Anyade(c);
      break;
    case kGrupoAspecto:
      for (TEnumCampo c : {kSimbolo, kColorTexto, kColorFondo, kPosicionTexto}) campos.Anyade(c);
      break;
    case kGrupoPresentacion:
      for (TEnumCampo c : {kVerNombreCampo, kVerDescripcionCampo, kVerAltitudCampo, kVerSimboloCampo, kAlarmaCampo})
        campos.Anyade(c);
      break;
    default:
      break;
  }
}

// Gives the element that serves as the sub-page of a composite field: coordinates, attachments or
// one of the four groups; null for any other field. The attachments manager receives the address
// of the pointer, as the list may not exist yet.
TElementoGPS* TBaliza::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
  if (campo == kCoordenadas) return &TCoordsManager::Get_Shared(&posicion, this, true, true);
  if (campo == kAdjuntos) return &TContenedorManager::Get_Shared(&contenedor, this, true);
  if (campo < kGrupoNombre || campo > kGrupoPresentacion) return nullptr;
  TElementoSubCampos& pagina = TElementoSubCampos::Get_Shared(this, campo);
  Campos_Grupo(campo, pagina.campos);
  return &pagina;
}

// All checks work on a local point and members are assigned only after the last one, so a refused
// record leaves the waypoint unchanged. The size test rejects records built with a different
// layout.
bool TBaliza::From_Plugin_Record(TPlugInWaypoint const& registro) {
  if (registro.size != static_cast<int32_t>(sizeof(TPlugInWaypoint))) return false;
  // The comparisons are false for NaN, so a position that is no number is refused too.
  if (!(std::fabs(registro.latitude) <= 90) || !(std::fabs(registro.longitude) <= 180)) return false;
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(registro.longitude, registro.latitude));
  if (!p.Rellenado()) return false;
  // Records hold positions in datum 0 and waypoints in datum -1; To_Plugin_Record converts the
  // other way. The point is tested again afterwards because the conversion may leave it unset.
  p.Change_Datum(0, -1);
  if (!p.Rellenado()) return false;
  double const alt = registro.altitude;
  // An infinite, NaN or absurdly large altitude is replaced by "no altitude" and doesn't cause the
  // record to be refused.
  p.altitud = std::isfinite(alt) && alt > -1e6 && alt < 1e6 ? static_cast<float>(alt) : TPuntoCoord::kSinAltitud;
  posicion = p;
  nom = registro.name;
  descripcion = registro.description;
  simbolo = registro.symbol;
  Simbolo_Cambiado();
  return true;
}

bool TBaliza::To_Plugin_Record(TRegistroBalizaPlugin& registro) const {
  if (!posicion.Rellenado()) return false;
  TPuntoCoord p = posicion;
  p.Change_Datum(-1, 0);
  TPuntoGrados g;
  p.Get_Grados(g, 0);
  // Starts from a fresh record, so nothing from an earlier use survives in the fields not set
  // below.
  registro = TRegistroBalizaPlugin();
  registro.longitude = g.lon;
  registro.latitude = g.lat;
  // Taken from the waypoint's own position and not from the converted copy, so a datum change
  // can't alter it.
  registro.altitude = posicion.altitud;
  registro.name = nom.c_str();
  registro.description = descripcion.c_str();
  registro.symbol = simbolo.c_str();
  return true;
}

bool TBaliza::Valida(DString& error) {
  if (posicion.Rellenado()) return true;
  error = "Error in Coordinates";
  return false;
}

// Cases that `break` leave a plain number for Prepara_String_Campo, which makes the text with the
// units asked for; cases that return have set their own text. Unknown fields answer false with an
// empty text, and an exception becomes false with an error text.
bool TBaliza::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) {
  try {
    bool numero = true;
    switch (campo) {
      case kNombre:
      case kNombre2:
        valor.SetString(nom.c_str());
        return true;
      case kDescripcion:
        valor.SetString(descripcion.c_str());
        return true;
      case kSimbolo:
        // The text for "no symbol" is set first and gives way to the bitmap's name only if an icon
        // can be loaded.
        valor.SetString(TIdiomaDefGPS::Texto('L', 26).c_str());
        if (Load_Icon()) {
          valor.texto = bitmap_simbolo->nombre;
          valor.icono = bitmap_simbolo;
        }
        return true;
      case kNombreSimbolo:
        valor.SetString(simbolo.c_str());
        return true;
      case kEscalaMinima: {
        double const d = escala_minima.Get();
        if (d < 0.0001) {
          valor.SetString(TIdiomaDefGPS::Texto('E', 143).c_str());
          return true;
        }
        valor.SetDouble(d * 0.01);
        break;
      }
      case kAltitud:
        if (posicion.altitud < -9990) {
          valor.SetDouble(0);
          valor.texto = "";
          return true;
        }
        valor.SetDouble(posicion.altitud);
        break;
      case kColorTexto:
        valor.SetDouble(Color_De_565(color_texto));
        break;
      case kColorFondo:
        if ((pantalla & kFondoTransparente) != 0) {
          valor.SetString(TIdiomaDefGPS::Texto('E', 54).c_str());
          return true;
        }
        valor.SetDouble(Color_De_565(color_fondo));
        break;
      case kPosicionTexto: {
        uint32_t const p = Posicion_Texto();
        valor.SetDouble(p);
        valor.texto = "";
        if (p < kNumPosiciones) valor.texto = TIdiomaDefGPS::Texto('L', kLineaPosicion0 + static_cast<int>(p));
        return true;
      }
      case kCoordenadas: {
        DString texto;
        posicion.Coord_a_String(texto, false);
        valor.SetString(texto.c_str());
        // Points at the live member, not at a copy, so the value must not be used after the
        // waypoint is deleted.
        valor.objeto = &posicion;
        return true;
      }
      case kLongitud:
      case kLatitud: {
        DString texto;
        if (posicion.Rellenado()) {
          if (campo == kLongitud) {
            posicion.Longitude_Text(texto);
          } else {
            posicion.Latitude_Text(texto);
          }
        }
        valor.SetString(texto.c_str());
        return true;
      }
      case kAdjuntos:
        valor.SetString(contenedor != nullptr ? contenedor->Get_Text().c_str() : "");
        valor.objeto = contenedor;
        return true;
      case kVerNombreCampo:
      case kVerDescripcionCampo:
      case kVerAltitudCampo:
      case kVerSimboloCampo:
      case kVerLinkCampo:
      case kAlarmaCampo:
        valor.SetDouble((pantalla & Bit_De_Campo(campo)) != 0 ? 1 : 0);
        break;
      case kFechaHoraLocal:
      case kFechaLocal:
      case kHoraLocal: {
        if (!Tiene_Tiempo()) {
          valor.SetString("");
          return true;
        }
        // The three fields carry the same number, the full local time in seconds, and differ only
        // in the text.
        double const local = A_Local(tiempo);
        TTemps t;
        t.Set_Unix_Seconds(local);
        DString texto;
        if (campo == kFechaHoraLocal) {
          t.Date_Time_ISO(texto);
        } else if (campo == kFechaLocal) {
          t.Date_Text(texto);
        } else {
          t.Time_Text(texto, true, true, true, false);
        }
        valor.SetDouble(local);
        valor.texto = texto;
        return true;
      }
      case kDireccion:
        if (Direccion() == kSinDireccion) {
          valor.SetDouble(-1.0);
          valor.texto = "";
          return true;
        }
        valor.SetDouble(Direction_Radians());
        break;
      case kVelocidad:
        if (Velocidad() == 0) {
          valor.SetDouble(0);
          valor.texto = "";
          return true;
        }
        // Speed is kept in steps of 10 km/h and given in m/s: a stored 9 is 90 km/h, that is 25
        // m/s.
        valor.SetDouble(Velocidad() * 10 * 0.2777777777777778);
        break;
      case kGrupoVelocidad:
        valor.SetInteger((pantalla & kBitGrupoVelocidad) != 0 ? 1 : 0);
        return true;
      case kRadio:
        valor.SetDouble(radio.Get());
        break;
      case kMemoria:
        valor.SetInteger(Memory_Size());
        return true;
      case 314:
      case 319: {
        // The list may be the parent's. Without a matching file the value shows the waypoint's own
        // icon, which stays null if Load_Icon fails.
        TContenedor* c = GetContenedor(-1);
        TFitxCont* f = c != nullptr ? c->Find_File(campo == 314 ? TFitxCont::kPrograma : TFitxCont::kFoto) : nullptr;
        valor.SetString(f != nullptr ? f->nom.c_str() : "");
        if (f != nullptr) {
          valor.icono = TCacheBMP::Global().Load_DIB_File(f->nom, false);
        } else {
          Load_Icon();
          valor.icono = bitmap_simbolo;
        }
        return true;
      }
      case 1301:
      case 1302:
      case 1303:
      case 1304:
      case 1307: {
        if (padre == nullptr) return false;
        // These values depend on the waypoint's place within its parent, so the parent computes
        // them from the index. Without a parent, or when it doesn't find this waypoint, the field
        // has no value.
        int32_t const indice = padre->Indice_Subobjeto(this);
        if (indice < 0) return false;
        return padre->Retorna_Val_Campo_Punto(campo, indice, valor, en_unidad_usuario, con_unidad);
      }
      default:
        numero = false;
        break;
    }
    if (!numero) {
      valor.texto = "";
      return false;
    }
    Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
    return true;
  } catch (...) {
    valor.texto = "Undef. error in TBaliza::Retorna_Val_Campo_Global";
    return false;
  }
}

// `destino` arrives without a type, so it must point to a constructed TBaliza; its contents are
// replaced by assignment.
bool TBaliza::Clonate(TTipoObjetoGPS tipo, void* destino) const {
  if (tipo != TipoObj_Baliza || destino == nullptr) return false;
  *static_cast<TBaliza*>(destino) = *this;
  return true;
}

// Waypoints inside a track get a short list of single fields; others get the groups, whose members
// Campos_Grupo supplies.
void TBaliza::Obten_Campos_Props(TCampos& campos) {
  if (padre != nullptr && padre->Tipo_Obj() == TipoObj_Track) {
    for (TEnumCampo c : {TEnumCampo{kNombre}, TEnumCampo{kSimbolo}, TEnumCampo{kAltitud}, TEnumCampo{314}})
      campos.Anyade(c);
    return;
  }
  for (TEnumCampo c : {TEnumCampo{732}, TEnumCampo{kCoordenadas}, TEnumCampo{733}, TEnumCampo{734}, TEnumCampo{735},
                       TEnumCampo{kAdjuntos}}) {
    campos.Anyade(c);
  }
}

void TBaliza::Obten_Campos_Listas(TCampos& campos) {
  campos.Anyade(kNombre);
  if (padre == nullptr) return;
  if (padre->Tipo_Obj() == TipoObj_Track || padre->Tipo_Obj() == TipoObj_Ruta) {
    campos.Anyade(1301);
    campos.Anyade(1302);
  } else {
    campos.Anyade(kDescripcion);
  }
}

bool TBaliza::Campo_Global_Editable(TEnumCampo campo) const {
  if (EsSoloLectura()) return false;
  switch (campo) {
    case kNombre:
    case kDescripcion:
    case kSimbolo:
    case kPosicionTexto:
    case kRadio:
    case kNombre2:
      return true;
    default:
      break;
  }
  if ((campo >= 705 && campo <= 709) || (campo >= 716 && campo <= 724) || (campo >= 727 && campo <= 735)) return true;
  // The id is negative while the field isn't registered, and the test keeps such an id from
  // matching a negative `campo`.
  TEnumCampo const vista = Registered_Field_Id("Wpt:View");
  return vista >= 0 && campo == vista;
}

// A read-only waypoint is refused with an error. Otherwise one case changes the member and the
// element is marked as modified at the end, so a case should leave by `break`, not by return.
bool TBaliza::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  if (EsSoloLectura()) {
    error = "The waypoint is read-only";
    return false;
  }
  TUnidades const& unidades = Unidades_Engine();
  switch (campo) {
    case kNombre:
    case kNombre2:
      nom = valor.texto;
      break;
    case kDescripcion:
      descripcion = valor.texto;
      break;
    case kSimbolo:
    case kNombreSimbolo:
      // The text shown for "no symbol" stands for an empty name, the reverse of what reading the
      // field does. Any other text is reduced to its file name without folder or extension.
      if (valor.texto == TIdiomaDefGPS::Texto('L', kLineaSinSimbolo)) {
        simbolo = "";
      } else {
        simbolo = TStringNomFitx(valor.texto).nom_fitx_sinext();
      }
      Simbolo_Cambiado();
      break;
    case kEscalaMinima:
      // Stored a hundredfold: "250" is kept as 25000, and reading multiplies by 0.01 to give 250
      // again.
      escala_minima.Set(static_cast<float>(valor.texto.atof() * 100));
      break;
    case kAltitud: {
      double v = valor.numero;
      // The limits below are metric, so the conversion comes first; a value with unit 10 is taken
      // as it is. A NaN would pass both comparisons, hence the separate test, which keeps the
      // former altitude.
      if (valor.unidad != 10) v = unidades.Convierte_a_Metrico(v, 2);
      if (std::isnan(v)) break;
      if (v < kAltitudMinima) v = kAltitudMinima;
      if (v > kAltitudMaxima) v = kAltitudMaxima;
      posicion.altitud = static_cast<float>(v);
      break;
    }
    case kColorTexto:
      color_texto = Color_A_565(static_cast<uint32_t>(valor.AsInteger()));
      break;
    case kColorFondo:
      // Choosing transparent sets only the bit and keeps the stored colour, while choosing a
      // colour clears the bit so that it shows.
      if (valor.texto == TIdiomaDefGPS::Texto('E', 54)) {
        pantalla |= kFondoTransparente;
      } else {
        pantalla &= ~kFondoTransparente;
        color_fondo = Color_A_565(static_cast<uint32_t>(valor.AsInteger()));
      }
      break;
    case kPosicionTexto:
      // The choice arrives as text in the current language, so it is matched against the lines
      // that Get_Lista_Campo offers. A text that matches none leaves the position as it was.
      for (int p = 0; p < kNumPosiciones; ++p) {
        if (valor.texto == TIdiomaDefGPS::Texto('L', kLineaPosicion0 + p)) {
          Pon_Bits(pantalla, kBitPosicionTexto, 7, static_cast<uint32_t>(p));
          break;
        }
      }
      break;
    case kAdjuntos: {
      // The list the value refers to stays its owner's: this waypoint keeps its own copy.
      auto const* otra = static_cast<TContenedor const*>(valor.objeto);
      // A null object clears the attachments. A value read from this same waypoint refers to its
      // own list, and then nothing has to be copied.
      if (otra == nullptr) {
        Delete_Attachments();
      } else if (otra != contenedor) {
        CreateContenedor();
        *contenedor = *otra;
      }
      break;
    }
    case kVerNombreCampo:
    case kVerDescripcionCampo:
    case kVerAltitudCampo:
    case kVerSimboloCampo:
    case kVerLinkCampo:
    case kAlarmaCampo:
      if ((valor.AsInteger() & 1) != 0) {
        pantalla |= Bit_De_Campo(campo);
      } else {
        pantalla &= ~Bit_De_Campo(campo);
      }
      break;
    case kDireccion:
      // Written with a negation so that NaN, like any number below -0.5, means no direction.
      if (!(valor.numero >= -0.5)) {
        Pon_Bits(pantalla, kBitDireccion, 0xFF, kSinDireccion);
      } else {
        // Degrees are halved to fit 8 bits: 90 is stored as 45, and 91 also becomes 45. The cap
        // stays one below kSinDireccion so a large angle can't be mistaken for "none".
        double d = valor.numero * 0.5;
        if (d > kSinDireccion - 1) d = kSinDireccion - 1;
        Pon_Bits(pantalla, kBitDireccion, 0xFF, static_cast<uint32_t>(d));
      }
      break;
    case kVelocidad: {
      // From m/s to steps of 10 km/h: 30 m/s gives 10.8, stored as 10 and read back as about 27.8
      // m/s. Four bits hold at most 15, so anything above 150 km/h is kept as 150; NaN and
      // negatives become 0.
      double v = valor.numero * 0.36;
      if (!(v >= 0)) v = 0;
      if (v > 15) v = 15;
      Pon_Bits(pantalla, kBitVelocidad, 0xF, static_cast<uint32_t>(v));
      // Makes the next Load_Icon fetch the bitmap again. The not-found mark stays, since the
      // symbol's name hasn't changed.
      bitmap_simbolo = nullptr;
      break;
    }
    case kGrupoVelocidad:
      if ((valor.AsInteger() & 1) != 0) {
        pantalla |= kBitGrupoVelocidad;
      } else {
        pantalla &= ~kBitGrupoVelocidad;
      }
      break;
    case kFechaLocal: {
      double const utc = A_UTC(valor.numero);
      double const dia = std::floor(utc / 86400.0) * 86400.0;
      double const hora = Tiene_Tiempo() ? tiempo - std::floor(tiempo / 86400.0) * 86400.0 : 0;
      tiempo = dia + hora;
      break;
    }
    case kHoraLocal:
      // The number is a complete local time, as reading the field gives it, so the date is
      // replaced along with the hour.
      tiempo = A_UTC(valor.numero);
      break;
    case kRadio: {
      double r = valor.numero;
      if (!(r >= 0)) r = 0;
      if (r > kRadioMaximo) r = kRadioMaximo;
      if (valor.unidad != 10) r = unidades.Convierte_a_Metrico(r, Magnitud_Campo(kRadio));
      radio.Set(static_cast<float>(r));
      break;
    }
    default:
      break;
  }
  TeModifique();
  return true;
}

bool TBaliza::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  if (campo == kSimbolo) {
    TCacheBMP::Global().List_Waypoint_Symbols(lista, false);
    return true;
  }
  if (campo == kPosicionTexto) {
    for (int p = 0; p < kNumPosiciones; ++p) {
      lista.Insert(new TValCampo(p, TIdiomaDefGPS::Texto('L', kLineaPosicion0 + p).c_str(), nullptr));
    }
    return true;
  }
  return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
}

// Symbol and text position are the lists Get_Lista_Campo builds itself; a new list there needs its
// field added here.
bool TBaliza::Hay_Lista_Campo(TEnumCampo campo) {
  return Magnitud_Campo(campo) == 14 || campo == kSimbolo || campo == kPosicionTexto;
}

TEnumTipoMagnitudes TBaliza::Magnitud_Campo(TEnumCampo campo) {
  if (campo == kCoordenadas || campo == kAdjuntos) return 27;
  // The leading :: picks the global function; without it this method would call itself.
  return ::Magnitud_Campo(campo);
}

int32_t TBaliza::Dragable(int32_t /*x*/, int32_t /*y*/) const { return (flags & kFlagBloqueado) != 0 ? 0 : 3; }

bool TBaliza::Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) {
  return soltando && arrastrado.Tipo_Obj() == TipoObj_Foto;
}

// An altitude of zero or more survives the move; a negative one is replaced by that of the new
// position.
void TBaliza::Desplaza_a(TPuntoCoord& nueva, int32_t /*punto*/) {
  float const altitud = posicion.altitud;
  posicion = nueva;
  if (altitud >= 0) posicion.altitud = altitud;
  TeModifique();
}

// Adds a photo's file name to the attachments. The answer is false even then, because `hijo`
// itself never becomes a child of the waypoint.
bool TBaliza::Inserta_Hijo(TElementoGPS& hijo, TPosInsertaHijo posicion_hijo, DString& /*error*/) {
  if (posicion_hijo != PosInsertaHijo_Drop && hijo.Tipo_Obj() == TipoObj_Foto) {
    CreateContenedor();
    contenedor->Add_File(hijo.nom.c_str(), TFitxCont::kSinClasificar, "");
    TeModifique();
  }
  return false;
}

int32_t TBaliza::PuedeCopiarCortarPegarBorrar() { return 11; }
bool TBaliza::PuedePredeterminar() const { return true; }

// Stores this waypoint's look in the settings the constructor reads, so waypoints made later start
// with it. Colours are expanded from 16 bits, so a white background is stored as 0xF8FCF8.
void TBaliza::Predeterminar() {
  Ajustes().simbolo.Asigna(simbolo.c_str());
  Ajustes().transparente.Asigna((pantalla & kFondoTransparente) != 0);
  Ajustes().color_fondo.Asigna(static_cast<int32_t>(Color_De_565(color_fondo)));
  Ajustes().color.Asigna(static_cast<int32_t>(Color_De_565(color_texto)));
  Ajustes().presentacion.Asigna(static_cast<int32_t>(pantalla & 0xFF));
  // Position 0 leaves the stored text position untouched.
  if (Posicion_Texto() != 0) Ajustes().posicion_texto.Asigna(static_cast<int32_t>(Posicion_Texto()));
}

TPuntoCoord* TBaliza::CoordPtr(int32_t /*punto*/) { return &posicion; }

bool TBaliza::GetCoordsView(int32_t /*punto*/, TPuntoCoord& pos, float& rumbo, bool& /*rota*/, float& velocidad,
                            int32_t& tipo_camara, int32_t /*modo*/, float& /*escala*/) {
  pos = posicion;
  rumbo = -1.0f;
  velocidad = -10.0f;
  tipo_camara = 2;
  return true;
}

// Contexts with bit 8 or 64 get a short fixed menu and return at once, bit 8 taking precedence.
// Otherwise the commands depend on the parent's type, the read-only state, the attachments and
// bits 2 and 4.
bool TBaliza::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t /*punto*/) {
  auto anyade = [&menu](int32_t comanda, bool defecto = false) {
    menu.Anyade_Comanda(comanda, defecto, nullptr, nullptr, nullptr, -1);
  };
  if ((contexto & 8) != 0) {
    anyade(453);
    anyade(157);
    return true;
  }
  if ((contexto & 64) != 0) {
    for (int32_t c : {451, 408, 157, 453}) anyade(c);
    return true;
  }
  TTipoObjetoGPS const tipo_padre = padre != nullptr ? padre->Tipo_Obj() : TipoObj_Generico;
  bool const en_track = tipo_padre == TipoObj_Track;
  bool const en_ruta = tipo_padre == TipoObj_Ruta;
  bool const solo_lectura = EsSoloLectura();
  anyade(451, true);
  if (!en_track && !en_ruta) {
    anyade(406);
    anyade(403);
  }
  if (!solo_lectura && !en_track) anyade(452);
  TContenedor* c = GetContenedor(-1);
  if (!en_track && c != nullptr && c->Find_File(TFitxCont::kModelo3D) != nullptr) {
    // A single attachment is named in the command itself. With several, a general command is
    // followed by a submenu in which each entry shows the file name and carries the full name to
    // open.
    if (c->ficheros.Count() == 1) {
      DString texto(TIdiomaDefGPS::Texto('E', 137));
      texto += c->ficheros[0].nom.nom_fitx_ext();
      menu.Anyade_Comanda(150, true, texto.c_str(), nullptr, nullptr, -1);
    } else {
      menu.Anyade_Comanda(150, true, TIdiomaDefGPS::Texto('E', 269).c_str(), nullptr, nullptr, -1);
      auto* sub = new TVectorComandas;
      for (int32_t i = 0; i < c->ficheros.Count(); ++i) {
        // The list can have gaps, so a position is tested before it is read.
        if (!c->ficheros.Exists(i)) continue;
        sub->Anyade_Comanda(150, false, c->ficheros[i].nom.nom_fitx_ext(), c->ficheros[i].nom.c_str(), nullptr, -1);
      }
      menu.Anyade_Popup(TIdiomaDefGPS::Texto('E', 137).c_str(), sub, 150);
    }
  }
  anyade(10);
  if ((contexto & 4) != 0) anyade(455);
  if ((contexto & 2) != 0) anyade(157);
  anyade(10);
  if ((contexto & 2) != 0 && (contexto & 4) == 0 && !solo_lectura) {
    auto* sub = new TVectorComandas;
    sub->Anyade_Comanda(454, false, nullptr, nullptr, nullptr, -1);
    menu.Anyade_Popup(TIdiomaDefGPS::Texto('E', 96).c_str(), sub, 454);
  }
  if ((contexto & 4) == 0) anyade(453);
  if ((contexto & 2) != 0 && en_ruta) {
    anyade(2601);
    anyade(2602);
  }
  return true;
}

// Adds up in 64 bits and stops at INT32_MAX, so large attachments or polylines can't make the
// result negative. Texts count by length, and attachments only when they are the waypoint's own,
// not the parent's.
int32_t TBaliza::Memory_Size() {
  int64_t tam = static_cast<int64_t>(sizeof(TBaliza)) + nom.strlen() + descripcion.strlen() + simbolo.strlen();
  if (contenedor != nullptr) tam += contenedor->Memory_Size();
  if (polilinea != nullptr) tam += polilinea->Memory_Size();
  return tam > INT32_MAX ? INT32_MAX : static_cast<int32_t>(tam);
}

// ---- Settings the map drawing reads (engine/elements/baliza_pinta.cpp) ----

int32_t TBaliza::Default_Text_Position() { return Ajustes().posicion_texto.Valor<int32_t>(); }

// The same setting that Effective_Radius falls back to for waypoints with attachments and no
// radius.
double TBaliza::Default_Route_Radius() { return Ajustes().radio_ruta.Valor<float>(); }
