#pragma once
// The small window shown while the plug-in registers itself in a director's network. The
// hourglass pointer is on from its load to its unload.

#include <QWidget>

class QLabel;

class fProgress : public QWidget {
    Q_OBJECT
public:
    explicit fProgress(QWidget* parent = nullptr);
    ~fProgress() override;

    QLabel* status() const { return m_status; }

private:
    QLabel* m_status = nullptr;
};
