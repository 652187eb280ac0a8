// The mix as a device sees it.
#include "platform/audio/AudioDevice.h"

namespace platform {

float MixState::Gain(AudioGroup group) const {
  float master = DecibelsToGain(volumeDb[static_cast<int>(AudioGroup::Master)]);
  return group == AudioGroup::Master ? master : master * DecibelsToGain(volumeDb[static_cast<int>(group)]);
}

}  // namespace platform
