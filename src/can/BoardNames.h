#pragma once

#include <QString>

#include "can/CanLink.h"

namespace kv4100 {

// A board and how the link hears it, as a person reads them in the installed language:
// "Hauptplatine", "aktiv".
QString BoardName(Node node);
QString BoardStateName(NodeState state);

}  // namespace kv4100
