#pragma once
// A small NV tree in the shape the network scan builds, and the user's ways of ticking a node.

#include "checktreeview.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace fixture {

// Building
//   Dev A ( 0x)                      device with Corlex objects
//     Thermostat ( 0y): nviSetpoint, nvoTemp
//     Empty Obj ( 1y)                object without NVs
//     [All Network Variables] ( 2z): nviSetpoint, nvoTemp, nviMode
//   Empty Dev ( 1x)                  device without children
//   Floor 2                          nested subsystem
//     Room Controller ( 2x)
//       Sensor ( 3y): nvoLux
//       [All Network Variables] ( 4z): nvoLux
//     Plain Dev ( 3x): nviDirect     device without objects
//     Floor 2a                       second level of nesting
//       Deep Dev ( 4x): nviDeep
// Case
//   Dev ( 5x): nviValue, nvivalue     names equal but for case
inline void buildTree(CheckTreeView& t) {
    const QString all = QStringLiteral("[All Network Variables]");
    t.addNode({}, "Building", "Building");
    t.addNode("Building", " 0x", "Dev A");
    t.addNode(" 0x", " 0y", "Thermostat");
    t.addNode(" 0y", {}, "nviSetpoint");
    t.addNode(" 0y", {}, "nvoTemp");
    t.addNode(" 0x", " 1y", "Empty Obj");
    t.addNode(" 0x", " 2z", all);
    t.addNode(" 2z", {}, "nviSetpoint");
    t.addNode(" 2z", {}, "nvoTemp");
    t.addNode(" 2z", {}, "nviMode");
    t.addNode("Building", " 1x", "Empty Dev");
    t.addNode("Building", "Floor 2", "Floor 2");
    t.addNode("Floor 2", " 2x", "Room Controller");
    t.addNode(" 2x", " 3y", "Sensor");
    t.addNode(" 3y", {}, "nvoLux");
    t.addNode(" 2x", " 4z", all);
    t.addNode(" 4z", {}, "nvoLux");
    t.addNode("Floor 2", " 3x", "Plain Dev");
    t.addNode(" 3x", {}, "nviDirect");
    t.addNode("Floor 2", "Floor 2a", "Floor 2a");
    t.addNode("Floor 2a", " 4x", "Deep Dev");
    t.addNode(" 4x", {}, "nviDeep");
    t.addNode({}, "Case", "Case");
    t.addNode("Case", " 5x", "Dev");
    t.addNode(" 5x", {}, "nviValue");
    t.addNode(" 5x", {}, "nvivalue");
}

// The node with this full path (0 when none has it).
inline int byPath(const CheckTreeView& t, const QString& path) {
    for (int i = 1; i <= t.nodeCount(); ++i) {
        if (t.fullPath(i) == path)
            return i;
    }
    return 0;
}

// The user presses Space on the node.
inline void pressSpace(CheckTreeView& t, int node) {
    t.setCurrentNode(node);
    QTest::keyClick(&t, Qt::Key_Space);
}

// The user clicks the node's check box (the view must be shown).
inline void clickCheckBox(CheckTreeView& t, int node) {
    t.revealNode(node);
    QStyleOptionViewItem option;
    option.initFrom(&t);
    option.rect = t.nodeRect(node);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = t.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &t);
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, box.center());
}

} // namespace fixture
