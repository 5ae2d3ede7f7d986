#pragma once
// The About box: the program's name and version over a small see-saw whose two ends carry the
// logo. Any click inside it closes it, and so does Esc.

#include <QWidget>

class QFrame;
class QLabel;
class QPainter;
class QTimer;

class frmAbout : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // One step of the see-saw (Timer1's tick). The state is kept in twips, as designed.
    void tick();
    int line1Y1() const { return m_line1Y1; } // the beam's left end
    int line1Y2() const { return m_line1Y2; } // the beam's right end
    int leftPictureTop() const { return m_leftPictureTop; }
    int rightPictureTop() const { return m_rightPictureTop; }
    bool leftEndMovingDown() const { return m_leftDown; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void paintLines(QPainter& painter) const;
    void placePictures();

    QFrame* m_frame1 = nullptr;
    QWidget* m_picLeftE2 = nullptr;
    QWidget* m_picRightE2 = nullptr;
    QTimer* m_timer1 = nullptr;
    bool m_leftDown = true;
    int m_line1Y1 = 1800;
    int m_line1Y2 = 1800;
    int m_leftPictureTop = 1080;
    int m_rightPictureTop = 1080;
};
