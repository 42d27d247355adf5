// The resources library for Linux. On the device it holds the dialog templates of the transfer
// dialogs; here those dialogs are drawn by the application's dialog host, so the library only says
// which version it is. The engine still loads it at start-up, so that a missing library is reported
// as it always was.

#define QUORV_RESOURCES_EXPORT extern "C" __attribute__((visibility("default")))

QUORV_RESOURCES_EXPORT char const* QuorvResources_Version(void) { return "QuorvResources 1"; }
