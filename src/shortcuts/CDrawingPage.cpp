/*
 * Builds the Preferences page that edits the laser ink's fade time in seconds, while its callers
 * deal in whole milliseconds; LaserFadeMs converts back.
 */
#include "CDrawingPage.h"

#include "CDrawingSettings.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <cmath>

CDrawingPage::CDrawingPage(int laserFadeMs, QWidget* parent) : QWidget(parent) {
    setWindowTitle("Drawing");
    m_laserFade = new QDoubleSpinBox(this);
    m_laserFade->setAccessibleName("Laser fade time");
    m_laserFade->setRange(CDrawingSettings::kLaserFadeMinMs / 1000.0,
                          CDrawingSettings::kLaserFadeMaxMs / 1000.0);
    m_laserFade->setDecimals(1);
    m_laserFade->setSingleStep(0.5);
    m_laserFade->setSuffix(" s");
    // The start value is bounded first, so 200 ms shows as 0.5 s.
    m_laserFade->setValue(CDrawingSettings::Bounded(laserFadeMs) / 1000.0);
    auto* form = new QFormLayout(this);
    form->addRow("Laser pointer ink fades in:", m_laserFade);
    auto* note = new QLabel("Each piece of the laser's ink fades away this long after it was "
                            "drawn.",
                            this);
    note->setWordWrap(true);
    form->addRow(note);
}

int CDrawingPage::LaserFadeMs() const {
    // Rounds to whole milliseconds before bounding: 2.5 s gives 2500.
    return CDrawingSettings::Bounded(static_cast<int>(std::lround(m_laserFade->value() * 1000)));
}
