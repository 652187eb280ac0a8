// The main menu's customisation page: a browser for skins and one for backgrounds (picture, name,
// state line, previous/next, the action button), the coin balance, the purchase confirmation
// dialog, and the notices of earned skins.
//
// Besides the page, BuildShopPage puts under the canvas the objects that must run while the
// page is hidden: the two catalogues ("SkinManager" and "BackgroundManager", tagged so), the
// two browsers ("SkinShop", "BackgroundShop") and the notices' "CosmeticUnlocker". These
// catalogues are the menu scene's only ones: the loading overlay and anything else in the menu
// that waits for the catalogue announcements hears them, so the scene must not add its own.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Button;
}

namespace sparkbot {

// Builds everything under `canvas` and gives the page's root, "CustomizationScreen", built
// inactive for the menu to show. Opening it shows both browsers' current items and selects the
// skins' next button, so keyboard and controller navigation work at once; leaving it plays the
// equipped background's video again when the scene has a background video.
struct ShopPage {
  platform::GameObject* page;  // "CustomizationScreen"
  platform::Button* back;      // "CustomizationScreen/Content/Back": the menu decides where it goes
};
ShopPage BuildShopPage(platform::Engine& engine, platform::GameObject* canvas);

// The menu's button that opens the page: it accepts input only once both catalogues are loaded.
void BindShopOpenButton(platform::GameObject* page, platform::Button* open);

}  // namespace sparkbot
