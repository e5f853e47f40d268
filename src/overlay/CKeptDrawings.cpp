/*
 * Turns a set of kept drawings into one byte block and back, and moves that block to and from a
 * file. ToBytes writes a fixed magic, a version, the display's size and ratio, the scene, both
 * colours, the current page and the page count, then each packed page, and appends a SHA-256 of
 * all of it. FromBytes checks the magic and the hash before reading any field, then each field's
 * range and each page's size against the header. Write goes through QSaveFile so an old file is
 * only ever replaced by a complete one; Read caps the size before loading.
 */
#include "CKeptDrawings.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>

namespace {
constexpr char kMagic[8] = {'R', 'a', 'v', 'l', 'i', 'n', 'P', 'g'};
constexpr quint32 kVersion = 1;
constexpr int kChecksumBytes = 32; // SHA-256 of everything before it
// Far above what a thousand full pages of noise at 4K take packed.
constexpr qint64 kLargestFile = qint64(1) << 36;

// Fills `why` only when a reason was asked for and returns no drawings, so each refusal below
// stays one line.
std::optional<KeptDrawings> Refuse(QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}
} // namespace

// Only indices present in both vectors are looked at; a null picture keeps the page already
// packed, so with three pictures of which only the second is set, page index 1 alone is packed
// again.
KeptDrawings KeptDrawingsSnapshot::Packed() && {
    for (size_t i = 0; i < pictures.size() && i < drawings.pages.size(); ++i)
        if (!pictures[i].isNull())
            drawings.pages[i] = CPackedImage::Pack(pictures[i]);
    return std::move(drawings);
}

QString CKeptDrawingsFile::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Norvane/Ravlin/drawings.pages");
}

QByteArray CKeptDrawingsFile::ToBytes(const KeptDrawings& drawings) {
    QByteArray bytes(kMagic, sizeof kMagic);
    {
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        // Both sides fix the stream version, so doubles and Qt types are encoded the same
        // whichever Qt the program runs with.
        out.setVersion(QDataStream::Qt_6_4);
        out << kVersion << qint32(drawings.displaySize.width())
            << qint32(drawings.displaySize.height()) << double(drawings.ratio)
            << quint8(drawings.desktopScene ? 1 : 0) << drawings.boardColour
            << drawings.backgroundColour << drawings.currentPage << quint32(drawings.pages.size());
        for (const CPackedImage& page : drawings.pages)
            page.Write(out);
    }
    // The hash covers the magic too; FromBytes compares the last 32 bytes with the hash of
    // everything before them.
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

std::optional<KeptDrawings> CKeptDrawingsFile::FromBytes(const QByteArray& bytes, QString* why) {
    if (bytes.size() < qsizetype(sizeof kMagic) + kChecksumBytes ||
        !bytes.startsWith(QByteArray::fromRawData(kMagic, sizeof kMagic)))
        return Refuse(why, QStringLiteral("it is not a file of Ravlin's drawings"));
    const QByteArray body = bytes.left(bytes.size() - kChecksumBytes);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.right(kChecksumBytes))
        return Refuse(why, QStringLiteral("the file is damaged or was cut short"));

    // Reading from the body alone keeps the checksum out of the page data, and lets atEnd below
    // mean the pages stopped exactly where the checksum begins.
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    in.skipRawData(sizeof kMagic);
    quint32 version = 0;
    qint32 width = 0;
    qint32 height = 0;
    double ratio = 0;
    quint8 desktopScene = 0;
    quint32 pageCount = 0;
    KeptDrawings drawings;
    in >> version;
    if (version != kVersion)
        return Refuse(why, QStringLiteral("the file was written by another version of Ravlin"));
    in >> width >> height >> ratio >> desktopScene >> drawings.boardColour >>
        drawings.backgroundColour >> drawings.currentPage >> pageCount;
    // A short stream sets the status and leaves fields at their defaults, so one check after all
    // the header reads catches a header cut short.
    if (in.status() != QDataStream::Ok)
        return Refuse(why, QStringLiteral("the file is cut short"));
    // A ratio that is not finite or lies outside 0.25 to 8 is refused, and so is a page side above
    // kLargestSide in device pixels: a 1920 by 1080 display at ratio 2 needs 3840 by 2160.
    if (width <= 0 || height <= 0 || !std::isfinite(ratio) || ratio < 0.25 || ratio > 8 ||
        width * ratio > CPackedImage::kLargestSide || height * ratio > CPackedImage::kLargestSide)
        return Refuse(why, QStringLiteral("the display it names is not one a display can be"));
    // currentPage must index one of the pages, and the scene flag must be 0 or 1.
    if (pageCount == 0 || pageCount > kLargestPageCount || drawings.currentPage >= pageCount ||
        desktopScene > 1)
        return Refuse(why, QStringLiteral("its list of pages is damaged"));
    drawings.displaySize = QSize(width, height);
    drawings.ratio = ratio;
    drawings.desktopScene = desktopScene != 0;
    // Pages are held in device pixels: 1366 by 768 at ratio 1.25 gives 1708 by 960, since 1707.5
    // rounds up.
    const QSize pageSize(qRound(width * ratio), qRound(height * ratio));
    for (quint32 i = 0; i < pageCount; ++i) {
        QString pageWhy;
        std::optional<CPackedImage> page = CPackedImage::Read(in, &pageWhy);
        if (!page)
            return Refuse(why, QStringLiteral("page %1: %2").arg(i + 1).arg(pageWhy));
        // The ratio is compared exactly with the header's, not within a tolerance.
        if (page->Size() != pageSize || page->DevicePixelRatio() != ratio)
            return Refuse(why, QStringLiteral("page %1 is not the display's size").arg(i + 1));
        drawings.pages.push_back(std::move(*page));
    }
    // Bytes left after the last page mean the count and the pages disagree.
    if (!in.atEnd())
        return Refuse(why, QStringLiteral("the file holds more than its pages"));
    return drawings;
}

bool CKeptDrawingsFile::Write(const QString& path, const KeptDrawings& drawings, QString* why) {
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The folder is made first so the save file has somewhere to go; mkpath also succeeds when the
    // folder already exists.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder \"%1\" could not be made")
                        .arg(QDir::toNativeSeparators(folder)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray bytes = ToBytes(drawings);
    // On a short write `file` goes out of scope without commit, so its temporary is discarded and
    // the old file stays.
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    // Put in place only once the whole of it is on the disk.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

std::optional<KeptDrawings> CKeptDrawingsFile::Read(const QString& path, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(why, file.errorString());
    // Checked before readAll so an oversized file is never loaded whole into memory.
    if (file.size() > kLargestFile)
        return Refuse(why, QStringLiteral("the file is larger than any set of pages"));
    return FromBytes(file.readAll(), why);
}
