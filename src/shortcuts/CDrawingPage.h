#pragma once
// The Preferences page "Drawing": how long the laser's ink takes to fade.
#include <QWidget>

class QDoubleSpinBox;

class CDrawingPage : public QWidget {
    Q_OBJECT
public:
    CDrawingPage(int laserFadeMs, QWidget* parent = nullptr);

    int LaserFadeMs() const;
    QDoubleSpinBox& LaserFade() { return *m_laserFade; }

private:
    QDoubleSpinBox* m_laserFade = nullptr;
};
