// Every preference-store key the game reads or writes, in one place, so no script misspells
// one. Defaults are not here: each reader passes its own, and some readers of the same key
// deliberately pass different ones.
#pragma once

#include <string>
#include <string_view>

namespace saved {

// Coins, records and statistics
inline constexpr const char* kMoney = "money";
inline constexpr const char* kTotalMoney = "totalMoney";
inline constexpr const char* kHighScore = "HighScore";  // float
inline constexpr const char* kDeaths = "deaths";
inline constexpr const char* kTotalJumps = "totalJumps";
inline constexpr const char* kPlays = "plays";
inline constexpr const char* kStarts = "starts";
inline constexpr const char* kPlaytime = "playtime";  // float, seconds

// Cosmetics: the two catalogue type names the composed keys are built from
inline constexpr const char* kSkinType = "Skin";
inline constexpr const char* kBackgroundType = "Background";

// Ownership flags named directly by scripts (type name + animation name)
inline constexpr const char* kSkinIdle = "Skinidle";
inline constexpr const char* kSkinRobot = "Skinrobot";
inline constexpr const char* kBackgroundBg = "Backgroundbg";
inline constexpr const char* kBackgroundLab = "Backgroundlab";
inline constexpr const char* kSkinTrol = "Skintrol";
inline constexpr const char* kSkinCrown = "Skincrown";
inline constexpr const char* kSkinEvilRobot = "Skinevilrobot";
inline constexpr const char* kSkinTiredRobot = "Skintiredrobot";

inline constexpr const char* kEquippedSkin = "equippedSkin";
inline constexpr const char* kEquippedBackground = "equippedBackground";
inline constexpr const char* kTotalPurchasedSkin = "totalPurchasedSkin";
inline constexpr const char* kTotalPurchasedBackground = "totalPurchasedBackground";

// Notice states of the skins earned by feats: absent/0 due, 1 shown, 2 held back by a reset
inline constexpr const char* kShowed200PointUnlockScreen = "Showed200PointUnlockScreen";
inline constexpr const char* kShowed400PointUnlockScreen = "Showed400PointUnlockScreen";
inline constexpr const char* kShowedEvilRobotUnlockScreen = "ShowedEvilRobotUnlockScreen";
inline constexpr const char* kShowedTiredRobotUnlockScreen = "ShowedTiredRobotUnlockScreen";

// Settings
inline constexpr const char* kMusicVolume = "MusicVolume";  // float, decibels
inline constexpr const char* kSFXVolume = "SFXVolume";      // float, decibels
// A volume slider's lowest position is silence: it is stored, and sent to the mix, as -80 dB.
inline constexpr float kSliderSilence = -40.0f;
inline constexpr float kStoredSilence = -80.0f;
inline constexpr float StoredVolume(float sliderValue) {
  return sliderValue == kSliderSilence ? kStoredSilence : sliderValue;
}
inline constexpr const char* kPostProcessing = "PostProcessing";
inline constexpr const char* kRenderScale = "RenderScale";
inline constexpr const char* kUISize = "UISize";
inline constexpr const char* kUIOpacity = "UIOpacity";
inline constexpr const char* kMuted = "muted";                  // int, 1 while every sound is off
inline constexpr const char* kFrameRate = "frameRate";          // int: 0 vsync, 60, 120, -1 unlimited
inline constexpr const char* kShowFrameRate = "showFrameRate";  // int, 0 hides the frame-rate display
inline constexpr const char* kControlMethod = "controlMethod";
inline constexpr const char* kControls = "controls";
// The player's keys and pad buttons: "left=a,right=d,jump=space,wipe=leftShift,pause=escape" and
// "left=dpad/left,...", absent while the defaults hold (platform/input/KeyBindings.h)
inline constexpr const char* kKeyBindings = "keyBindings";  // string
inline constexpr const char* kPadBindings = "padBindings";  // string
inline constexpr const char* kCalibratedTilt = "CalibratedTilt";
inline constexpr const char* kTiltSensitivity = "tiltSensitivity";
inline constexpr const char* kTiltDeadzone = "tiltDeadzone";

// Player and first run
inline constexpr const char* kLanguage = "language";  // string, a text catalogue's code ("en", "de")
inline constexpr const char* kUsername = "username";  // string, always lower case
inline constexpr const char* kHasPlayedTutorial = "hasPlayedTutorial";

// The online table: a record whose upload has not been answered yet (name and score), kept until
// the table takes it; and a score the table refused, told once on the Online page.
inline constexpr const char* kUnsentScoreName = "unsentScoreName";  // string
inline constexpr const char* kUnsentScore = "unsentScore";          // int
inline constexpr const char* kRefusedScore = "refusedScore";        // int

// The platformer mode
inline constexpr const char* kPlatformerBestTime = "PlatformerBestTime";  // float, seconds survived

// The three composed families: plain concatenation, no separator, case kept.
std::string OwnershipKey(std::string_view typeName, std::string_view animationName);  // "Skin" + "trol"
std::string EquippedKey(std::string_view typeName);                                   // "equippedSkin"
std::string TotalPurchasedKey(std::string_view typeName);                             // "totalPurchasedSkin"

}  // namespace saved
