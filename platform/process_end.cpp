/*
 * Turns one process-wide atomic flag on from an atexit handler, and never clears it again.
 */
#include "platform/process_end.h"

#include <atomic>
#include <cstdlib>

namespace plat {

namespace {

std::atomic<bool> g_terminando{false};

void Marca() { g_terminando.store(true); }

}  // namespace

bool Process_Ending() { return g_terminando.load(); }

void Arm_Process_End() { std::atexit(&Marca); }

}  // namespace plat
