/*
 * Compares TProtocolList, entry by entry, with tables of expected values, and checks its two
 * lookups, by name and by port entry. Fill builds the list from the built-in protocols and from
 * the plug-in records in the global list at that moment, so a PlugInsGPS has to exist before Fill
 * runs. The port test also goes through the global configuration, since the lookup takes a port
 * index and reads the entry from there.
 */
#include "engine/gps/protocol_list.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/facade/config.h"
#include "engine/gps/protocolo_externo.h"
#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/protocolo_global.h"
#include "engine/gps/protocolo_kpl.h"
#include "engine/gps/protocolo_sirf.h"
#include "engine/gps/protocolo_aprs.h"
#include "engine/gps/protocolo_magellan.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/gps/puerto_com.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/support/test_env.h"

namespace {

// Plug-in records that declare GPS protocols, in the engine's plug-in list for the life of a test.
class PlugInsGPS {
 public:
  explicit PlugInsGPS(std::vector<char const*> declaraciones) {
    TListaMapasPlugIn& lista = TListaMapasPlugIn::Global();
    // Everything from this index on belongs to this object; the destructor cuts the list back to
    // it. Two such objects must therefore end in the reverse order of their creation.
    primero_ = lista.plugins.Count();
    for (char const* d : declaraciones) {
      auto* p = new TFormatMapaPlugIn();
      p->nom_libreria = "QuorvPlugIn_Test.so";
      // One declaration can hold several protocols: the string with "My receiver|myrcv" and
      // "Other|oth" becomes two list entries.
      p->Declara_Tipos(d);
      lista.plugins.Insert(p);
    }
  }
  ~PlugInsGPS() {
    TListaMapasPlugIn& lista = TListaMapasPlugIn::Global();
    while (lista.plugins.Count() > primero_) lista.plugins.Delete_At(lista.plugins.Count() - 1);
  }
  // i counts from this object's first record, so Record(0) stays right when the list already held
  // others.
  TFormatMapaPlugIn* Record(int32_t i) { return &TListaMapasPlugIn::Global().plugins[primero_ + i]; }

 private:
  int32_t primero_;
};

struct Esperado {
  char const* name;
  char const* short_name;
  std::type_info const& tipo;
  bool flag1;
  bool flag2;
  int32_t forced_baud;
  bool capability_45;
};

TEST(TProtocolList, FillGivesTheOrderOfTheSettings) {
  PlugInsGPS plugins({"10|My receiver|myrcv|10|Other|oth"});
  TProtocolList lista;
  EXPECT_EQ(lista.Get_Default_Protocol(), nullptr);
  lista.Fill();
  // The row number is the list index. The two plug-in entries sit at 8 and 9 and push the last two
  // rows to 10 and 11; without plug-ins Quorv-Broadcast is at 9, as the name test expects.
  Esperado const filas[] = {
      {"Auto-Detect", "Auto", typeid(TProtocoloGlobal), false, true, -1, true},
      {"Garmin", "GAR", typeid(TProtocoloGarmin), false, false, 9600, true},
      {"Magellan", "MAG", typeid(TProtocoloMagellan), false, false, -1, true},
      {"NMEA", "NMEA", typeid(TProtocoloNMEA), true, true, -1, false},
      {"Sirf", "Sirf", typeid(TProtocolo_Sirf), false, false, -1, true},
      {"APRS", "XXX", typeid(TProtocolo_APRS), true, false, -1, true},
      {"MLR nmea mode", "MLR", typeid(TProtocolo_MLR_Nmea), true, false, 4800, false},
      {"Kenwood nmea", "NMEA", typeid(TProtocolo_Kenwood_Nmea), true, false, -1, false},
      {"My receiver", "XXX", typeid(TProtocolo_Externo), false, false, -1, true},
      {"Other", "XXX", typeid(TProtocolo_Externo), false, false, -1, true},
      {"Quorv-Friends", "Friends", typeid(TProtocolo_KPL), false, false, -1, true},
      {"Quorv-Broadcast", "Brod", typeid(TProtocolo_KPL_Broadcast), false, false, -1, true},
  };
  int32_t const n = static_cast<int32_t>(std::size(filas));
  // A wrong count stops the test here, since the loop and the fixed indexes below rely on it.
  ASSERT_EQ(lista.Count(), n);
  TPuertoCom port;
  for (int32_t i = 0; i < n; ++i) {
    TProtocolo& p = lista[i];
    EXPECT_STREQ(p.Name.c_str(), filas[i].name) << i;
    EXPECT_STREQ(p.Short_Name.c_str(), filas[i].short_name) << i;
    EXPECT_EQ(typeid(p), filas[i].tipo) << i;
    // Starting from the opposite of the expected values makes a call that leaves either flag
    // unwritten fail.
    bool f1 = !filas[i].flag1, f2 = !filas[i].flag2;
    p.Get_NMEA_Flags(f1, f2);
    EXPECT_EQ(f1, filas[i].flag1) << i;
    EXPECT_EQ(f2, filas[i].flag2) << i;
    EXPECT_EQ(p.Forced_Baud_Rate(port, 14), filas[i].forced_baud) << i;
    EXPECT_EQ(p.Capability_45(), filas[i].capability_45) << i;
  }
  EXPECT_EQ(lista.Broadcast, &lista[n - 1]);
  EXPECT_EQ(lista.Live_Tracking, lista.Broadcast);

  auto& externo = dynamic_cast<TProtocolo_Externo&>(lista[8]);
  EXPECT_STREQ(externo.Protocol_Name.c_str(), "myrcv");
  EXPECT_EQ(externo.Plugin, plugins.Record(0));
  EXPECT_TRUE(dynamic_cast<TProtocolo_Kenwood_Nmea&>(lista[7]).Estado.Accept_WPL);
  EXPECT_FALSE(dynamic_cast<TProtocoloNMEA&>(lista[3]).Estado.Accept_WPL);
  EXPECT_EQ(dynamic_cast<TProtocolo_APRS&>(lista[5]).Start_Char, '\0');
  EXPECT_EQ(dynamic_cast<TProtocoloNMEA&>(lista[3]).Start_Char, '$');
  EXPECT_EQ(dynamic_cast<TProtocoloNMEA&>(lista[3]).Read_Timeout, 500);

  std::vector<int32_t> speeds;
  int32_t defecto = 0;
  DString texto;
  lista[7].Get_Baud_Rates(speeds, defecto, texto);
  EXPECT_EQ(speeds, (std::vector<int32_t>{4800, 9600, 19200, 38400, 57600, 115200}));
  EXPECT_EQ(defecto, 4800);

  // A second Fill must neither append nor rebuild: the count stays 12 and entry 0 keeps its
  // address.
  TProtocolo* primero = &lista[0];
  lista.Fill();
  EXPECT_EQ(lista.Count(), n);
  EXPECT_EQ(&lista[0], primero);
  EXPECT_EQ(lista.Broadcast, &lista[n - 1]);
}

TEST(TProtocolList, FindByNameIgnoresCase) {
  PlugInsGPS plugins({});
  TProtocolList lista;
  EXPECT_EQ(lista.Find_By_Name("NMEA"), -1);
  lista.Fill();
  EXPECT_EQ(lista.Find_By_Name("nmea"), 3);
  EXPECT_EQ(lista.Find_By_Name("sIRF"), 4);
  EXPECT_EQ(lista.Find_By_Name("quorv-broadcast"), 9);
  EXPECT_EQ(lista.Find_By_Name("none"), -1);
  EXPECT_EQ(lista.Find_By_Name(""), -1);
  EXPECT_EQ(lista.Find_By_Name(nullptr), -1);
}

TEST(TProtocolList, ExternalFromShortEntryKeepsTheBaseName) {
  TProtocolo_Externo solo("just a name");
  // Text without a "|" is not taken as the name; the base name stays.
  EXPECT_STREQ(solo.Name.c_str(), "Extern Source");
  EXPECT_TRUE(solo.Protocol_Name.IsEmpty());
  EXPECT_EQ(solo.Plugin, nullptr);
  TProtocolo_Externo sin_plugin("Shown|unknown");
  EXPECT_STREQ(sin_plugin.Name.c_str(), "Shown");
  EXPECT_STREQ(sin_plugin.Protocol_Name.c_str(), "unknown");
  EXPECT_EQ(sin_plugin.Plugin, nullptr);
}

TEST(TProtocolList, ProtocolOfAPortEntry) {
  PlugInsGPS plugins({});
  TProtocolList lista;
  lista.Fill();
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  struct Caso {
    char const* nombre;
    char const* protocol_name;
    int32_t protocol_index;
    char const* esperado;
  };
  // The name wins over the index: "sirf" with stored index 3 gives Sirf at 4, not NMEA at 3. With
  // an empty name the index decides, and with an index outside the list entry 0 is the answer.
  Caso const casos[] = {
      {"by name", "sirf", 3, "Sirf"},
      {"by stored index with an empty name", "", 1, "Garmin"},
      {"no match, index out of range", "Nothing", 40, "Auto-Detect"},
      {"empty name, index out of range", "", 40, "Auto-Detect"},
      {"empty name, negative index", "", -1, "Auto-Detect"},
  };
  for (Caso const& c : casos) {
    TConfigPuerto entrada = puertos.Get_Port(1);
    entrada.Protocol_Name = c.protocol_name;
    entrada.Protocol_Index = c.protocol_index;
    // entrada is a copy, so the change reaches the lookup through Set_Port.
    puertos.Set_Port(1, entrada);
    TProtocolo* p = lista.Get_For_Port_Config(1);
    ASSERT_NE(p, nullptr) << c.nombre;
    EXPECT_STREQ(p->Name.c_str(), c.esperado) << c.nombre;
  }
  // No entry of that index: index 0, whatever entry 0 says.
  EXPECT_EQ(lista.Get_For_Port_Config(TConfigPuertos::kMaxPuertos), &lista[0]);
  EXPECT_EQ(lista.Get_For_Port_Config(-1), &lista[0]);
  // An unfilled list has no entry 0 to fall back on, so callers must allow for null.
  TProtocolList vacia;
  EXPECT_EQ(vacia.Get_For_Port_Config(0), nullptr);
}

}  // namespace
