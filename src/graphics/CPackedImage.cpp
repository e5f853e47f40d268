/*
 * Packs premultiplied ARGB pictures into square tiles of kTileSize pixels and back, and writes and
 * reads the packed form on a stream. Pack and Filled build the tiles in row-major order, a tile of
 * one colour as that colour with no runs and any other tile as per-row runs from EncodeRow.
 * SetTiles then freezes the tiles behind a shared pointer, so copies share them. UnpackTile undoes
 * EncodeRow row by row and relies on the runs filling each row of the tile exactly, which Pack
 * gives by construction and Read checks with RunsFit before any tile is kept.
 */
#include "CPackedImage.h"

#include "CBitmap.h"

#include <QDataStream>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// A run header has the top bit set and counts copies of the one pixel that follows; a literal
// header counts the pixels that follow as they are. Runs never cross a row.
constexpr quint32 kRunBit = 0x80000000u;
// Shorter repeats are cheaper as part of a literal.
constexpr int kShortestRun = 3;

// rect is a tile clipped to the picture, so its width is at most kTileSize and fits pattern; the
// first row is compared too, though its first pixel is colour itself.
bool IsOneColour(const QImage& image, const QRect& rect, quint32 colour) {
    // Compared with a row of the colour by memcmp, which the C library does in vector code:
    // the whole page is scanned each time it is put away.
    quint32 pattern[CPackedImage::kTileSize];
    std::fill(pattern, pattern + rect.width(), colour);
    const size_t rowBytes = static_cast<size_t>(rect.width()) * sizeof(quint32);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const quint32* line = reinterpret_cast<const quint32*>(image.constScanLine(y)) + rect.x();
        if (std::memcmp(line, pattern, rowBytes) != 0)
            return false;
    }
    return true;
}

// Appends one row's words to out. Worked row A A B C C C: at index 0 only two As repeat, so a
// literal reaches to index 3, where C C C starts, giving 3, A, A, B; the run then gives kRunBit|3,
// C. A literal is never of length 0, since fewer than three pixels repeat at its start, and widths
// up to kTileSize never reach kRunBit.
void EncodeRow(const quint32* p, int width, std::vector<quint32>& out) {
    int i = 0;
    while (i < width) {
        int j = i + 1;
        while (j < width && p[j] == p[i])
            ++j;
        if (j - i >= kShortestRun) {
            out.push_back(kRunBit | static_cast<quint32>(j - i));
            out.push_back(p[i]);
            i = j;
            continue;
        }
        // A literal reaches to where the next run begins.
        int k = i;
        // Stops at the first k that begins three equal pixels, or at the row's end; two equal
        // pixels stay inside the literal.
        while (k < width && !(k + 2 < width && p[k] == p[k + 1] && p[k] == p[k + 2]))
            ++k;
        out.push_back(static_cast<quint32>(k - i));
        out.insert(out.end(), p + i, p + k);
        i = k;
    }
}

// Whether `runs` decodes to exactly `size` pixels, row by row, runs never crossing a row.
bool RunsFit(const std::vector<quint32>& runs, const QSize& size) {
    size_t at = 0;
    for (int y = 0; y < size.height(); ++y) {
        // filled is 64-bit, so filled + count cannot wrap even when a header's count is near 2^31.
        quint64 filled = 0;
        while (filled < quint64(size.width())) {
            if (at >= runs.size())
                return false;
            const quint32 header = runs[at++];
            const quint32 count = header & ~kRunBit;
            if (count == 0 || filled + count > quint64(size.width()))
                return false;
            // A run stores one pixel word for its count and a literal stores count words; either
            // is checked against the words left before they are skipped.
            const size_t pixels = (header & kRunBit) ? 1 : count;
            if (runs.size() - at < pixels)
                return false;
            at += pixels;
            filled += count;
        }
    }
    // Words left over after the last row mean the tile holds more than it claims.
    return at == runs.size();
}
} // namespace

CPackedImage CPackedImage::Pack(const QImage& image) {
    return Pack(image, image.rect());
}

CPackedImage CPackedImage::Pack(const QImage& image, const QRect& area) {
    CPackedImage packed;
    // Clipping comes first, so an area partly outside gives only its inside part; an area wholly
    // outside, or an image of another format, gives a null picture.
    const QRect rect = area.intersected(image.rect());
    if (rect.isEmpty() || image.format() != CBitmap::kFormat)
        return packed;
    packed.m_size = rect.size();
    packed.m_ratio = image.devicePixelRatio();
    // Columns and rows round up: a 600 x 300 area has 3 x 2 tiles, the right column 88 pixels wide
    // and the bottom row 44 pixels tall.
    packed.m_columns = (rect.width() + kTileSize - 1) / kTileSize;
    const int rows = (rect.height() + kTileSize - 1) / kTileSize;
    std::vector<Tile> tiles(static_cast<size_t>(packed.m_columns) * static_cast<size_t>(rows));
    // scratch keeps its capacity from tile to tile, so encoding does not allocate afresh for each
    // tile.
    std::vector<quint32> scratch;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < packed.m_columns; ++column) {
            const QRect tileRect = QRect(rect.x() + column * kTileSize, rect.y() + row * kTileSize,
                                         kTileSize, kTileSize)
                                       .intersected(rect);
            Tile& tile = tiles[static_cast<size_t>(row * packed.m_columns + column)];
            // The tile's top-left pixel is the candidate colour; when the tile is not all that
            // colour the value is still stored, but only the runs are used to unpack it.
            tile.colour = *(reinterpret_cast<const quint32*>(image.constScanLine(tileRect.y())) +
                            tileRect.x());
            if (IsOneColour(image, tileRect, tile.colour))
                continue;
            scratch.clear();
            for (int y = tileRect.top(); y <= tileRect.bottom(); ++y)
                EncodeRow(reinterpret_cast<const quint32*>(image.constScanLine(y)) + tileRect.x(),
                          tileRect.width(), scratch);
            // Exactly the size needed: a page put away holds no slack.
            tile.runs.assign(scratch.begin(), scratch.end());
        }
    }
    packed.SetTiles(std::move(tiles));
    return packed;
}

// Every tile is a copy of one colour tile with no runs; an empty size gives a null picture.
CPackedImage CPackedImage::Filled(const QSize& size, qreal devicePixelRatio, quint32 colour) {
    CPackedImage packed;
    if (size.isEmpty())
        return packed;
    packed.m_size = size;
    packed.m_ratio = devicePixelRatio;
    packed.m_columns = (size.width() + kTileSize - 1) / kTileSize;
    const int rows = (size.height() + kTileSize - 1) / kTileSize;
    Tile tile;
    tile.colour = colour;
    packed.SetTiles(
        std::vector<Tile>(static_cast<size_t>(packed.m_columns) * static_cast<size_t>(rows), tile));
    return packed;
}

size_t CPackedImage::Bytes() const {
    // Capacities are counted, not sizes, since capacity is what is allocated; copies sharing the
    // tiles each report the whole amount.
    size_t bytes = sizeof(*this) + Tiles().capacity() * sizeof(Tile);
    for (const Tile& tile : Tiles())
        bytes += tile.runs.capacity() * sizeof(quint32);
    return bytes;
}

bool CPackedImage::IsBlank() const {
    // A tile of one colour is always kept as that colour alone.
    return std::all_of(Tiles().begin(), Tiles().end(), [](const Tile& tile) {
        // A null picture has no tiles, so it counts as blank.
        return tile.runs.empty() && qAlpha(tile.colour) <= 1;
    });
}

QImage CPackedImage::Unpack(QImage reuse) const {
    if (IsNull())
        return QImage();
    QImage image;
    // A buffer shared with someone else would be copied on the first write anyway.
    if (reuse.size() == m_size && reuse.format() == CBitmap::kFormat && reuse.isDetached())
        image = std::move(reuse);
    else
        image = QImage(m_size, CBitmap::kFormat);
    // A failed allocation of the new image gives a null image, which is returned as it is.
    if (image.isNull())
        return image;
    // A reused image may carry another ratio, so the ratio is always set.
    image.setDevicePixelRatio(m_ratio);
    UnpackInto(image, QPoint(0, 0));
    return image;
}

void CPackedImage::UnpackInto(QImage& target, const QPoint& at) const {
    // Steps and pages are always unpacked where they came from; anything else is refused
    // rather than written half.
    if (IsNull() || target.format() != CBitmap::kFormat ||
        !target.rect().contains(QRect(at, m_size)))
        return;
    const std::vector<Tile>& tiles = Tiles();
    // rows follows from the tile count; the max keeps the division defined when m_columns is 0.
    const int rows = static_cast<int>(tiles.size()) / std::max(m_columns, 1);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < m_columns; ++column) {
            // Tiles are clipped to the packed rectangle, so edge tiles get the sizes they had when
            // packed and their runs fill them exactly.
            const QRect tileRect =
                QRect(at.x() + column * kTileSize, at.y() + row * kTileSize, kTileSize, kTileSize)
                    .intersected(QRect(at, m_size));
            UnpackTile(tiles[static_cast<size_t>(row * m_columns + column)], target, tileRect);
        }
}

void CPackedImage::UnpackTile(const Tile& tile, QImage& target, const QRect& rect) const {
    // A tile without runs is one colour and is filled row by row.
    if (tile.runs.empty()) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            quint32* line = reinterpret_cast<quint32*>(target.scanLine(y)) + rect.x();
            std::fill(line, line + rect.width(), tile.colour);
        }
        return;
    }
    // The loop reads words without counting them against the tile, so the runs must fill each row
    // of rect exactly, as Pack's encoder and Read's RunsFit make sure.
    const quint32* in = tile.runs.data();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        quint32* out = reinterpret_cast<quint32*>(target.scanLine(y)) + rect.x();
        quint32* const end = out + rect.width();
        while (out < end) {
            const quint32 header = *in++;
            if (header & kRunBit) {
                const quint32 count = header & ~kRunBit;
                std::fill(out, out + count, *in++);
                out += count;
            } else {
                std::memcpy(out, in, header * sizeof(quint32));
                in += header;
                out += header;
            }
        }
    }
}

const std::vector<CPackedImage::Tile>& CPackedImage::Tiles() const {
    // A default-constructed picture has no tile vector; an empty static vector stands in for it,
    // so callers need not test for null.
    static const std::vector<Tile> none;
    return m_tiles ? *m_tiles : none;
}

void CPackedImage::Write(QDataStream& out) const {
    // Layout: width and height as qint32, the ratio as double, the tile count, then each tile's
    // colour, word count and words; Read expects this same order.
    out << qint32(m_size.width()) << qint32(m_size.height()) << double(m_ratio)
        << quint32(Tiles().size());
    for (const Tile& tile : Tiles()) {
        out << tile.colour << quint32(tile.runs.size());
        for (const quint32 word : tile.runs)
            out << word;
    }
}

std::optional<CPackedImage> CPackedImage::Read(QDataStream& in, QString* why) {
    // Sets why when it is given and yields no picture; every refusal below goes through here.
    auto refuse = [why](const char* reason) -> std::optional<CPackedImage> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    qint32 width = 0;
    qint32 height = 0;
    double ratio = 0;
    quint32 tileCount = 0;
    in >> width >> height >> ratio >> tileCount;
    if (in.status() != QDataStream::Ok)
        return refuse("the picture is cut short");
    // Sizes are bounded before anything is allocated from them.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return refuse("the picture's size is not a size a display has");
    if (!std::isfinite(ratio) || ratio < 0.25 || ratio > 8)
        return refuse("the picture's pixel ratio is not one a display has");
    CPackedImage packed;
    packed.m_size = QSize(width, height);
    packed.m_ratio = ratio;
    packed.m_columns = (width + kTileSize - 1) / kTileSize;
    const int rows = (height + kTileSize - 1) / kTileSize;
    // A 600 x 300 picture must declare exactly 6 tiles; with sides up to kLargestSide the product
    // fits in 32 bits.
    if (tileCount != quint32(packed.m_columns) * quint32(rows))
        return refuse("the picture's tiles do not cover it");
    std::vector<Tile> tiles(tileCount);
    for (quint32 i = 0; i < tileCount; ++i) {
        Tile& tile = tiles[i];
        quint32 words = 0;
        in >> tile.colour >> words;
        const int column = int(i) % packed.m_columns;
        const int row = int(i) / packed.m_columns;
        // Edge tiles are smaller: in a 600 x 300 picture, tile 2 is 88 x 256 and tile 5 is 88 x
        // 44.
        const QSize tileSize(std::min(kTileSize, width - column * kTileSize),
                             std::min(kTileSize, height - row * kTileSize));
        // At most a header and a pixel for every pixel of the tile.
        if (in.status() != QDataStream::Ok ||
            quint64(words) > 2ull * quint64(tileSize.width()) * quint64(tileSize.height()))
            return refuse("a tile of the picture is damaged");
        // No words means a one-colour tile, as Pack writes it.
        if (words == 0)
            continue;
        // The word count was bounded before this resize, so a damaged count asks for at most twice
        // the tile's pixels, 131072 words for a full tile.
        tile.runs.resize(words);
        for (quint32& word : tile.runs)
            in >> word;
        if (in.status() != QDataStream::Ok)
            return refuse("the picture is cut short");
        // Runs are checked against the tile's own size, the rectangle UnpackTile will later fill.
        if (!RunsFit(tile.runs, tileSize))
            return refuse("a tile of the picture is damaged");
    }
    // The tiles become shared only after every one has passed.
    packed.SetTiles(std::move(tiles));
    return packed;
}
