// The services share only the wire with the client.
#include "platform/wire/codes.h"
#include "table/game_scene.h"
