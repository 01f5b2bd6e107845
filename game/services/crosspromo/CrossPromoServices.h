#pragma once
// This module's persistent objects, authored the way the splash scene holds them.
namespace eng {
class Engine;
}

/// Creates, as roots of the scene being built: "CrossPromotionServerController" (the catalogue
/// client, which fetches when enabled), "CrossPromoCanvas" (the icon controller with its panel
/// "CrossPromoPanel", button "CrossPromoIcon", badge "CrossPromoBadge" and close button
/// "CrossPromoClose"), "CrossPromoInterstitialCanvas" (panel "CrossPromoInterstitialPanel" with
/// picture "CrossPromoInterstitialImage", buttons "CrossPromoInstall" and
/// "CrossPromoInterstitialClose") and "CrossPromoBannerCanvas" (panel "CrossPromoBannerPanel",
/// button "CrossPromoBanner"). Each persists across scene loads from its created step; call from
/// the splash scene's builder, after the configuration services (the client reads their domain).
void buildCrossPromoServices(eng::Engine& engine);

/// Creates "CrossPromoCanvas" alone, as buildCrossPromoServices does: the icon controller and its
/// panel, placed by screen, without the catalogue client (for laying out screens around it).
void buildCrossPromoIcon(eng::Engine& engine);
