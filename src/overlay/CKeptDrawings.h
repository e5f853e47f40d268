#pragma once
// The drawings kept on disk while the program runs, so that a crash, a kill or a lost display
// loses none of them: every page in its packed form, the page shown, the scene and the
// display's size. A file is written whole under another name and put in place in one step, so
// the set before stays readable when a write is cut short; a checksum at its end, and a check
// of everything it describes, refuse a damaged or foreign file.
#include "CPackedImage.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

struct KeptDrawings {
    QSize displaySize; // the display the pages were drawn on, in logical pixels
    qreal ratio = 1.0;
    bool desktopScene = true;
    quint32 boardColour = 0xFFFFFFFF;
    quint32 backgroundColour = 0x01FFFFFF; // what an empty page holds in the scene shown
    quint32 currentPage = 0;
    std::vector<CPackedImage> pages;
};

// The drawings as handed to the thread that keeps them: pages put away go as they are packed;
// the page shown, when drawn on since it was last packed, goes as its picture (a copy that
// shares its pixels) and is packed on that thread.
struct KeptDrawingsSnapshot {
    KeptDrawings drawings;
    std::vector<QImage> pictures; // for each page, its picture when `drawings` lacks it
    KeptDrawings Packed() &&;
};

class CKeptDrawingsFile {
public:
    static constexpr quint32 kLargestPageCount = 1000;

    // In the per-user data folder, beside the recording profile.
    static QString DefaultPath();
    // False, with the reason, when the file could not be written; the file before is then
    // still there as it was.
    static bool Write(const QString& path, const KeptDrawings& drawings, QString* why);
    // Nothing, with the reason, for a file that is missing, cut short, damaged or not ours.
    static std::optional<KeptDrawings> Read(const QString& path, QString* why);
    // The same from the file's bytes.
    static std::optional<KeptDrawings> FromBytes(const QByteArray& bytes, QString* why);
    static QByteArray ToBytes(const KeptDrawings& drawings);
};
