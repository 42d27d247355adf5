/*
 * Opens TPuertoCom on ports that ParSocat provides and checks the state an open leaves, how
 * failures are reported and how a speed change behaves. A ParSocat has to be started for a port
 * number before the port is opened on it. Error_Pr turns a thrown TErrorPr into text, so that
 * opens that throw and opens that don't are compared in the same way.
 */
#include "engine/gps/puerto_com.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "engine/gps/error_pr.h"
#include "platform/tick_count.h"
#include "tests/gps/par_socat.h"

namespace {

using quorv_test::ParSocat;

constexpr int kCom = 5;
// Port ids count from zero: COM5 is id 4, and the id 40 used below is COM41.
constexpr int32_t kId = kCom - 1;

// A port whose queue set-up fails the way a driver's serial error would escape the open's steps.
class PuertoQueFalla : public TPuertoCom {
 public:
  // Throws a TXErrorRScom instead of answering false, so the test can see that Open passes it on
  // as a TErrorPr.
  bool Setup_Buffers() override { throw TXErrorRScom(2, "SetupComm", 5); }
};

// The message and retry flag of the TErrorPr an open throws; "" when it throws none.
template <class F>
std::string Error_Pr(F&& f, bool* retryable) {
  // Only a TErrorPr is caught. The flag is written only then, so callers set it to false
  // beforehand.
  try {
    f();
  } catch (TErrorPr const& e) {
    *retryable = e.Retryable;
    return e.Message.c_str();
  }
  return std::string();
}

// Asks the terminal itself and not p.Baud_Rate, which shows the speed that really reached the
// line. Answers 0 when the handle can't be queried.
speed_t Velocidad(TRscombase const& p) {
  termios t;
  if (tcgetattr(p.Handle.Fd(), &t) != 0) return 0;
  return cfgetospeed(&t);
}

TEST(TPuertoCom, ConstructedWithDefaults) {
  TPuertoCom p;
  EXPECT_EQ(p.Entry.Port_Id, 0);
  EXPECT_STREQ(p.Entry.Protocol_Name.c_str(), "NMEA");
  EXPECT_EQ(p.Aux_In, nullptr);
  EXPECT_EQ(p.Out, nullptr);
  EXPECT_EQ(p.Status_Target, nullptr);
  EXPECT_EQ(p.Candidate_Index, 0);
  EXPECT_EQ(p.In_Queue, 25500);
  EXPECT_EQ(p.Char_Timeout, 40);
}

TEST(TPuertoCom, OpenWithSidePorts) {
  ParSocat principal(kCom);
  ParSocat auxiliar(kCom + 1);
  ASSERT_TRUE(principal.Start());
  ASSERT_TRUE(auxiliar.Start());
  TConfigComm valores;
  // Differs from the default of 40, so the checks on Char_Timeout show that Open took the value
  // from the global settings.
  valores.Comm_Timeout_Chars2 = 250;
  TConfig::Global().Set_Link_Settings(valores);

  // An empty error means that the open must succeed. Port 40 as auxiliary input makes Open throw,
  // while as forwarding port it only leaves Out null.
  struct Caso {
    char const* nombre;
    int32_t aux;
    int32_t out;
    char const* error;
    bool con_aux;
    bool con_out;
  };
  // COM41 has no device.
  Caso const casos[] = {
      {"no side ports", -2, -2, "", false, false},
      {"auxiliary input and a forwarding port that fails", kId + 1, 40, "", true, false},
      {"forwarding port", -2, kId + 1, "", false, true},
      {"failing auxiliary input", 40, -2, "Error opening auxiliar IN COM port", false, false},
  };
  for (Caso const& c : casos) {
    TPuertoCom p;
    TConfigPuerto entrada;
    entrada.Aux_In_Port = c.aux;
    entrada.Out_Port = c.out;
    entrada.Datum = 7;
    bool retryable = false;
    bool abierto = false;
    std::string error = Error_Pr([&] { abierto = p.Open(9600, kId, 4800, entrada); }, &retryable);
    EXPECT_EQ(error, c.error) << c.nombre;
    if (*c.error != 0) {
      EXPECT_TRUE(retryable) << c.nombre;
      // Left closed, so that the next try opens it whole.
      EXPECT_FALSE(p.Is_Open()) << c.nombre;
      continue;
    }
    EXPECT_TRUE(abierto) << c.nombre;
    EXPECT_EQ(p.Entry_Port_Id, kId);
    EXPECT_EQ(p.Configured_Baud, 4800);
    EXPECT_EQ(p.Entry.Datum, 7);
    // "Comm_Timeout_Chars2" is the read interval.
    EXPECT_EQ(p.Char_Timeout, 250);
    EXPECT_EQ(p.Timeouts.Read_Interval, 250u);
    EXPECT_EQ(p.Aux_In != nullptr, c.con_aux) << c.nombre;
    EXPECT_EQ(p.Out != nullptr, c.con_out) << c.nombre;
    if (p.Aux_In != nullptr) {
      EXPECT_TRUE(p.Aux_In->Is_Open());
    }
    // An open port answers true at once.
    EXPECT_TRUE(p.Open(9600, kId, 4800, entrada));
    // Closing the main port also drops both side ports.
    p.Close();
    EXPECT_FALSE(p.Is_Open());
    EXPECT_EQ(p.Aux_In, nullptr);
    EXPECT_EQ(p.Out, nullptr);
  }
  // The settings are global to the process, so later tests need the defaults back.
  TConfig::Global().Set_Link_Settings(TConfigComm());
}

TEST(TPuertoCom, FailedOpenAndEscapingSerialError) {
  TPuertoCom p;
  // A main port that can't be opened gives false, not the exception that a failing auxiliary input
  // gives.
  EXPECT_FALSE(p.Open(4800, 40, 4800, TConfigPuerto()));
  EXPECT_FALSE(p.Open(4800, kPuertoNinguno, 4800, TConfigPuerto()));

  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  PuertoQueFalla falla;
  bool retryable = false;
  std::string error = Error_Pr([&] { falla.Open(4800, kId, 4800, TConfigPuerto()); }, &retryable);
  EXPECT_EQ(error, "Error de Windows: SetupComm lasterror= 5");
  EXPECT_TRUE(retryable);
  EXPECT_FALSE(falla.Is_Open());
}

TEST(TPuertoCom, ChangeBaudRate) {
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom p;
  ASSERT_TRUE(p.Open(9600, kId, 9600, TConfigPuerto()));
  ASSERT_EQ(Velocidad(p), static_cast<speed_t>(B9600));

  ASSERT_TRUE(p.Change_Baud_Rate(38400, true));
  EXPECT_EQ(Velocidad(p), static_cast<speed_t>(B38400));
  EXPECT_EQ(p.Baud_Rate, 38400);

  uint32_t t0 = plat::TickCount();
  ASSERT_TRUE(p.Change_Baud_Rate(4800, true));
  // With true as second argument the call lasts at least 300 ms; the USB port below must answer
  // sooner.
  EXPECT_GE(plat::TickElapsed(t0, plat::TickCount()), 300u);
  EXPECT_EQ(Velocidad(p), static_cast<speed_t>(B4800));
  ASSERT_TRUE(p.Write("4800", 4, true));
  EXPECT_EQ(par.Lee_Par(4, 2000), "4800");

  // A device that no longer opens.
  par.Stop();
  EXPECT_FALSE(p.Change_Baud_Rate(9600, false));
  EXPECT_FALSE(p.Is_Open());

  // USB opens nothing and changes nothing.
  TPuertoCom usb;
  ASSERT_TRUE(usb.Open(4800, kPuertoUSB, 4800, TConfigPuerto()));
  t0 = plat::TickCount();
  EXPECT_TRUE(usb.Change_Baud_Rate(4800, true));
  EXPECT_LT(plat::TickElapsed(t0, plat::TickCount()), 300u);
  // Open answered true for the USB id although Is_Open stays false, so one can't replace the
  // other.
  EXPECT_FALSE(usb.Is_Open());
}

}  // namespace
