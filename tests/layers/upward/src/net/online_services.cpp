// The online services include the embedded server (allowed) and the room layer above them (not).
#include "net/room_network_manager.h"
#include "services/embedded/embedded_services.h"
