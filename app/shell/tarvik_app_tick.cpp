#include "app/shell/tarvik_app.h"

// The day and night colours, the alarms and the battery watch run here; until they do, the heartbeat
// has nothing of the application's own to run.
void TTarvikApp::OnApplicationTick() {}
