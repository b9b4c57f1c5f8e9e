#pragma once

namespace eng {
class Transform;
}
class ShopMenu;

namespace content {

// The boat shop: a title, the grid of small boat cards (one template the shop copies per
// boat), and the information page of a locked boat with its big card, buy and video buttons.
void BuildShopScreen(ShopMenu* shop, eng::Transform* canvas);

}  // namespace content
