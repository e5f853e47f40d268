/*
 * Reads and writes the laser fade time under one settings key, keeping it between the minimum and
 * the maximum.
 */
#include "CDrawingSettings.h"

#include <QSettings>
#include <algorithm>

namespace {
const QString kLaserFadeKey = QStringLiteral("Drawing/LaserFadeMs");
}

int CDrawingSettings::Bounded(int laserFadeMs) {
    return std::clamp(laserFadeMs, kLaserFadeMinMs, kLaserFadeMaxMs);
}

void CDrawingSettings::Load(int& laserFadeMs, QSettings& settings) {
    const QVariant value = settings.value(kLaserFadeKey);
    if (!value.isValid())
        return;
    bool ok = false;
    // Read through its text form and trimmed, so " 2000 " parses, while "1.5" fails and leaves the
    // value as it was.
    const qlonglong stored = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    // Clamped while still 64-bit, so a stored 10000000000 becomes 5000 instead of wrapping when
    // narrowed to int.
    laserFadeMs = static_cast<int>(std::clamp<qlonglong>(stored, kLaserFadeMinMs, kLaserFadeMaxMs));
}

void CDrawingSettings::Save(int laserFadeMs, QSettings& settings) {
    settings.setValue(kLaserFadeKey, Bounded(laserFadeMs));
}
