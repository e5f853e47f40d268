#include "CPagesPdfSaver.h"

#include "CSaveFileChoice.h"
#include "IDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {
const QStringList kFilters = {QStringLiteral("PDF Document(*.pdf)")};

// The page's picture, wherever it is kept.
QImage PictureOf(const _PageContext& page) {
    return page.IsPacked() ? page.packed.Unpack() : page.bitmap;
}

// Until the document is written the pointer says the program is busy: many 4K pages take a
// few seconds.
class CBusyCursor {
public:
    CBusyCursor() {
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CBusyCursor() {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;
};
} // namespace

QSizeF CPagesPdfSaver::PageSizePoints(const QSize& logicalSize) {
    // Qt 6.4 writes page sizes in whole points: one point per logical pixel keeps the display's
    // aspect exact, and a viewer fits the page to its window anyway.
    return QSizeF(logicalSize);
}

bool CPagesPdfSaver::Write(const Pages& pages, ARGB background, const QString& path,
                           QString* reason) {
    if (pages.empty()) {
        *reason = QStringLiteral("There are no pages.");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = QStringLiteral("Cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    {
        CBusyCursor busy;
        const _PageContext& first = *pages.front();
        const QSize pixels = first.Size();
        const qreal ratio =
            first.IsPacked() ? first.packed.DevicePixelRatio() : first.bitmap.devicePixelRatio();
        const QSize logical = (QSizeF(pixels) / ratio).toSize();
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Ravlin"));
        writer.setTitle(QFileInfo(path).completeBaseName());
        writer.setPageLayout(QPageLayout(
            QPageSize(PageSizePoints(logical), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF()));
        // One device pixel to a unit of the painter: the pictures go in unscaled.
        writer.setResolution(qRound(72 * ratio));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            *reason = QStringLiteral("The PDF document could not be started.");
            return false;
        }
        // Flate, not JPEG: ink edges and typed text stay as sharp as on the screen.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        const QRect target(0, 0, writer.width(), writer.height());
        QImage opaque(pixels, QImage::Format_RGB32);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            QImage picture = PictureOf(*pages[i]);
            picture.setDevicePixelRatio(1.0);
            // What the page shows, without the alpha a PDF viewer would blend with its own
            // background.
            opaque.fill(QColor::fromRgba(background));
            {
                QPainter over(&opaque);
                over.drawImage(QRect(QPoint(0, 0), pixels), picture);
            }
            painter.drawImage(target, opaque);
        }
        painter.end();
    }
    if (!file.commit()) {
        *reason = QStringLiteral("Cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

void CPagesPdfSaver::Save(const Pages& pages, ARGB background, QWidget* dialogOwner,
                          QWidget* messageOwner) {
    const CSaveFileChoice choice =
        m_dialogs.GetSaveFileName(dialogOwner, QStringLiteral("Save Pages As"), kFilters, 0);
    if (choice.IsCancelled())
        return;
    const QString path = choice.FinalPath(kFilters);
    if (!m_dialogs.MayReplace(messageOwner, path))
        return;
    QString reason;
    if (Write(pages, background, path, &reason))
        return;
    m_dialogs.ShowWarning(messageOwner,
                          QString("The pages were not saved to %1.\n\n%2")
                              .arg(QDir::toNativeSeparators(path), reason),
                          "Ravlin");
}
