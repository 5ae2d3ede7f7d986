#pragma once
// The registration window: registers or deregisters the plug-in for directors, any number of
// times in any order, and goes back to the wizard.

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QPushButton;

class fRegisterPlugIn : public QWidget {
    Q_OBJECT
public:
    // wizard: the window that "Back to Wizard Interface" shows again.
    explicit fRegisterPlugIn(QWidget* wizard);

    void bRegister_Click();
    void bDeregister_Click();
    void bExit_Click();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_wizard;
    QList<QPushButton*> m_buttons;
    QPushButton* m_bExit = nullptr;
};
