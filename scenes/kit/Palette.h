// The colours every page shares.
#pragma once

#include "platform/core/Types.h"

namespace sparkbot::ui {

inline constexpr platform::Color kTitle{1.0f, 0.82f, 0.25f, 1.0f};
inline constexpr platform::Color kLabel{0.88f, 0.92f, 1.0f, 1.0f};
inline constexpr platform::Color kDim{0.7f, 0.75f, 0.95f, 1.0f};
inline constexpr platform::Color kDanger{1.0f, 0.32f, 0.3f, 1.0f};       // a choice that throws data away
inline constexpr platform::Color kInk{0.12f, 0.1f, 0.2f, 1.0f};          // captions on the light buttons
inline constexpr platform::Color kShade{0.03f, 0.02f, 0.1f, 0.72f};      // behind a pause page or dialog
inline constexpr platform::Color kHelpShade{0.03f, 0.02f, 0.1f, 0.85f};  // behind the first-run help
inline constexpr platform::Color kShopShade{0.03f, 0.02f, 0.1f, 0.9f};   // behind the shop
inline constexpr platform::Color kCover{0.03f, 0.02f, 0.1f, 0.94f};      // loading and reset covers

}  // namespace sparkbot::ui
