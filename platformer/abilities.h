// The shop: coins buy abilities and upgrades, one key each.
#pragma once

// Abilities by index: 0 jump upgrade, 1 megajump, 2 force push, 3 thread
// turn, 4 regeneration, 5 bomb upgrade, 6 teleport (teleport_dir set by the
// caller), 7 spikebash, 8 double jump, 9 extra bomb. A purchase that is not
// allowed or not affordable, or an unknown index, changes nothing.
void buy_ability(int index);
