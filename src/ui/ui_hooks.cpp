/*
 * Plays the transition sound, or stays silent without a sound manager.
 */
#include "ui/ui_hooks.h"

#include "common/sound_manager.h"

namespace ZelkUiFramework {

void UIHooks::PlaySlide() {
  if (auto* s = ruvo::SoundManager::instance()) s->PlayOneShot(ruvo::AudioClips::Slide, 1.0f);
}

}  // namespace ZelkUiFramework
