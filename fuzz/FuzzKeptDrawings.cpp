// A file of kept drawings as a crash, a full disk or another program may leave it. The input is
// sealed with a valid checksum, so that what lies behind the checksum is read: whatever it
// holds, drawings that are refused come with the reason the user is told, and drawings that are
// taken have pages of the display's size that unpack, a page shown among them, and are written
// back as the very bytes they were read from.
#include "CKeptDrawings.h"

#include <QCryptographicHash>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QString why;
    const auto drawings = CKeptDrawingsFile::FromBytes(bytes, &why);
    if (!drawings) {
        if (why.isEmpty())
            __builtin_trap();
        return 0;
    }
    const QSize pageSize(qRound(drawings->displaySize.width() * drawings->ratio),
                         qRound(drawings->displaySize.height() * drawings->ratio));
    if (drawings->pages.empty() || drawings->currentPage >= drawings->pages.size())
        __builtin_trap();
    for (const CPackedImage& page : drawings->pages) {
        if (page.Size() != pageSize)
            __builtin_trap();
        // Small pages only: a large one is valid but would make the run slow, not wiser.
        if (qint64(pageSize.width()) * pageSize.height() <= 512 * 512 &&
            page.Unpack().size() != pageSize)
            __builtin_trap();
    }
    // Whatever the reader takes the writer gives back byte for byte: a field read but not
    // written, or written in another order, would be lost at the next save.
    if (CKeptDrawingsFile::ToBytes(*drawings) != bytes)
        __builtin_trap();
    return 0;
}
