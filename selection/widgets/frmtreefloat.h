#pragma once
// frmTreeFloat: the sizable tool window that holds the floating copy of the NV tree. "Un-float"
// acts when it receives the focus (a click or Tab), not on a click as such; the tree takes the
// focus whenever the window is shown, and the hidden "df" button takes it right after "Un-float"
// got it, so that "Un-float" can receive it again. A window manager still offers a close box (and
// Alt+F4) on a window that asks for none; closing acts as "Un-float", so no tick made here is lost.

#include <QWidget>

class CheckTreeView;
class QPushButton;

class FrmTreeFloat : public QWidget {
    Q_OBJECT
public:
    explicit FrmTreeFloat(QWidget* parent = nullptr);

    CheckTreeView* tree() const { return m_tree; }
    // Sets the window's outer size, frame included. A window manager tells the frame only after
    // the window is first shown; until then the size is applied again as soon as it does.
    void setOuterSize(const QSize& outer);
    QPushButton* dummyFocusButton() const { return m_dummyFocus; }
    QPushButton* unFloatButton() const { return m_unFloat; }

signals:
    // "Un-float" received the focus (the focus has already moved on to "df"), or was pressed
    // without taking it, as an assistive technology presses it.
    void unFloatRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutControls();
    bool frameKnown() const;

    QSize m_pendingOuterSize; // valid while the frame is not known yet

    QPushButton* m_dummyFocus;
    QPushButton* m_unFloat;
    CheckTreeView* m_tree;
};
