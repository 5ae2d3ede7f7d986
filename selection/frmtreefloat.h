#pragma once
// frmTreeFloat: the sizable tool window that holds the floating copy of the NV tree. "Un-float"
// acts when it receives the focus (a click or Tab), not on a click as such; the hidden "df" button
// takes the focus whenever the window is shown and right after "Un-float" got it, so that
// "Un-float" can receive it again.

#include <QWidget>

class CheckTreeView;
class QPushButton;

class FrmTreeFloat : public QWidget {
    Q_OBJECT
public:
    explicit FrmTreeFloat(QWidget* parent = nullptr);

    CheckTreeView* tree() const { return m_tree; }
    QPushButton* dummyFocusButton() const { return m_dummyFocus; }
    QPushButton* unFloatButton() const { return m_unFloat; }

signals:
    // "Un-float" received the focus; the focus has already moved on to "df".
    void unFloatRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutControls();

    QPushButton* m_dummyFocus;
    QPushButton* m_unFloat;
    CheckTreeView* m_tree;
};
