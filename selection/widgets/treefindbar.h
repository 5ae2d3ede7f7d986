#pragma once
// The find bar along the bottom edge of an NV tree: a text field, the number of matches and the
// buttons to move between them and to tick them all. It holds no state of its own beyond its
// controls; the tree view it belongs to does the finding.

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TreeFindBar : public QFrame {
    Q_OBJECT
public:
    explicit TreeFindBar(QWidget* parent = nullptr);

    QLineEdit* textField() const { return m_txtFind; }
    // "3 of 120", "No matches", or empty when there is nothing to find.
    void showCount(qsizetype current, qsizetype total, bool searched);
    // "Tick all matches" shown held down while its ticks run.
    void showTicking(bool ticking);

signals:
    void textChanged(const QString& text);
    void nextRequested();
    void previousRequested();
    void tickAllRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_txtFind;
    QLabel* m_lblFindCount;
    QToolButton* m_cmdFindPrevious;
    QToolButton* m_cmdFindNext;
    QPushButton* m_cmdTickAllMatches;
    QToolButton* m_cmdCloseFind;
};
