/*
 * Gives an element its fallback behaviour and the few operations that work alike for all classes:
 * climbing the parent chain, numbering new names, sorting, stepping between siblings and tracking
 * changes. Most virtual operations here answer with a neutral value, so a class overrides just
 * what it supports. The shared operations call back into those virtuals, so one override, such as
 * that of ObtenHijos or Magnitud_Campo, also changes navigation or formatting. Requests to save,
 * delete or find an icon folder climb through padre until an ancestor answers, and modification
 * marks climb the same way.
 */
#include "engine/elements/elemento_gps.h"

#include <atomic>

#include "engine/base/idioma_def.h"
#include "engine/base/registra.h"
#include "engine/elements/campo_registrado.h"

namespace {

// The numbered-name counter of the whole process; it starts at 1 and is never reset.
std::atomic<int32_t> contador_nombres{1};

// Compares through the virtual StrForComparations, so a class that overrides it changes its place
// in sorted lists without touching nom.
int Compara_Por_Nombre(TElementoGPS const* a, TElementoGPS const* b, void* /*contexto*/) {
  return DString::Dstrcmpi(a->StrForComparations(), b->StrForComparations());
}

}  // namespace

// The type is narrowed to a byte: code -1 is stored as 255, which Tipo_Desde_Byte turns back.
// Setting padre does not enter the element in the parent's children; that is a separate step.
TElementoGPS::TElementoGPS(TTipoObjetoGPS tipo, TElementoGPS* padre)
    : tipo_obj(static_cast<uint8_t>(tipo)), nblw(0), nblr(0), flags(kFlagVisible), padre(padre) {}

// A new object starts with no locks, whatever the source holds. It points to the same parent but
// is not thereby one of its children, so until it is inserted there, sibling navigation does not
// find it.
TElementoGPS::TElementoGPS(TElementoGPS const& otro)
    : nom(otro.nom), tipo_obj(otro.tipo_obj), nblw(0), nblr(0), flags(otro.flags), padre(otro.padre) {}

// The flags are taken whole, including the read-only and modified bits, and the parent changes
// too. A derived assignment that must keep the target's place in the tree has to restore padre
// afterwards. TeModifique is not called, so the ancestors are not marked.
TElementoGPS& TElementoGPS::operator=(TElementoGPS const& otro) {
  if (this == &otro) return *this;
  nom = otro.nom;
  tipo_obj = otro.tipo_obj;
  flags = otro.flags;
  padre = otro.padre;
  return *this;
}

TElementoGPS::~TElementoGPS() = default;

// ---- Non-virtual operations ----

TElementoGPS* TElementoGPS::GetPadreTipo(TTipoObjetoGPS tipo) {
  for (TElementoGPS* e = this; e != nullptr; e = e->padre) {
    if (e->Tipo_Obj() == tipo) return e;
  }
  return nullptr;
}

TElementoGPS* TElementoGPS::GetMain() {
  // The parent chain must have no cycle, or this loop never ends; the other climbs through padre
  // rely on the same rule.
  TElementoGPS* e = this;
  while (e->padre != nullptr) e = e->padre;
  return e;
}

// The flag is looked up along the chain at each call, not copied down to children. Setting it on a
// collection therefore covers its contents at once, and an element moved to another parent follows
// the new one.
bool TElementoGPS::EsSoloLectura() const {
  for (TElementoGPS const* e = this; e != nullptr; e = e->padre) {
    if ((e->flags & kFlagSoloLectura) != 0) return true;
  }
  return false;
}

bool TElementoGPS::SetNewNameAutoNumeric(char const* patron) {
  // The pattern serves as a format string below with a single integer argument, so any other
  // conversion, such as "%s", would read an argument that was never passed.
  if (patron == nullptr || !TIdiomaDef::Conversiones_Coinciden(patron, "d")) return false;
  TStringNomFitx nombre;
  for (int32_t intento = 0; intento < kMaxIntentosNombre; ++intento) {
    // Each try uses up a number, even when the name is taken, and fetch_add never gives two
    // threads the same one. With the counter at 1 and the pattern "T%03d", if T001 and T002 exist
    // the result is T003 and the next call, whatever its pattern, starts at 4.
    nombre.Dsprintf(patron, static_cast<int>(contador_nombres.fetch_add(1)));
    // The file layer finds a name without regard to case, so an existing file in another case would
    // be the one written over.
    if (!nombre.Verifica_Existencia_Archivo_1() && !nombre.Verifica_Existencia_Carpeta(false)) {
      nom = nombre;
      return true;
    }
  }
  DString linea("No free numbered name for the pattern ");
  linea += patron;
  RegistraComun(linea.c_str(), true);
  return false;
}

void TElementoGPS::Prepara_String_Campo(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                        bool con_unidad) {
  Prepara_String_Campo_S(campo, valor, en_unidad_usuario, con_unidad, Magnitud_Campo(campo));
}

void TElementoGPS::Obten_String_Campos(DString& texto, TCampos const& campos, bool abreviado) {
  texto = "";
  for (int32_t i = 0; i < campos.Count(); ++i) {
    if (!campos.Exists(i)) continue;
    TEnumCampo const campo = campos[i].campo;
    DString nombre;
    if (abreviado) {
      Abreviacion_Campo(campo, nombre);
    } else {
      Nombre_Campo(campo, nombre, 0);
    }
    texto += nombre;
    texto += ": ";
    // Made anew for each field, so a field that fills in nothing cannot show the text of the one
    // before.
    TValCampo valor;
    // The result is not tested: a field the element does not answer still gets its name and ": "
    // in the line.
    Retorna_Val_Campo_Global(campo, valor, false, true);
    Texto_Mostrado(campo, valor);
    texto += valor.texto;
    texto += "  ";
  }
}

void TElementoGPS::Ordena_Por_Nombre(VectorP<TElementoGPS>& elementos, int32_t primero, int32_t ultimo) {
  int32_t const n = elementos.Count();
  if (primero < 0) primero = 0;
  // With 5 elements, a range of -1 to 9 becomes 0 to 4. An empty list gives a last index of -1, so
  // the test below returns before sorting.
  if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
  if (primero >= ultimo) return;
  elementos.QuickSort(primero, ultimo, Compara_Por_Nombre, nullptr);
}

// Find answers in the vector's own index base, so Base is subtracted to give a position counted
// from 0. A parent that does not override ObtenHijos lists no children, and the answer is then -1.
int32_t TElementoGPS::Hermanos(VectorP<TElementoGPS>& hermanos) {
  if (padre == nullptr) return -1;
  padre->ObtenHijos(hermanos);
  int32_t const i = hermanos.Find(this);
  return i < 0 ? -1 : i - hermanos.Base();
}

TElementoGPS* TElementoGPS::Siguiente_Elem(int32_t paso) {
  if ((paso != 1 && paso != -1) || padre == nullptr) return nullptr;
  // The vector is a local scratch list of elements that belong elsewhere, so it is created without
  // ownership.
  VectorP<TElementoGPS> hermanos(100, 100, false);
  int32_t const i = Hermanos(hermanos);
  int32_t const n = hermanos.Count();
  if (n == 0 || i < 0) return nullptr;
  int32_t j = i + paso;
  // Among 3 siblings, stepping +1 from position 2 gives 3, which becomes 0, and stepping -1 from 0
  // gives -1, which becomes 2. An only child is its own neighbour in both directions.
  if (j == -1) j = n - 1;
  if (j == n) j = 0;
  // Goes back from the position counted from 0 to the vector's own base before indexing.
  int32_t const indice = hermanos.Base() + j;
  return hermanos.Exists(indice) ? &hermanos[indice] : nullptr;
}

// ---- Virtual operations ----

bool TElementoGPS::PermisoBorrarArchivo() { return false; }
void TElementoGPS::Pinta_Elemento(IDCcoord& /*dc*/, int32_t /*modo*/, TTemps64_UTC /*tiempo*/,
                                  TParamsSubTDib* /*params*/) {}
void TElementoGPS::Hint_Elemento(DString& texto, TTemps64_UTC /*tiempo*/, TPuntoCoord* /*posicion*/,
                                 TTemps64_UTC /*tiempo2*/) {
  texto = "";
}
void TElementoGPS::Nom__Elemento(DString& nombre) { nombre = nom.nom_fitx_ext(); }
TContenedor* TElementoGPS::GetContenedor(int32_t /*subobjeto*/) { return nullptr; }
bool TElementoGPS::CreateContenedor() { return false; }

// Changes only the state bits: the name, the visibility and the parent stay. A class that holds
// data must drop it in its own override.
void TElementoGPS::Vacia() {
  flags &= ~kFlagModificado;
  flags |= kFlagVacio;
}

bool TElementoGPS::GravateI(DString& error, TMonitorProc* monitor) {
  // GravateComo receives the name by reference; passing a copy keeps it steady if an override
  // assigns nom while saving.
  TStringNomFitx const nombre(nom);
  return GravateComo(nombre, error, monitor, nullptr);
}

bool TElementoGPS::GravateComo(TStringNomFitx const& /*nombre*/, DString& error, TMonitorProc* /*monitor*/,
                               char const* /*opciones*/) {
  error = "Save: Command not implemented";
  return false;
}

bool TElementoGPS::Lee(TStringNomFitx const& /*nombre*/, DString& error, TMonitorProc* /*monitor*/) {
  error = "Load: Command not implemented";
  return false;
}

// Drops the flag and the options and goes to the virtual Lee, so a class without special loading
// options needs to override only Lee.
bool TElementoGPS::LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool /*flag*/,
                         char const* /*opciones*/) {
  return Lee(nombre, error, monitor);
}

bool TElementoGPS::GravaStream(TFicheroStreamElementoGPS& /*stream*/) { return false; }
bool TElementoGPS::LeeStream(TFicheroStreamElementoGPS& /*stream*/) { return false; }
bool TElementoGPS::Es_Vacio() const { return false; }
bool TElementoGPS::Valida(DString& /*error*/) { return true; }
TStringNomFitx TElementoGPS::Get_Nom_Guardar_Como() { return nom; }
void TElementoGPS::Cambia_Datums_Todo(int32_t /*datum_desde*/, int32_t /*datum_hacia*/) {}
bool TElementoGPS::Retorna_Val_Campo_Global(TEnumCampo /*campo*/, TValCampo& /*valor*/, bool /*en_unidad_usuario*/,
                                            bool /*con_unidad*/) {
  return false;
}
bool TElementoGPS::Retorna_Val_Campo_Punto(TEnumCampo /*campo*/, int32_t /*punto*/, TValCampo& /*valor*/,
                                           bool /*en_unidad_usuario*/, bool /*con_unidad*/) {
  return false;
}
TElementoGPS* TElementoGPS::Retorna_Val_Campo_Elemento(TEnumCampo /*campo*/) { return nullptr; }
bool TElementoGPS::PropsGotoParentOk() { return false; }
bool TElementoGPS::Incre_Extremos(TRectCoord& /*rect*/) { return false; }
float TElementoGPS::GetScaleMPixZooms() const { return -1.0f; }
int32_t TElementoGPS::Indice_Subobjeto(TElementoGPS const* /*subobjeto*/) const { return -1; }
TElementoGPS* TElementoGPS::GetSubObjeto(int32_t /*indice*/) { return nullptr; }
bool TElementoGPS::Clonate(TTipoObjetoGPS /*tipo*/, void* /*buffer*/) const { return false; }
void TElementoGPS::ObtenHijos(VectorP<TElementoGPS>& /*hijos*/) {}
// Both variants fall back on ObtenHijos, so overriding that one is enough unless a class wants a
// different list for them.
void TElementoGPS::ObtenHijos_Adv(VectorP<TElementoGPS>& hijos, bool /*flag*/) { ObtenHijos(hijos); }
void TElementoGPS::ObtenHijos_Export(VectorP<TElementoGPS>& hijos) { ObtenHijos(hijos); }
TElementoGPS* TElementoGPS::ObtenHijoSelect() { return nullptr; }
int32_t TElementoGPS::TieneHijos() const { return 0; }

// Both outputs are reset, so values left from an earlier call are not mistaken for this element's
// icon.
TDibIGyMask* TElementoGPS::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = -1;
  fitx_icono = "";
  return nullptr;
}

bool TElementoGPS::NombreElemNatural() const { return true; }
bool TElementoGPS::RequierePreguntarProy(TStringNomFitx const& /*nombre*/) const { return false; }
void TElementoGPS::Obten_Campos_Props(TCampos& /*campos*/) {}
void TElementoGPS::Obten_Campos_Listas(TCampos& campos) { Obten_Campos_Props(campos); }
bool TElementoGPS::Campo_Global_Editable(TEnumCampo /*campo*/) const { return false; }
bool TElementoGPS::Modifica_Campo_Global2(TEnumCampo /*campo*/, TValCampo& /*valor*/, DString& /*error*/) {
  return false;
}
int32_t TElementoGPS::Tipo_Firma() const { return 0; }
bool TElementoGPS::Cancela_Firma(int32_t /*tipo*/) { return true; }
bool TElementoGPS::Desplaza_Orden_hijo(TElementoGPS* /*hijo*/, int32_t /*lugares*/) { return false; }
// Builds the whole list just to learn whether there is one, and passes a null context: an override
// of Get_Lista_Campo must accept null or come with its own version of this test.
bool TElementoGPS::Hay_Lista_Campo(TEnumCampo campo) {
  VectorP<TValCampo> lista(10, 10, true);
  return Get_Lista_Campo(nullptr, campo, lista);
}

// The leading "::" selects the free function; without it the method would call itself without end.
TEnumTipoMagnitudes TElementoGPS::Magnitud_Campo(TEnumCampo campo) { return ::Magnitud_Campo(campo); }
int32_t TElementoGPS::GetComandaCampo(TEnumCampo /*campo*/) { return 1; }
bool TElementoGPS::Mantiene_Archivos_Abiertos(TStringNomFitx const& /*nombre*/) const { return false; }
bool TElementoGPS::Visible_Modificable() { return false; }
void TElementoGPS::Visible_Modificado() {}

void TElementoGPS::Modifica_Visible(bool visible) {
  if (visible) {
    flags |= kFlagVisible;
  } else {
    flags &= ~kFlagVisible;
  }
  // Called after the flag is set, so an override sees the new state, and also when the value did
  // not change. The root does not mark the element modified for a change of visibility.
  Visible_Modificado();
}

void TElementoGPS::Set_Default_New_Name() {}
bool TElementoGPS::Busca_Elemento_GPS(TElementoGPS const& /*elemento*/) const { return false; }
// The request climbs to the nearest ancestor that overrides it, with hijo still naming the
// original element rather than the level it passed through. It fails when the chain ends without
// one.
bool TElementoGPS::SaveElement(TElementoGPS* hijo) { return padre != nullptr && padre->SaveElement(hijo); }

bool TElementoGPS::DeleteElement(TElementoGPS* hijo, int32_t modo) {
  return padre != nullptr && padre->DeleteElement(hijo, modo);
}

TElementoGPS* TElementoGPS::LoadElement(TStringNomFitx& /*nombre*/) { return nullptr; }
TElementoGPS* TElementoGPS::Busca_Elemento_GPS_nom(TStringNomFitx& /*nombre*/) { return nullptr; }

// A recording track is changed on its reader's thread, and marks its collection as well: two
// readers recording into tracks of one document mark the same collection at once.
void TElementoGPS::TeModifique() {
  std::atomic_ref<uint32_t> marcas(flags);
  // Leaving here also ends the climb. For a point in a read-only collection, the point is marked,
  // but neither the collection nor the document above it is.
  if ((marcas.load(std::memory_order_relaxed) & kFlagSoloLectura) != 0) return;
  // Sets one bit atomically, so two threads marking at once lose neither mark. The climb goes on
  // even if the bit was already set, because an ancestor may have been saved on its own since
  // then.
  marcas.fetch_or(kFlagModificado, std::memory_order_relaxed);
  if (padre != nullptr) padre->TeModifique();
}

bool TElementoGPS::Modificado() const {
  // atomic_ref needs a non-const object, hence the cast; the load writes nothing.
  return (std::atomic_ref<uint32_t>(const_cast<uint32_t&>(flags)).load(std::memory_order_relaxed) & kFlagModificado) != 0;
}
void TElementoGPS::TeGuarde() {
  // Clears both bits in one atomic step: flags of 37 (1, 4 and 32) become 4. Only this element is
  // affected; parents and children keep their marks.
  std::atomic_ref<uint32_t>(flags).fetch_and(~(kFlagVacio | kFlagModificado), std::memory_order_relaxed);
}
void TElementoGPS::Deselecciona() {}
int32_t TElementoGPS::Dragable(int32_t /*x*/, int32_t /*y*/) const { return 0; }
bool TElementoGPS::Aceptas_Drag(TElementoGPS& /*arrastrado*/, bool /*flag*/) { return false; }
void TElementoGPS::Desplaza_a(TPuntoCoord& /*posicion*/, int32_t /*punto*/) {}
bool TElementoGPS::Desplaza_Todo(vector2D /*desplazamiento*/, float /*escala*/, float /*giro*/,
                                 TDifTemps /*desfase*/) {
  return false;
}
void TElementoGPS::Pinta_Drag(IDCcoord& /*dc*/, TPointIG const& /*punto*/, int32_t /*a*/, int32_t /*b*/) {}

bool TElementoGPS::Click_Edit(TPuntoCoord& /*posicion*/, TTemps64_UTC& /*tiempo*/, TElementoGPS* /*elemento*/,
                              DString& mensaje, uint16_t /*tecla*/) {
  mensaje = "";
  return false;
}

bool TElementoGPS::Inserta_Hijo(TElementoGPS& /*hijo*/, TPosInsertaHijo /*posicion*/, DString& /*error*/) {
  return false;
}
bool TElementoGPS::Saca_Hijo(TElementoGPS& /*hijo*/) { return false; }
bool TElementoGPS::Localiza_SubObjeto(TPointIG const& /*punto*/, IDCcoord& /*dc*/, int32_t& /*indice*/) {
  return false;
}
bool TElementoGPS::Elimina_SubObjeto(int32_t /*indice*/) { return false; }
TTipoObjetoGPS TElementoGPS::Tipo_Obj_Hijo() { return TipoObj_Generico; }
int32_t TElementoGPS::PuedeCopiarCortarPegarBorrar() { return 0; }
bool TElementoGPS::PuedePredeterminar() const { return false; }
void TElementoGPS::Predeterminar() {}
bool TElementoGPS::LeeImagen(DString& /*error*/, TMonitorProc* /*monitor*/, char const* /*opciones*/) { return true; }
bool TElementoGPS::GetProyeccion(TProyeccion& /*proyeccion*/) { return false; }
TPuntoCoord* TElementoGPS::CoordPtr(int32_t /*punto*/) { return nullptr; }
float TElementoGPS::Rumbo(int32_t /*punto*/) { return -1.0f; }
bool TElementoGPS::GetCoordsView(int32_t /*punto*/, TPuntoCoord& /*posicion*/, float& /*rumbo*/, bool& /*rota*/,
                                 float& /*velocidad*/, int32_t& /*tipo_camara*/, int32_t /*modo*/, float& /*escala*/) {
  return false;
}
void TElementoGPS::SetViewedPos(TPuntoCoord const& /*posicion*/) {}
bool TElementoGPS::SetMenuPopup(TVectorComandas& /*menu*/, EFlagsContextMenuElemGPS /*flags*/, int32_t /*punto*/) {
  return false;
}
TElementoGPS* TElementoGPS::CreaElementoToCopy(char const* /*texto*/) { return nullptr; }
bool TElementoGPS::Color_Campo_en_Lista(TEnumCampo /*campo*/, TColorIG& /*fondo*/, TColorIG& /*texto*/) {
  return false;
}
int32_t TElementoGPS::BuscaPosHijo(TElementoGPS const* /*hijo*/) const { return -1; }
char const* TElementoGPS::GetPathIcons() { return padre != nullptr ? padre->GetPathIcons() : nullptr; }
bool TElementoGPS::HayPintaPropiedad(TEnumCampo campo) {
  // Asks the virtual Magnitud_Campo, so a class that gives a field another magnitude can change
  // this answer too.
  TEnumTipoMagnitudes const m = Magnitud_Campo(campo);
  return m == 14 || m == 19 || m == 38 || m == 39 || m == 40;
}

bool TElementoGPS::PropiedadDeleteable(TEnumCampo /*campo*/) { return false; }
// True means there is nothing left to open, which suits an element without separate bits; OpenBits
// fails in the root, so callers should ask here first.
bool TElementoGPS::BitsLoaded() { return true; }
bool TElementoGPS::OpenBits(DString& /*error*/, TMonitorProc* /*monitor*/, char const* /*opciones*/) { return false; }
void TElementoGPS::CloseBits() {}
void TElementoGPS::ApoyaSuelo(TAltServer& /*servidor*/) {}

// When it returns false, neither the text nor the two flags have been written, so the caller must
// initialise them. The third of five children appends "3/5".
bool TElementoGPS::Siguientes_Info(DString& texto, bool& hay_anterior, bool& hay_siguiente) {
  if (padre == nullptr) return false;
  VectorP<TElementoGPS> hermanos(100, 100, false);
  int32_t const i = Hermanos(hermanos);
  int32_t const n = hermanos.Count();
  if (n < 2 || i < 0) return false;
  texto.strcatnum(i + 1);
  texto += "/";
  texto.strcatnum(n);
  hay_anterior = true;
  hay_siguiente = true;
  return true;
}

// Points into nom, so it holds only until the name changes. The sort compares two of these at
// once, so an override must not return a buffer shared between elements.
char const* TElementoGPS::StrForComparations() const { return nom.c_str(); }
bool TElementoGPS::Asocia_Icono(TDibIGyMask const& /*icono*/, TTemps64_UTC /*tiempo*/,
                                TPuntoCoord const& /*posicion*/) {
  return false;
}
void TElementoGPS::Modifica_Campo_Global(TEnumCampo /*campo*/, int32_t /*entero*/, char const* /*texto*/,
                                         double /*numero*/) {}

bool TElementoGPS::Incre_Extremos2(TRectCoordProy& /*rect*/) {
  // The projected rectangle carries its geographic rectangle; both come with the coordinate layer.
  return false;
}

void Notify_Element_Change(TElementoGPS const* /*elemento*/, int32_t /*valor*/, int32_t /*tipo*/) {}
