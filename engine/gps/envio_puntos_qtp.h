#pragma once

// The live-tracking position sender: one worker thread that logs in with the device's identifier and,
// each time it is woken, sends the queued position records to the live-tracking server, as binary
// packets over TCP or as text frames over HTTP.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"

class THttpClient;
class TSocketTCP;

// Locks: the sender's lock guards the queue, the texts and the connection pointer; it is a leaf and no
// network call runs under it, so Stop's cancel never waits for the thread it wakes. The flags are
// atomic. Envia, Is_Time_To_Send and Get_Status_Text are the UI thread's; Run is the sender thread.
class QUORV_API TThreadEnvioPuntosQTP : public TThreadZKV {
 public:
  // The position records the moving object fills (little-endian): time at 4 (seconds since 2000,
  // unsigned), longitude at 8 and latitude at 12 (0.00001 degree, signed), altitude at 16 (metres,
  // signed 16 bits).
  static constexpr int32_t kTamRegistro = 280;
  static constexpr int32_t kCapacidad = 1000;
  static constexpr int32_t kMaxEnCola = 999;
  // Records of one frame: the packet limit of 72 records, and the producer's clamp of 70.
  static constexpr int32_t kMaxPorTrama = 70;
  static constexpr int32_t kPuertoPaquetes = 8082;
  static constexpr int32_t kTamMaxPaquete = 1024;

  TThreadEnvioPuntosQTP();
  // Stops the thread and waits for it: deleting the sender is always safe.
  ~TThreadEnvioPuntosQTP() override;

  // Queues `n` records (kTamRegistro bytes each) and wakes the thread, started on the first call.
  // Virtual, like Is_Time_To_Send, so that a test stands a recording sender in.
  virtual void Envia(void const* records, int32_t n);
  virtual bool Is_Time_To_Send();
  // The status text, and while the thread waits a blank and the whole seconds to the next send.
  void Get_Status_Text(DString& text);
  int Run() override;

  // The login's answer: items at "&", CR and LF, the last of "ERROR", "imei" and "id"/"login" deciding;
  // `device` the accepted "imei" (0 without one), `error` the last "ERROR" value. True when accepted.
  static bool Parse_Login_Answer(char const* answer, uint32_t& device, DString& error);
  // One login; false (after Fail) when it is not accepted.
  bool Login();
  // One frame of `count` records; false with the text.
  bool genera_trama_QTP(uint8_t const* records, int32_t count, uint32_t device, DString& error);
  // Ends live tracking: the text becomes the error text, the thread ends.
  void Fail(char const* text);
  void Stop(bool wait);

  // Observers (any thread).
  bool Failed() const { return failed_.load(); }
  bool Started() const { return started_.load(); }
  bool Finished() const { return finished_.load(); }
  bool Stopped() const { return stop_.load(); }
  DString Error_Text();
  DString Status();
  int32_t Queued();
  uint32_t Device_Number() const { return device_.load(); }
  int32_t Failure_Count() const { return failures_.load(); }

  // "dtp=" and the records as the service's position items.
  static DString Encode_Position_Report_Text(uint8_t const* records, int32_t count, uint32_t device);
  // The binary packet into `packet` (kTamMaxPaquete bytes); false with the text when it cannot be built.
  static bool Encode_Position_Packet(uint8_t const* records, int32_t count, uint32_t device, uint8_t* packet,
                                     int32_t& length, int32_t kind, DString& error);
  static void Reverse_Bytes(void* bytes, size_t n);
  // Degrees times 100000, truncated toward zero.
  static int32_t Degrees_To_E5(double degrees);

  // The process-wide sender, or null; the moving object makes it, the viewer deletes it.
  static TThreadEnvioPuntosQTP* Instance();
  static void Set_Instance(TThreadEnvioPuntosQTP* sender);
  // Held while the process-wide sender is made, used by a moving object, and deleted, so that no send
  // meets a freed sender. After the recording track's lock, before the leaves.
  static TCriticalSection& Instance_Section();
  // Under that lock: the instance is taken away and deleted (its thread waited for).
  static void Delete_Instance();

 private:
  void Set_Status(char const* text);
  bool En_Este_Hilo() const;

  TCriticalSection seccion_;
  DString error_;
  DString status_{"Off"};
  std::vector<uint8_t> cola_;
  int32_t en_cola_ = 0;
  double last_send_ = 0;
  std::atomic<double> seconds_to_send_{0};
  std::atomic<int32_t> failures_{0};
  std::atomic<bool> failed_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> waiting_{false};
  std::atomic<bool> busy_{false};
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> device_{0};
  TThreadEvent evento_;
  // Only the sender thread uses them; Stop cancels them from any thread.
  TSocketTCP* tcp_ = nullptr;
  THttpClient* http_ = nullptr;
  TMonitorProc monitor_;
};
