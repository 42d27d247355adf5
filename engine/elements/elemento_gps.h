#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/unidades.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/gl3d/vector2d.h"

class IDC;
class IDCcoord;
class TAltServer;
class TColorIG;
class TContenedor;
class TDibIGyMask;
class TFicheroZKV;
class TMonitorProc;
class TParamsSubTDib;
class TPointIG;
class TProyeccion;
class TPuntoCoord;
class TRectCoord;
class TRectCoordProy;
class TRectIG;
class TVectorComandas;

// Bits of the context a context menu is built for (the application and the viewer pass them).
using EFlagsContextMenuElemGPS = int32_t;

// How a child is handed to `Inserta_Hijo`: placed by a command, or dropped on the element.
enum TPosInsertaHijo : int32_t { PosInsertaHijo_Normal = 0, PosInsertaHijo_Drop = 1 };

class TElementoGPS;

// The record stream that `LeeStream` and `GravaStream` read and write: the open file (not owned), the
// kind of stream, the container's format version and the container's folder, against which readers of
// file references make relative paths absolute.
class QUORV_API TFicheroStreamElementoGPS {
 public:
  static constexpr int32_t kTexto = 1;
  static constexpr int32_t kBinario = 2;

  explicit TFicheroStreamElementoGPS(TFicheroZKV* fichero = nullptr) : fichero(fichero) {}
  TFicheroStreamElementoGPS(TFicheroStreamElementoGPS const&) = delete;
  TFicheroStreamElementoGPS& operator=(TFicheroStreamElementoGPS const&) = delete;
  virtual ~TFicheroStreamElementoGPS() = default;

  // The position of a path in the container's table of file names, adding it when new; the plain
  // stream keeps no table and answers -1.
  virtual int32_t Indice_Fichero(TStringNomFitx const& /*path*/) { return -1; }

  TFicheroZKV* fichero;
  int32_t tipo = kTexto;
  int32_t version = 0;
  TStringNomFitx carpeta;
};

// The root of every engine object the user can open, see, name, nest, save or ask for values. Callers
// treat all elements alike through the virtual operations; the root answers each with a neutral value
// and every element class overrides what it supports.
//
// The element owns the children its class documents; the parent pointer never owns. Elements are made
// with new and deleted through the virtual destructor. Threads that touch an element take the element
// lock, which keeps its counts in `nblw` and `nblr`.
class QUORV_API TElementoGPS {
 public:
  // Flags of the root; the other bits are free for element classes.
  static constexpr uint32_t kFlagVacio = 1;                // empty, or without a file of its own
  static constexpr uint32_t kFlagGuardarSinPreguntar = 2;  // written without a question when closed
  static constexpr uint32_t kFlagVisible = 4;
  static constexpr uint32_t kFlagSoloLectura = 16;  // the element and everything below it
  static constexpr uint32_t kFlagModificado = 32;
  static constexpr uint32_t kFlagBloqueado = 128;  // shown but neither edited nor dragged

  TElementoGPS(TTipoObjetoGPS tipo, TElementoGPS* padre);
  TElementoGPS(TElementoGPS const& otro);
  // Copies the root state except the lock counts: the target's locks belong to whoever holds the
  // target, not to the holders of the source.
  TElementoGPS& operator=(TElementoGPS const& otro);

  // ---- Non-virtual operations ----

  TTipoObjetoGPS Tipo_Obj() const { return Tipo_Desde_Byte(tipo_obj); }
  TElementoGPS* GetPadre() { return padre; }
  TElementoGPS const* GetPadre() const { return padre; }
  void SetPadre(TElementoGPS* nuevo) { padre = nuevo; }
  bool Blockeado() const { return nblw != 0 || nblr != 0; }
  // The element itself when its type matches, else the nearest ancestor of that type, else null.
  TElementoGPS* GetPadreTipo(TTipoObjetoGPS tipo);
  TElementoGPS* GetMain();
  // The element or an ancestor is read-only.
  bool EsSoloLectura() const;

  // Gives the element a numbered file name. The pattern takes exactly one integer conversion ("%d",
  // with flags and width such as "%03d"); "%%" stands for "%" (callers that build patterns from a
  // folder or a language line escape "%" that way). A process-wide counter, starting at 1, is tried
  // until the name belongs to no existing file (compared without case, as the file layer opens it).
  // False, and the name unchanged, for a bad pattern or when no free name is found within the bound
  // (logged).
  bool SetNewNameAutoNumeric(char const* patron);
  static constexpr int32_t kMaxIntentosNombre = 101;

  // ---- The scale chooser of property pages (engine/elements/elemento_gps_listas.cpp) ----
  // Empties the list, then: 0 for none; the current scale (metres per pixel) when above 1e-8, and
  // `hay_actual` says so; the view's own resolution at its centre when a context is given; the scale
  // numbers 5000000, 2000000, 1000000 ... down to 1000 (10000 times their metres per pixel).
  static void Scale_List(IDCcoord* dc, VectorP<TValCampo>& lista, bool& hay_actual, double actual, bool flag);
  // "m m/pix   1:n" for the scale number n, with "(smaller)" or "(larger)" against the native
  // resolution (inverted by `flag`), or "m m/pix   (native)" for the native entry.
  static void Scale_Text(double n, double nativa, bool flag, bool etiqueta_nativa, DString& texto);

  // Formats a field value of this element with the magnitude its own `Magnitud_Campo` gives.
  void Prepara_String_Campo(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad);
  // The text of a value by its magnitude, in the user's units (`en_unidad_usuario` says the number is
  // in them already); element classes call it at the end of `Retorna_Val_Campo_Global`. A NaN gives
  // an empty text.
  static void Prepara_String_Campo_S(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad,
                                     TEnumTipoMagnitudes magnitud);

  // One line "name: value  " per field of the list, abbreviated names when asked.
  void Obten_String_Campos(DString& texto, TCampos const& campos, bool abreviado);

  // Sorts elements by `StrForComparations` without case. A negative first means 0, a negative or too
  // large last means the last index; an empty range does nothing.
  static void Ordena_Por_Nombre(VectorP<TElementoGPS>& elementos, int32_t primero, int32_t ultimo);

  // The next (+1) or previous (-1) sibling in the parent's children, wrapping; null for another step,
  // without a parent, or when the element is not among its parent's children.
  TElementoGPS* Siguiente_Elem(int32_t paso);

  // ---- Virtual operations, in slot order ----

  virtual ~TElementoGPS();
  virtual bool PermisoBorrarArchivo();
  virtual void Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params);
  virtual void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2);
  virtual void Nom__Elemento(DString& nombre);
  virtual TContenedor* GetContenedor(int32_t subobjeto);
  virtual bool CreateContenedor();
  virtual void Vacia();
  virtual bool GravateI(DString& error, TMonitorProc* monitor);
  virtual bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, char const* opciones);
  virtual bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  virtual bool LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool flag,
                     char const* opciones);
  virtual bool GravaStream(TFicheroStreamElementoGPS& stream);
  virtual bool LeeStream(TFicheroStreamElementoGPS& stream);
  virtual bool Es_Vacio() const;
  virtual bool Valida(DString& error);
  virtual TStringNomFitx Get_Nom_Guardar_Como();
  virtual void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia);
  virtual bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                        bool con_unidad);
  virtual bool Retorna_Val_Campo_Punto(TEnumCampo campo, int32_t punto, TValCampo& valor, bool en_unidad_usuario,
                                       bool con_unidad);
  virtual TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo);
  virtual bool PropsGotoParentOk();
  virtual bool Incre_Extremos(TRectCoord& rect);
  virtual bool Incre_Extremos2(TRectCoordProy& rect);
  virtual float GetScaleMPixZooms() const;
  virtual int32_t Indice_Subobjeto(TElementoGPS const* subobjeto) const;
  virtual TElementoGPS* GetSubObjeto(int32_t indice);
  virtual bool Clonate(TTipoObjetoGPS tipo, void* buffer) const;
  virtual void ObtenHijos(VectorP<TElementoGPS>& hijos);
  virtual void ObtenHijos_Adv(VectorP<TElementoGPS>& hijos, bool flag);
  virtual void ObtenHijos_Export(VectorP<TElementoGPS>& hijos);
  virtual TElementoGPS* ObtenHijoSelect();
  virtual int32_t TieneHijos() const;
  virtual TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono);
  virtual bool NombreElemNatural() const;
  virtual bool RequierePreguntarProy(TStringNomFitx const& nombre) const;
  virtual void Obten_Campos_Props(TCampos& campos);
  virtual void Obten_Campos_Listas(TCampos& campos);
  virtual bool Campo_Global_Editable(TEnumCampo campo) const;
  virtual bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error);
  virtual int32_t Tipo_Firma() const;
  virtual bool Cancela_Firma(int32_t tipo);
  virtual bool Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares);
  virtual bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista);
  virtual bool Hay_Lista_Campo(TEnumCampo campo);
  virtual TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo);
  virtual int32_t GetComandaCampo(TEnumCampo campo);
  virtual bool Mantiene_Archivos_Abiertos(TStringNomFitx const& nombre) const;
  virtual bool Visible_Modificable();
  virtual void Visible_Modificado();
  virtual void Modifica_Visible(bool visible);
  virtual void Set_Default_New_Name();
  virtual bool Busca_Elemento_GPS(TElementoGPS const& elemento) const;
  virtual bool SaveElement(TElementoGPS* hijo);
  virtual bool DeleteElement(TElementoGPS* hijo, int32_t modo);
  virtual TElementoGPS* LoadElement(TStringNomFitx& nombre);
  virtual TElementoGPS* Busca_Elemento_GPS_nom(TStringNomFitx& nombre);
  // Marks the element modified and, through the parent's own operation, every ancestor below the first
  // read-only one; a read-only element changes nothing.
  virtual void TeModifique();
  virtual bool Modificado() const;
  virtual void TeGuarde();
  virtual void Deselecciona();
  virtual int32_t Dragable(int32_t x, int32_t y) const;
  virtual bool Aceptas_Drag(TElementoGPS& arrastrado, bool flag);
  virtual void Desplaza_a(TPuntoCoord& posicion, int32_t punto);
  virtual bool Desplaza_Todo(vector2D desplazamiento, float escala, float giro, TDifTemps desfase);
  virtual void Pinta_Drag(IDCcoord& dc, TPointIG const& punto, int32_t a, int32_t b);
  virtual bool Click_Edit(TPuntoCoord& posicion, TTemps64_UTC& tiempo, TElementoGPS* elemento, DString& mensaje,
                          uint16_t tecla);
  virtual bool Inserta_Hijo(TElementoGPS& hijo, TPosInsertaHijo posicion, DString& error);
  virtual bool Saca_Hijo(TElementoGPS& hijo);
  virtual bool Localiza_SubObjeto(TPointIG const& punto, IDCcoord& dc, int32_t& indice);
  virtual bool Elimina_SubObjeto(int32_t indice);
  virtual TTipoObjetoGPS Tipo_Obj_Hijo();
  virtual int32_t PuedeCopiarCortarPegarBorrar();
  virtual bool PuedePredeterminar() const;
  virtual void Predeterminar();
  virtual bool LeeImagen(DString& error, TMonitorProc* monitor, char const* opciones);
  virtual bool GetProyeccion(TProyeccion& proyeccion);
  virtual TPuntoCoord* CoordPtr(int32_t punto);
  virtual float Rumbo(int32_t punto);
  virtual bool GetCoordsView(int32_t punto, TPuntoCoord& posicion, float& rumbo, bool& rota, float& velocidad,
                             int32_t& tipo_camara, int32_t modo, float& escala);
  virtual void SetViewedPos(TPuntoCoord const& posicion);
  virtual bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, int32_t punto);
  virtual TElementoGPS* CreaElementoToCopy(char const* texto);
  virtual bool Color_Campo_en_Lista(TEnumCampo campo, TColorIG& fondo, TColorIG& texto);
  virtual int32_t BuscaPosHijo(TElementoGPS const* hijo) const;
  virtual char const* GetPathIcons();
  virtual bool PintaPropiedad(IDC& dc, TRectIG const& rect, TColorIG& fondo, TColorIG& texto, TEnumCampo campo,
                              TValCampo* valor);
  virtual bool HayPintaPropiedad(TEnumCampo campo);
  virtual bool PropiedadDeleteable(TEnumCampo campo);
  virtual bool BitsLoaded();
  virtual bool OpenBits(DString& error, TMonitorProc* monitor, char const* opciones);
  virtual void CloseBits();
  virtual void ApoyaSuelo(TAltServer& servidor);
  // "index/count" of the element among its parent's children, appended; both neighbours exist since
  // navigation wraps. False without a parent, with fewer than two children or when not found.
  virtual bool Siguientes_Info(DString& texto, bool& hay_anterior, bool& hay_siguiente);
  virtual char const* StrForComparations() const;
  virtual bool Asocia_Icono(TDibIGyMask const& icono, TTemps64_UTC tiempo, TPuntoCoord const& posicion);

 protected:
  virtual void Modifica_Campo_Global(TEnumCampo campo, int32_t entero, char const* texto, double numero);

 public:
  // The code -1 is kept as 255 in the byte.
  static TTipoObjetoGPS Tipo_Desde_Byte(uint8_t byte) {
    return byte == 255 ? TipoObj_Generico : static_cast<TTipoObjetoGPS>(byte);
  }

  // The element's file; elements that are no files keep their name here.
  TStringNomFitx nom;
  uint8_t tipo_obj;
  // Write and read locks held (the element lock's counts).
  uint8_t nblw;
  uint8_t nblr;
  uint32_t flags;
  TElementoGPS* padre;

 private:
  // The parent's children in a scratch vector and this element's index among them (-1 when absent).
  int32_t Hermanos(VectorP<TElementoGPS>& hermanos);
};

// Reports a change of an element to the engine's change hook. No receiver is installed in this system,
// so the call returns at once.
QUORV_API void Notify_Element_Change(TElementoGPS const* elemento, int32_t valor, int32_t tipo);
