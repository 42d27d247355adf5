/*
 * Decides when a map layer is drawn and with which style, and fills layers from text lines or from
 * other layers. Layers nest through sets: a layer owns a set of sub-layers whose parent is that
 * layer, and the visibility, width and id questions climb this chain with Parent_Layer. The two
 * scale limits are the source values; flags, reciprocals and level thresholds are derived from
 * them, so Update_Scale_Limits has to run after either scale changes. Painters read the level
 * thresholds from a small per-layer cache guarded by a sequence counter. The day or night style is
 * chosen by a process-wide flag read from the settings on first use.
 */
#include "engine/maps/layers/capa_polilineas.h"

#include <atomic>
#include <cmath>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/cache_bmp.h"
#include "engine/facade/config.h"
#include "engine/maps/layers/capas_polilineas.h"

namespace {

// -1 while the setting has not been read.
std::atomic<int> g_vision_nocturna{-1};

// 2^k for a shift taken as a byte, 0 from 32 on.
float Factor_Desplazamiento(int desplazamiento) {
  // The cast wraps the shift to 0 to 255, so -1 becomes 255 and gives 0, while 16 gives 65536. The
  // 64-bit one leaves room for a shift of 31.
  auto const k = static_cast<uint8_t>(desplazamiento);
  return k < 32 ? static_cast<float>(uint64_t{1} << k) : 0.0f;
}

// The integer part, held inside the 32-bit range.
int32_t Parte_Entera(double v) {
  // Only NaN differs from itself. It and the out-of-range values are caught first because
  // converting them to an integer is undefined; the rest is cut towards zero, 2.9 to 2 and -2.9 to
  // -2.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

}  // namespace

TCapaPolilineas::TCapaPolilineas(TCapasPolilineas* padre, int) : TElementoGPS(TipoObj_Capa, padre) {}

// Deleting the set takes the whole tree of sub-layers with it; a layer without one holds null,
// which delete accepts.
TCapaPolilineas::~TCapaPolilineas() { delete subcapas; }

bool TCapaPolilineas::Vision_Nocturna() {
  // Several threads may find -1 at once; each then reads the setting under the settings lock and
  // stores what it got.
  int v = g_vision_nocturna.load(std::memory_order_acquire);
  if (v < 0) {
    TConfig& config = TConfig::Global();
    {
      TCriticalSectionLock cerrojo(config.Seccion_Lecturas(), true);
      v = static_cast<int>(config.Vision_Nocturna) != 0 ? 1 : 0;
    }
    g_vision_nocturna.store(v, std::memory_order_release);
  }
  return v != 0;
}

void TCapaPolilineas::Reset_Vision_Nocturna() { g_vision_nocturna.store(-1, std::memory_order_release); }

TEstiloCapa& TCapaPolilineas::Current_Style() { return Vision_Nocturna() ? estilo_noche : estilo_dia; }

TCapaPolilineas* TCapaPolilineas::Parent_Layer() const {
  TElementoGPS const* conjunto = padre;
  // Both types are checked before the cast below, since the parent of a top-level set need not be
  // a layer.
  if (conjunto == nullptr || conjunto->Tipo_Obj() != TipoObj_Capas) return nullptr;
  TElementoGPS* capa = const_cast<TElementoGPS*>(conjunto)->GetPadre();
  if (capa == nullptr || capa->Tipo_Obj() != TipoObj_Capa) return nullptr;
  return static_cast<TCapaPolilineas*>(capa);
}

bool TCapaPolilineas::Visible_At_Scale(float escala, int desplazamiento) const {
  if ((flags & kFlagVisible) == 0) return false;
  float const f = Factor_Desplazamiento(desplazamiento);
  for (TCapaPolilineas const* c = this; c != nullptr; c = c->Parent_Layer()) {
    if (c->encendida == 0 || (c->flags & kFlagVisible) == 0) return false;
    // A scale equal to the limit still shows: with a maximum of 50 and shift 0, 50 passes and 60
    // does not. From shift 32 on the factor is 0, so a maximum hides the layer at every positive
    // scale.
    if (c->hay_maximo != 0 && escala > f * c->escala_maxima) return false;
    if (c->hay_minimo != 0 && escala < f * c->escala_minima) return false;
  }
  return true;
}

bool TCapaPolilineas::Visible_At_Zoom(float zoom, int desplazamiento) const {
  if ((flags & kFlagVisible) == 0) return false;
  float const f = Factor_Desplazamiento(desplazamiento);
  for (TCapaPolilineas const* c = this; c != nullptr; c = c->Parent_Layer()) {
    if (c->encendida == 0 || (c->flags & kFlagVisible) == 0) return false;
    // The maximum scale gives the lowest zoom, hence the reversed test: a maximum of 50 becomes
    // 0.02, and a zoom of 0.01 (scale 100) is hidden.
    if (c->hay_maximo != 0 && zoom < f * c->inversa_maxima) return false;
    if (c->hay_minimo != 0 && zoom > f * c->inversa_minima) return false;
  }
  return true;
}

TCapaPolilineas::Umbrales TCapaPolilineas::Calcula_Umbrales(int desplazamiento) const {
  double const f = Factor_Desplazamiento(desplazamiento);
  // A level is a zoom multiplied by 2^shift. With a maximum scale of 50 and a shift of 16, 65536 *
  // 0.02 = 1310.72 is cut to 1310, so level 1310 shows and 1309 does not. An absent limit gives 0,
  // which the callers must not compare with; the flags tell them so.
  return Umbrales{desplazamiento, hay_minimo != 0 ? Parte_Entera(f * inversa_minima) : 0,
                  hay_maximo != 0 ? Parte_Entera(f * inversa_maxima) : 0};
}

bool TCapaPolilineas::Pasa_Limites_Nivel(int32_t nivel, int desplazamiento) const {
  if (hay_limite == 0) return true;
  Umbrales u{};
  bool hay = false;
  // An odd sequence means a writer is at work, so the cached values are not even looked at.
  // Otherwise they count only if the sequence is unchanged after the copy and they were computed
  // for the shift asked; in all other cases the thresholds are computed afresh.
  uint32_t const antes = secuencia_umbrales_.load(std::memory_order_acquire);
  if ((antes & 1) == 0) {
    // Acquire loads keep the second look at the sequence after the values.
    u.desplazamiento = desplazamiento_umbrales_.load(std::memory_order_acquire);
    u.minimo = umbral_minimo_.load(std::memory_order_acquire);
    u.maximo = umbral_maximo_.load(std::memory_order_acquire);
    hay = secuencia_umbrales_.load(std::memory_order_relaxed) == antes && u.desplazamiento == desplazamiento;
  }
  if (!hay) {
    u = Calcula_Umbrales(desplazamiento);
    // Published for the next caller; a painter that finds another writer at work keeps its own.
    Publica_Umbrales(u, false);
  }
  if (hay_maximo != 0 && nivel < u.maximo) return false;
  if (hay_minimo != 0 && nivel > u.minimo) return false;
  return true;
}

bool TCapaPolilineas::Visible_At_Level(int32_t nivel, int desplazamiento) const {
  if ((flags & kFlagVisible) == 0) return false;
  // Reduced to a byte as in Factor_Desplazamiento, so that shifts with the same factor match the
  // same cached entry: 272 and 16 both become 16.
  int const k = static_cast<uint8_t>(desplazamiento);
  for (TCapaPolilineas const* c = this; c != nullptr; c = c->Parent_Layer()) {
    if (c->encendida == 0 || (c->flags & kFlagVisible) == 0) return false;
    if (!c->Pasa_Limites_Nivel(nivel, k)) return false;
  }
  return true;
}

void TCapaPolilineas::Update_Scale_Limits() {
  // A scale of 0, a negative one or a tiny one means no limit, which also keeps the divisions
  // below away from zero.
  hay_minimo = escala_minima > 1e-5f ? 1 : 0;
  hay_maximo = escala_maxima > 1e-5f ? 1 : 0;
  inversa_minima = hay_minimo != 0 ? 1.0f / escala_minima : 0.0f;
  inversa_maxima = hay_maximo != 0 ? 1.0f / escala_maxima : 0.0f;
  hay_limite = (hay_minimo | hay_maximo) != 0 ? 1 : 0;
  // Waits for its turn instead of giving up, since thresholds cached from the former scales would
  // otherwise stay in place.
  Publica_Umbrales(Calcula_Umbrales(16), true);
}

bool TCapaPolilineas::Publica_Umbrales(Umbrales const& u, bool esperar) const {
  for (;;) {
    uint32_t s = secuencia_umbrales_.load(std::memory_order_relaxed);
    // The exchange claims the cache by making the sequence odd, and the last store makes it even
    // again, for example 4, 5, 6. The weak form may fail without a rival; a caller that does not
    // wait then simply leaves the cache as it was.
    if ((s & 1) == 0 &&
        secuencia_umbrales_.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
      desplazamiento_umbrales_.store(u.desplazamiento, std::memory_order_relaxed);
      umbral_minimo_.store(u.minimo, std::memory_order_relaxed);
      umbral_maximo_.store(u.maximo, std::memory_order_relaxed);
      secuencia_umbrales_.store(s + 2, std::memory_order_release);
      return true;
    }
    if (!esperar) return false;
  }
}

float TCapaPolilineas::Effective_Width(bool heredar) const {
  // Each layer is asked for the style of the current day or night mode. With an own width of 0 and
  // a parent's of 2.5, inheriting gives 2.5 and not inheriting gives -1.
  for (TCapaPolilineas const* c = this; c != nullptr; c = heredar ? c->Parent_Layer() : nullptr) {
    float const a = c->Current_Style().ancho;
    if (a >= 0.1f) return a;
  }
  return -1.0f;
}

void TCapaPolilineas::Load_Icon(char const* carpeta) {
  // Without a file name the icons already in the styles stay; with one, a failed lookup clears
  // both.
  if (fichero_icono.IsEmpty()) return;
  DString nombre = fichero_icono;
  nombre.Saca_Espacios_AntesDespues();
  TDibIGyMask* icono = nullptr;
  // With a folder the name is a file in it; without one it is looked up among the cached symbols.
  if (carpeta != nullptr && carpeta[0] != 0) {
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(carpeta, nombre.c_str());
    icono = TCacheBMP::Global().Load_DIB_File(ruta, false);
  } else {
    icono = TCacheBMP::Global().Find_Symbol(nombre.c_str());
  }
  estilo_dia.icono = icono;
  estilo_noche.icono = icono;
}

bool TCapaPolilineas::Is_Within_Layer(int32_t id_capa) const {
  for (TCapaPolilineas const* c = this; c != nullptr; c = c->Parent_Layer()) {
    if (c->id == id_capa) return true;
  }
  return false;
}

TElementoGPS* TCapaPolilineas::Top_Layer_Set(TElementoGPS* elemento) {
  TElementoGPS* arriba = elemento;
  for (TElementoGPS* e = elemento; e != nullptr; e = e->GetPadre()) {
    TTipoObjetoGPS const t = e->Tipo_Obj();
    if (t == TipoObj_Capas) {
      arriba = e;
    } else if (t != TipoObj_Capa) {
      break;
    }
  }
  return arriba;
}

int64_t TCapaPolilineas::Total_Item_Count() const {
  // Summed in 64 bits, because the 32-bit counts of many layers together may exceed that range.
  int64_t n = cuenta_items;
  if (subcapas == nullptr) return n;
  for (int32_t i = 0; i < subcapas->capas.Count(); ++i) {
    if (subcapas->capas.Exists(i)) n += subcapas->capas[i].Total_Item_Count();
  }
  return n;
}

void TCapaPolilineas::Copy_Attributes(TCapaPolilineas const& o) {
  if (&o == this) return;
  id = o.id;
  nom = o.nom;
  estilo_dia = o.estilo_dia;
  estilo_noche = o.estilo_noche;
  seleccionada = o.seleccionada;
  escala_minima = o.escala_minima;
  escala_maxima = o.escala_maxima;
  valor_float = o.valor_float;
  fichero_icono = o.fichero_icono;
  clase_ruta = o.clase_ruta;
  valor_dibujo = o.valor_dibujo;
  octavo_valor = o.octavo_valor;
  // Only the visible bit is taken over; the layer's other flag bits are its own.
  flags = (flags & ~kFlagVisible) | (o.flags & kFlagVisible);
  tipo_global = o.tipo_global;
  nombre_fuente = o.nombre_fuente;
  subcapas_visibles = o.subcapas_visibles;
  opciones_relleno = o.opciones_relleno;
  // The brush and the scale limits derive from fields just overwritten, so both are refreshed
  // last.
  Actualiza_Brocha();
  Update_Scale_Limits();
}

void TCapaPolilineas::Copy_From(TCapaPolilineas const& o) {
  if (&o == this) return;
  Copy_Attributes(o);
  TCapasPolilineas* vieja = subcapas;
  subcapas = nullptr;
  if (o.subcapas != nullptr) {
    subcapas = new TCapasPolilineas(this, 0);
    subcapas->carpeta_iconos = o.subcapas->carpeta_iconos;
    subcapas->Copy_From(*o.subcapas);
  }
  // The former sub-layers go only after the copy, because the source may be one of them and would
  // otherwise be deleted before it is read.
  delete vieja;
}

int32_t TCapaPolilineas::Memory_Size() const {
  int32_t n = nom.memsize() + fichero_icono.memsize() + nombre_fuente.memsize();
  if (subcapas != nullptr) n += subcapas->Memory_Size();
  return n;
}

void TCapaPolilineas::Actualiza_Brocha() {
  // A brush not yet created is left so. An existing one is rebuilt from the current style with the
  // low 24 bits of the colour, so an unset 0xFFFFFFFF ends up as 0xFFFFFF.
  if (!brocha.created) return;
  TEstiloCapa const& e = Current_Style();
  brocha.Delete();
  brocha.Set(TColorIG(static_cast<int>(e.color_brocha & 0xFFFFFF)), e.estilo_brocha);
}

// ---- Languages ----

void Select_Layer_Language(TSeleccionIdiomaCapas& seleccion, char const* lista) {
  seleccion.lista = lista != nullptr ? lista : "";
  seleccion.indice = 0;
  Vector<DString> palabras(8, 8);
  seleccion.lista.Separa_En_Palabras(",", palabras, -1, false);
  DString propio = TIdiomaDefGPS::Language_Code(-1);
  propio.A_Mayusculas();
  for (int32_t i = 0; i < palabras.Count(); ++i) {
    DString w = palabras[i];
    w.Trim();
    w.A_Mayusculas();
    // Both sides are in upper case, and the codes are trimmed, so "en, es" matches too. With
    // "EN,ES,FR" and the engine in ES the index becomes 1.
    if (w == propio) seleccion.indice = i;
  }
}

void Layer_Name_For_Language(TSeleccionIdiomaCapas const& seleccion, DString& nombre) {
  if (nombre.strlen() < 2 || nombre.strchr(1, '|') < 0) return;
  Vector<DString> palabras(4, 4);
  nombre.Separa_En_Palabras("|", palabras, -1, false);
  if (palabras.Count() == 0) return;
  // For "Road|Carretera" index 1 gives "Carretera", while index 2, from a longer language list,
  // falls back to "Road".
  int32_t const i = seleccion.indice >= 0 && seleccion.indice < palabras.Count() ? seleccion.indice : 0;
  DString elegido = palabras[i];
  elegido.Trim();
  nombre = elegido;
}

namespace {

// The default names are lines 0 to 33 of the "Layers" section, in the order of the ids below.
constexpr int kLineaPrimerNombre = 0;
constexpr int kLineaUltimoNombre = 33;

}  // namespace

bool Default_Layer_Name(int32_t id, DString& nombre) {
  static constexpr int32_t kIds[] = {1000,  101,   3000,  3001,  3002,  3010,  3020,  3030,  3090,
                                     3040,  3050,  3060,  3070,  4000,  5000,  6000,  7000,  8001,
                                     9000,  10000, 10010, 10020, 10031, 10032, 10033, 10034, 10040,
                                     10050, 10060, 11000, 12000, 13000, 15000, 16000};
  static_assert(sizeof(kIds) / sizeof(kIds[0]) == kLineaUltimoNombre - kLineaPrimerNombre + 1);
  for (int i = 0; i <= kLineaUltimoNombre - kLineaPrimerNombre; ++i) {
    if (kIds[i] == id) {
      nombre = TIdiomaDefGPS::Texto('U', kLineaPrimerNombre + i);
      return true;
    }
  }
  return false;
}

// ---- ".qlay" layer lines ----

bool TCapaPolilineas::Parse_Text_Line(DString const& linea, char const* carpeta,
                                      TSeleccionIdiomaCapas const& seleccion) {
  Vector<DString> c(24, 8);
  linea.Separa_En_Palabras(",", c, -1, true);
  int32_t const n = c.Count();
  // Returns before any field is touched. Past this point a short line fills only the groups its
  // field count reaches, and the rest of the layer keeps its values.
  if (n < 2) return false;
  // Read as 64 bits and then cut to 32, so that -1 and 4294967295 both give 0xFFFFFFFF, the unset
  // colour.
  auto color = [&c](int i) { return static_cast<uint32_t>(static_cast<uint64_t>(c[i].atoi64())); };
  DString campo0 = c[0];
  campo0.Trim();
  if (!campo0.IsEmpty()) id = campo0.atoi();
  DString nombre = c[1];
  for (int i = 0; i < nombre.strlen(); ++i) {
    // A comma would split the field, so names carry '^' in its place: "Road^ main" becomes "Road,
    // main".
    if (nombre[i] == '^') nombre[i] = ',';
  }
  nombre.Trim();
  // Kept before the language is chosen, so that all the variants survive here while nom holds just
  // one.
  nombre_fuente = nombre;
  Layer_Name_For_Language(seleccion, nombre);
  nom = nombre;
  if (n >= 10) {
    estilo_dia.color_pluma = color(2);
    estilo_dia.color_brocha = color(3);
    if ((c[4].atoi() & 1) != 0) {
      flags |= kFlagVisible;
    } else {
      flags &= ~kFlagVisible;
    }
    escala_maxima = static_cast<float>(c[5].atof());
    // The file gives opacity as a fraction: 0.5 becomes 127.5 and is cut to 127.
    estilo_dia.alfa = static_cast<int16_t>(Parte_Entera(255.0 * c[6].atof()));
    estilo_dia.estilo_brocha = static_cast<int8_t>(c[7].atoi());
    estilo_dia.ancho_pluma = Parte_Entera(c[8].atof());
    estilo_dia.ancho = static_cast<float>(c[9].atof());
  }
  if (n >= 12) {
    escala_minima = static_cast<float>(c[10].atof());
    fichero_icono = c[11];
    fichero_icono.Trim();
    Load_Icon(carpeta);
  }
  if (n >= 15) {
    estilo_dia.estilo_linea = static_cast<int16_t>(c[12].atoi());
    clase_ruta = static_cast<int8_t>(c[13].atoi());
    valor_float = static_cast<float>(c[14].atof());
  }
  if (n >= 16) tipo_global = c[15].atoi();
  if (n >= 17) valor_dibujo = static_cast<int8_t>(c[16].atoi());
  if (n >= 18) cuenta_items = c[17].atoi();
  if (n >= 19) subcapas_visibles = c[18].atoi() != 0 ? 1 : 0;
  if (n >= 20) {
    DString codigo = c[19];
    codigo.Trim();
    // The code is split after 8 hexadecimal digits, the first 8 being the high half.
    par_codigo[0] = codigo.SubString(0, 8).ahextoi();
    par_codigo[1] = codigo.SubString(8, 16).ahextoi();
  }
  if (n >= 21) opciones_relleno = c[20].atoi();
  if (n >= 22) segundo_valor_float = static_cast<float>(c[21].atof());
  // Copied once all the day fields and the icon are in, so night differs only in the two colours
  // that follow, and only when the line has both.
  estilo_noche = estilo_dia;
  if (n >= 24) {
    estilo_noche.color_pluma = color(22);
    estilo_noche.color_brocha = color(23);
  }
  // Has to come after both scale fields, which are read in different groups above.
  Update_Scale_Limits();
  return true;
}
