#pragma once

#include <cstdint>

#include "platform/wintypes.h"

class TTarvikApp;

// The program's start: claims the instance (or hands the command line to the running instance and
// ends), makes the application object, starts and runs it, destroys it, and answers the exit status:
// 0 after a completed run or a hand-over, 1 when the start failed (the skin, or the engine's start-up
// ended the run). `make` gives the application object (the platform's one in the program).
int Tarvik_Program_Entry(HINSTANCE instance, char16_t const* commandLine, TTarvikApp* (*make)());

// How long a start that finds the instance claimed waits for the running instance's window, and the
// step it waits in.
constexpr int kInstanceWaitMs = 10000;
constexpr int kInstanceWaitStepMs = 100;
