/*
 * Puts a board and its liveness into words, with the German text as the source string Qt looks up
 * a translation for. Each switch has no default and lets its last case break to the closing
 * return, so a compiler can warn about a new enumerator while a value outside the enum still gets
 * a text.
 */
#include "can/BoardNames.h"

#include <QCoreApplication>

namespace kv4100 {

QString BoardName(Node node) {
    switch (node) {
        case Node::MainBoard:
            return QCoreApplication::translate("BoardNames", "Hauptplatine");
        case Node::DisplayNode:
            return QCoreApplication::translate("BoardNames", "Display");
        case Node::HeaterNode:
            return QCoreApplication::translate("BoardNames", "Heizung");
        case Node::GasSensorNode:
            break;
    }
    return QCoreApplication::translate("BoardNames", "Gassensor");
}

QString BoardStateName(NodeState state) {
    switch (state) {
        case NodeState::Alive:
            return QCoreApplication::translate("BoardNames", "aktiv");
        case NodeState::TimedOut:
            return QCoreApplication::translate("BoardNames", "verstummt");
        case NodeState::Disconnected:
            return QCoreApplication::translate("BoardNames", "getrennt");
        case NodeState::NotSeen:
            break;
    }
    return QCoreApplication::translate("BoardNames", "nicht gesehen");
}

}  // namespace kv4100
