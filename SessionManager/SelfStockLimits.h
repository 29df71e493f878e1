// The own stocks' limits when the configuration names none.
#pragma once

namespace qim::mobile {

constexpr int kDefaultMaxGroups = 150;
constexpr int kDefaultMaxItems = 800;

}  // namespace qim::mobile
