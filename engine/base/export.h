#pragma once

// Marks what the application may call in QuorvPocketEngine; everything else is hidden.
#define QUORV_API __attribute__((visibility("default")))
