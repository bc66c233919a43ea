// Semitones from A4 (440 Hz) of the notes our effects and music use.
#pragma once

namespace ruvo::art::notes {

constexpr int C4 = -9, E4 = -5, G4 = -2, A4 = 0, B4 = 2, C5 = 3, D5 = 5, E5 = 7, F5 = 8, G5 = 10, A5 = 12,
              B5 = 14, C6 = 15, D6 = 17, E6 = 19, G6 = 22;

}  // namespace ruvo::art::notes
