/*
 * Checks a map layer alone and inside a parent layer that holds a sub-layer set: visibility,
 * inherited width, deep copying, default names and edits by numeric field code. The nested tests
 * build outer set, parent, inner set and child, then change the parent and ask the child, whose
 * answers depend on the layers around it. In the visibility tests, limits assigned straight to the
 * fields are followed by Update_Scale_Limits or by setting the hay_ flag by hand. Field edits go
 * in through Modifica_Campo_Global2, which offers the layer to its set, and are read back as text
 * through Retorna_Val_Campo_Global.
 */
#include "engine/maps/layers/capa_polilineas.h"

#include <gtest/gtest.h>

#include "engine/maps/layers/capas_polilineas.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/elements/campos.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/rect_ig.h"

namespace {

// A layer inside a sub-layer set of another layer.
struct Anidadas {
  // Links are made from the outside in, because each constructor takes its owner: the inner set
  // needs padre, and hija needs the inner set. The fixture keeps plain pointers and does not
  // delete them itself.
  Anidadas() {
    padre = new TCapaPolilineas(&conjunto, 0);
    conjunto.capas.Insert(padre);
    padre->subcapas = new TCapasPolilineas(padre, 0);
    hija = new TCapaPolilineas(padre->subcapas, 0);
    padre->subcapas->capas.Insert(hija);
  }
  TCapasPolilineas conjunto{nullptr, 0};
  TCapaPolilineas* padre;
  TCapaPolilineas* hija;
};

TEST(CapaPolilineasTest, VisibleAtScaleWalksTheEnclosingLayers) {
  Anidadas a;
  EXPECT_EQ(a.hija->Parent_Layer(), a.padre);
  EXPECT_EQ(a.padre->Parent_Layer(), nullptr);
  EXPECT_TRUE(a.hija->Visible_At_Scale(0.0f, 0));

  // encendida and kFlagVisible are separate switches, and either one off on the parent hides the
  // child. Each is restored before the next check so that only one cause is tested at a time.
  a.padre->encendida = 0;
  EXPECT_FALSE(a.hija->Visible_At_Scale(0.0f, 0));
  a.padre->encendida = 1;
  a.padre->flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_FALSE(a.hija->Visible_At_Scale(0.0f, 0));
  a.padre->flags |= TElementoGPS::kFlagVisible;

  // The parent's limits bind the child: shown from 2 to 50 metres per pixel.
  a.padre->hay_maximo = 1;
  // The two limits sit on different layers: 60 fails the parent's maximum of 50 and 1 fails the
  // child's own minimum of 2, while 10 passes both.
  a.padre->escala_maxima = 50.0f;
  a.hija->hay_minimo = 1;
  a.hija->escala_minima = 2.0f;
  EXPECT_TRUE(a.hija->Visible_At_Scale(10.0f, 0));
  EXPECT_FALSE(a.hija->Visible_At_Scale(60.0f, 0));
  EXPECT_FALSE(a.hija->Visible_At_Scale(1.0f, 0));
  // A zoom shift of 2 compares with four times the limits.
  EXPECT_TRUE(a.hija->Visible_At_Scale(150.0f, 2));
  // The range is now 8 to 200, so 150 passes and 6 fails, although 6 would pass the unshifted
  // minimum of 2.
  EXPECT_FALSE(a.hija->Visible_At_Scale(6.0f, 2));
  // From a shift of 32 on the limits count as 0.
  EXPECT_FALSE(a.hija->Visible_At_Scale(1.0f, 32));
  // Scale 10 at shift 0 was visible above with the same limits, so the child's own flag is the
  // only thing that can hide it.
  a.hija->flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_FALSE(a.hija->Visible_At_Scale(10.0f, 0));
}


struct CasoLimites {
  // A limit of 0 means no limit on that side. Both limits are inclusive, and valor is compared
  // with them after they are multiplied by 2 to the power of desplazamiento.
  float minimo;
  float maximo;
  float valor;
  int desplazamiento;
  bool visible;
};

// One layer with the limits, asked by scale, by zoom (the reciprocal) and by integer level.
TEST(CapaPolilineasTest, LimitsByScaleZoomAndLevel) {
  CasoLimites const casos[] = {
      {0, 0, 1e-3f, 0, true},     {0, 0, 1e6f, 0, true},      {0, 5000, 5000, 0, true},
      {0, 5000, 5001, 0, false},  {0, 5000, 20000, 2, true},  {0, 5000, 20001, 2, false},
      {100, 0, 100, 0, true},     {100, 0, 99, 0, false},     {100, 5000, 400, 2, true},
      {100, 5000, 399, 2, false},
  };
  for (CasoLimites const& c : casos) {
    TCapaPolilineas capa(nullptr, 0);
    capa.escala_minima = c.minimo;
    capa.escala_maxima = c.maximo;
    capa.Update_Scale_Limits();
    SCOPED_TRACE(testing::Message() << c.minimo << " " << c.maximo << " at " << c.valor << " shift " << c.desplazamiento);
    EXPECT_EQ(capa.Visible_At_Scale(c.valor, c.desplazamiento), c.visible);
    // Pixels per metre: the reciprocal scale, the bounds reversed (a bound itself stays visible).
    float const f = static_cast<float>(1 << c.desplazamiento);
    // The shift multiplies the reciprocal limits too, so the zoom needs f twice. For 20000 at
    // shift 2, 16 / 20000 = 0.0008, which is exactly the shifted bound 4 / 5000; a plain 1 / valor
    // would miss it by a factor of 16.
    float const zoom = f * f / c.valor;
    EXPECT_EQ(capa.Visible_At_Zoom(zoom, c.desplazamiento), c.visible);
    EXPECT_EQ(capa.Visible_At_Pixel_Scale(zoom, c.desplazamiento), c.visible);
  }
  // Levels: thresholds are 65536 / limit at shift 16, and recomputed for another shift.
  TCapaPolilineas capa(nullptr, 0);
  capa.escala_maxima = 4.0f;
  capa.escala_minima = 0.5f;
  capa.Update_Scale_Limits();
  EXPECT_EQ(capa.hay_limite, 1);
  // The maximum scale gives the lowest visible level, 65536 / 4 = 16384, and the minimum gives the
  // highest, 65536 / 0.5 = 131072. Both ends are inclusive.
  EXPECT_TRUE(capa.Visible_At_Level(16384, 16));
  EXPECT_FALSE(capa.Visible_At_Level(16383, 16));
  EXPECT_TRUE(capa.Visible_At_Level(131072, 16));
  EXPECT_FALSE(capa.Visible_At_Level(131073, 16));
  // At shift 10 the thresholds are 1024 / 4 = 256 and 1024 / 0.5 = 2048.
  EXPECT_TRUE(capa.Visible_At_Level(256, 10));
  EXPECT_FALSE(capa.Visible_At_Level(255, 10));
  EXPECT_FALSE(capa.Visible_At_Level(2049, 10));
  // Going back to shift 16 shows that thresholds worked out for shift 10 are not reused.
  EXPECT_TRUE(capa.Visible_At_Level(16384, 16));
  capa.encendida = 0;
  EXPECT_FALSE(capa.Visible_At_Level(16384, 16));
  EXPECT_FALSE(capa.Visible_At_Zoom(1.0f, 0));
}

TEST(CapaPolilineasTest, EffectiveWidthInheritsAndTheWalkHelpers) {
  Anidadas a;
  // Day and night get the same width, so the result does not depend on which style is current.
  a.padre->estilo_dia.ancho = a.padre->estilo_noche.ancho = 2.0f;
  a.hija->estilo_dia.ancho = a.hija->estilo_noche.ancho = 0.05f;
  // The child's 0.05 does not count as a width of its own: Style_Width reports -1 for it, and
  // Effective_Width takes the parent's 2.
  EXPECT_FLOAT_EQ(a.hija->Effective_Width(true), 2.0f);
  EXPECT_FLOAT_EQ(a.hija->Style_Width(false), -1.0f);
  a.padre->id = 40;
  a.hija->id = 41;
  EXPECT_TRUE(a.hija->Is_Within_Layer(40));
  EXPECT_TRUE(a.hija->Is_Within_Layer(41));
  // Membership is looked up towards the outside only, so a parent is not within its child.
  EXPECT_FALSE(a.padre->Is_Within_Layer(41));
  EXPECT_EQ(TCapaPolilineas::Top_Layer_Set(a.hija), &a.conjunto);
  TCapaPolilineas suelta(nullptr, 0);
  // A layer without an owning set is its own top.
  EXPECT_EQ(TCapaPolilineas::Top_Layer_Set(&suelta), &suelta);
  a.padre->cuenta_items = 5;
  a.hija->cuenta_items = 7;
  // The parent's own 5 items plus the 7 of its sub-layer.
  EXPECT_EQ(a.padre->Total_Item_Count(), 12);
  // The sub-layers are listed as children only while shown.
  EXPECT_EQ(a.padre->TieneHijos(), 1);
  a.padre->subcapas_visibles = 0;
  EXPECT_EQ(a.padre->TieneHijos(), 0);
}

TEST(CapaPolilineasTest, CopyFromIsDeepAndLeavesOutWhatIsNotCopied) {
  Anidadas a;
  a.padre->id = 3;
  a.padre->nom = "Roads";
  a.padre->escala_maxima = 900.0f;
  a.padre->clase_ruta = 2;
  a.padre->cuenta_items = 9;
  a.padre->par_codigo[0] = 5;
  a.padre->segundo_valor_float = 4.0f;
  a.padre->valor_visual_1 = 8;
  a.padre->encendida = 0;
  a.padre->opciones_relleno = 6;
  a.hija->id = 33;
  TCapaPolilineas copia(nullptr, 0);
  // Every field set above differs from its default, so the checks below can tell a copied field
  // from one left as constructed.
  copia.Copy_From(*a.padre);
  EXPECT_EQ(copia.id, 3);
  EXPECT_EQ(copia.nom, "Roads");
  // The source had only escala_maxima assigned, without a call to Update_Scale_Limits, so the copy
  // has to derive this flag from the limit.
  EXPECT_EQ(copia.hay_maximo, 1);
  EXPECT_EQ(copia.clase_ruta, 2);
  EXPECT_EQ(copia.opciones_relleno, 6);
  EXPECT_EQ(copia.cuenta_items, 0);
  EXPECT_EQ(copia.par_codigo[0], -1);
  EXPECT_EQ(copia.segundo_valor_float, 0.0f);
  EXPECT_EQ(copia.valor_visual_1, 0);
  EXPECT_EQ(copia.encendida, 1);
  ASSERT_NE(copia.subcapas, nullptr);
  ASSERT_EQ(copia.subcapas->capas.Count(), 1);
  EXPECT_NE(&copia.subcapas->capas[0], a.hija);
  EXPECT_EQ(copia.subcapas->capas[0].id, 33);
  // The copied sub-layer must lead up to the copy. If it still pointed at the source, its
  // visibility and width would follow the wrong parent.
  EXPECT_EQ(copia.subcapas->capas[0].Parent_Layer(), &copia);
}

TEST(CapaPolilineasTest, DefaultNamesByIdAndTheSetName) {
  DString n;
  EXPECT_TRUE(Default_Layer_Name(3000, n));
  EXPECT_EQ(n, TIdiomaDefGPS::Texto('U', 2));
  EXPECT_TRUE(Default_Layer_Name(16000, n));
  EXPECT_EQ(n, TIdiomaDefGPS::Texto('U', 33));
  EXPECT_FALSE(Default_Layer_Name(3003, n));
  TCapaPolilineas c(nullptr, 0);
  c.id = 1000;
  // With an empty nom the name comes from the id; once nom is set it wins over the default.
  c.Nom__Elemento(n);
  EXPECT_EQ(n, TIdiomaDefGPS::Texto('U', 0));
  c.nom = "Mine";
  c.Nom__Elemento(n);
  EXPECT_EQ(n, "Mine");
  TCapasPolilineas set(nullptr, 0);
  set.Nom__Elemento(n);
  EXPECT_EQ(n, TIdiomaDefGPS::Texto('K', 157));
}

// The set a field edit is offered to first: it keeps the layer when it answers true.
class ConjuntoQueGuarda : public TCapasPolilineas {
 public:
  ConjuntoQueGuarda() : TCapasPolilineas(nullptr, 0) {}
  // Counts the offers, remembers the layer offered and answers with guarda, so a test can play
  // both a set that keeps the edit and one that does not.
  bool SaveElement(TElementoGPS* hijo) override {
    ofrecidos++;
    ultimo = hijo;
    return guarda;
  }
  int ofrecidos = 0;
  TElementoGPS* ultimo = nullptr;
  bool guarda = true;
};

TEST(CapaPolilineasTest, FieldsReadAndEdit) {
  ConjuntoQueGuarda set;
  auto* c = new TCapaPolilineas(&set, 0);
  set.capas.Insert(c);
  c->escala_maxima = 300.0f;
  c->Update_Scale_Limits();
  TValCampo v;
  DString error;
  // 1106 with 0 removes the maximum, which then reads as "always".
  v.SetDouble(0);
  // The edit clears hay_maximo in the same call, with no separate Update_Scale_Limits. The set
  // answers true, so the layer itself stays unmodified.
  ASSERT_TRUE(c->Modifica_Campo_Global2(1106, v, error));
  EXPECT_EQ(c->hay_maximo, 0);
  EXPECT_EQ(set.ofrecidos, 1);
  EXPECT_EQ(set.ultimo, c);
  EXPECT_FALSE(c->Modificado());
  TValCampo leido;
  ASSERT_TRUE(c->Retorna_Val_Campo_Global(1106, leido, true, false));
  EXPECT_EQ(leido.texto, TIdiomaDefGPS::Texto('E', 143));
  // When the set does not keep it, the layer is marked modified.
  set.guarda = false;
  v.SetDouble(250);
  ASSERT_TRUE(c->Modifica_Campo_Global2(1112, v, error));
  EXPECT_EQ(c->hay_minimo, 1);
  EXPECT_TRUE(c->Modificado());

  // Named values: brush style, line style and routing class.
  Vector<DString> brochas(8, 8);
  GetBrushStyleNames(brochas);
  ASSERT_GT(brochas.Count(), 1);
  TValCampo nombre;
  nombre.SetString(brochas[1].c_str());
  ASSERT_TRUE(c->Modifica_Campo_Global2(1110, nombre, error));
  // The stored style is the position of the name in the list, so reordering the list would change
  // what saved numbers mean.
  EXPECT_EQ(c->Current_Style().estilo_brocha, 1);
  ASSERT_TRUE(c->Retorna_Val_Campo_Global(1110, leido, true, false));
  EXPECT_EQ(leido.texto, brochas[1]);
  Vector<DString> lineas(8, 8);
  GetLineStyleNames(lineas);
  // The last entry checks the upper end of the list.
  nombre.SetString(lineas[lineas.Count() - 1].c_str());
  ASSERT_TRUE(c->Modifica_Campo_Global2(1111, nombre, error));
  EXPECT_EQ(c->Current_Style().estilo_linea, lineas.Count() - 1);
  nombre.SetString("Ferry");
  ASSERT_TRUE(c->Modifica_Campo_Global2(1114, nombre, error));
  EXPECT_EQ(c->clase_ruta, 4);
  ASSERT_TRUE(c->Retorna_Val_Campo_Global(1114, leido, true, false));
  EXPECT_EQ(leido.texto, "Ferry");
  VectorP<TValCampo> lista(8, 8, true);
  ASSERT_TRUE(c->Get_Lista_Campo(nullptr, 1114, lista));
  EXPECT_EQ(lista.Count(), 8);

  // The id and the eighth value are refused; fields the layer lacks say so.
  v.SetDouble(5);
  EXPECT_FALSE(c->Modifica_Campo_Global2(1101, v, error));
  EXPECT_FALSE(c->Modifica_Campo_Global2(1128, v, error));
  EXPECT_FALSE(c->Campo_Global_Editable(1115));
  for (TEnumCampo f : {1113, 1115, 1127}) {
    TValCampo x;
    EXPECT_FALSE(c->Retorna_Val_Campo_Global(f, x, true, false)) << f;
    // A failed read still fills the text, so callers have to look at the return value and not at
    // whether the text is empty.
    EXPECT_EQ(x.texto, "Internal Error") << f;
  }
  // 1117 from decimal text, 1119 as a flag, 1102 empties the source name.
  nombre.SetString("77");
  ASSERT_TRUE(c->Modifica_Campo_Global2(1117, nombre, error));
  EXPECT_EQ(c->tipo_global, 77);
  v.SetDouble(5);
  ASSERT_TRUE(c->Modifica_Campo_Global2(1119, v, error));
  // Any nonzero number is stored as 1; here 5 becomes 1.
  EXPECT_EQ(c->subcapas_visibles, 1);
  c->nombre_fuente = "A|B";
  nombre.SetString("Tracks");
  ASSERT_TRUE(c->Modifica_Campo_Global2(1102, nombre, error));
  EXPECT_EQ(c->nom, "Tracks");
  // nombre_fuente holds the names for several languages, split by '|'. A typed name replaces nom
  // and drops that list.
  EXPECT_TRUE(c->nombre_fuente.IsEmpty());

  // The property page lists 1119 only with sub-layers.
  TCampos campos;
  c->Obten_Campos_Props(campos);
  // This layer has no sub-layer set, so 1119 is not among the 21.
  EXPECT_EQ(campos.Count(), 21);
}

TEST(CapaPolilineasTest, IconFieldChangesTheCurrentStyleOnly) {
  TCapaPolilineas c(nullptr, 0);
  TDibIGyMask icono;
  icono.nombre = "/x/flag.png";
  c.estilo_dia.icono = &icono;
  c.estilo_noche.icono = &icono;
  c.fichero_icono = "flag";
  TValCampo leido;
  ASSERT_TRUE(c.Retorna_Val_Campo_Global(2319, leido, true, false));
  // The field shows the stored file name without folder or extension, not the icon's full path.
  EXPECT_EQ(leido.texto, "flag");
  TValCampo v;
  // The same text serves both ways: writing it removes the icon, and reading a layer without an
  // icon returns it.
  v.SetString(TIdiomaDefGPS::Texto('L', 26).c_str());
  DString error;
  ASSERT_TRUE(c.Modifica_Campo_Global2(2319, v, error));
  TEstiloCapa& actual = c.Current_Style();
  // Which style is current is decided by Current_Style, so the other one is found by comparing
  // addresses instead of assuming day or night.
  TEstiloCapa& otro = &actual == &c.estilo_dia ? c.estilo_noche : c.estilo_dia;
  EXPECT_EQ(actual.icono, nullptr);
  EXPECT_EQ(otro.icono, &icono);
  EXPECT_TRUE(c.fichero_icono.IsEmpty());
  ASSERT_TRUE(c.Retorna_Val_Campo_Global(2319, leido, true, false));
  EXPECT_EQ(leido.texto, TIdiomaDefGPS::Texto('L', 26));
  // A file that is not there leaves the style without an icon.
  v.SetString("/nowhere/none.png");
  ASSERT_TRUE(c.Modifica_Campo_Global2(2319, v, error));
  EXPECT_EQ(c.Current_Style().icono, nullptr);
  // The name is kept even though no icon was loaded: "/nowhere/none.png" is stored as "none".
  EXPECT_EQ(c.fichero_icono, "none");
}

}  // namespace
