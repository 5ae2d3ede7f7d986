#pragma once
// Floating and docking the NV tree: the tick states are copied from the visible tree to the other
// one, and which of the two is shown is swapped. The verified list is not touched: both trees'
// node-check handlers update it directly.

#include <QObject>

class CheckTreeView;
class FrmTreeFloat;
class QWidget;

class TreeFloater : public QObject {
    Q_OBJECT
public:
    // mainTree: fMain's tvwZervoNetwork; mainDummyFocus: fMain's cmdDummyFocus; mainWindow:
    // fMain (the floating window is placed relative to it). Un-float on floatWindow is wired here.
    TreeFloater(CheckTreeView& mainTree, QWidget& mainDummyFocus, QWidget& mainWindow,
                FrmTreeFloat& floatWindow, QObject* parent = nullptr);

    // cmdFloat: copy main -> floating, focus to fMain's cmdDummyFocus, place and show the window,
    // hide the main tree. Pressing it again repeats every step.
    void floatTree();
    // copy floating -> main, hide the window, show the main tree. Safe when not floating.
    void unfloatTree();
    bool isFloating() const;

private:
    CheckTreeView& m_mainTree;
    QWidget& m_mainDummyFocus;
    QWidget& m_mainWindow;
    FrmTreeFloat& m_floatWindow;
};
