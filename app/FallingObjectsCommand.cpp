// The "objects" driver command.
#include "app/FallingObjectsCommand.h"

#include "objects/CandyBehaviour.h"
#include "platform/physics/Rigidbody2D.h"

namespace sparkbot {

// Collects each CandyBehaviour the engine finds into a JSON array, with velocity read only where
// the object has a Rigidbody2D, and pairs the array with its length. The driver verb calls the
// same function and puts both fields at the top level of its reply.
nlohmann::json DescribeFallingObjects(const platform::Engine& engine) {
  nlohmann::json list = nlohmann::json::array();
  for (auto* candy : engine.FindObjectsOfType<Scripts::FallingObjects::CandyBehaviour>()) {
    const platform::GameObject& o = *candy->gameObject;
    const platform::Vec2 p = o.transform.Position();
    // A body that is not simulated has no velocity to report; it stands still.
    platform::Vec2 v{};
    if (const auto* body = o.GetComponent<platform::Rigidbody2D>()) v = body->Velocity();
    list.push_back(
        {{"kind", candy->TypeName()}, {"name", o.name}, {"position", {p.x, p.y}}, {"velocity", {v.x, v.y}}});
  }
  // Braced initialisers are evaluated left to right, so the size is read before the list is moved
  // from. With "objects" first, the count would be 0.
  return {{"count", list.size()}, {"objects", std::move(list)}};
}

void AddFallingObjectsCommand(DriverCommands& commands) {
  commands.Add("objects",
               {0, 0, "objects", nullptr,
                [](DriverContext& c, const std::vector<std::string>&, nlohmann::json& out, std::string&) {
                  nlohmann::json d = DescribeFallingObjects(c.engine);
                  out["count"] = d["count"];
                  out["objects"] = std::move(d["objects"]);
                  return true;
                }});
}

}  // namespace sparkbot
