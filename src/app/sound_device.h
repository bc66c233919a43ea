#pragma once

#include <memory>

#include "platform/engine/audio_device.h"

namespace ruvo::app {

// Short effects made by code for the clips the art does not provide yet (clicks, slides, chimes), so
// the window build is never silent.
void RegisterGeneratedEffects(audio::AudioDevice& device);

}  // namespace ruvo::app
