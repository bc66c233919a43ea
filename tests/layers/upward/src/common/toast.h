// A file of the lowest game layer that reaches up: the layer_order check must name it.
#pragma once
#include "cards/game.h"
#include "common/sound_manager.h"
