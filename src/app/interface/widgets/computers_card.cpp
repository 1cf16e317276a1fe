#include "app/interface/widgets/computers_card.h"

#include <optional>

#include "app/interface/state/connect_rule.h"
#include "app/interface/widgets/connection_card.h"
#include "app/interface/widgets/interface_elements.h"

namespace brindlepot::app {

void draw_computers_card(Ui& ui, DesktopApp& app) {
  std::optional<net::DiscoveredPeer> chosen;
  card_frame(ui, "computers-card", [&](Ui& inner) { draw_connection_card(inner, app, chosen); });
  // After the card: the rule may stop discovery and empty the list the card was drawn from.
  if (chosen) apply_connect_rule(app, *chosen);
}

}  // namespace brindlepot::app
