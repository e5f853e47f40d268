/*
 * Saves a screenshot through the dialogs. A null picture only raises a warning, with the given
 * reason or a default one. Otherwise the user picks a name with the PNG filter preselected and
 * confirms any replacement. The picture is then encoded in the type its final file name implies,
 * with a warning naming the path when that fails.
 */
#include "CScreenshotSaver.h"

#include "CImageEncoders.h"
#include "CScreenshot.h"
#include "IDialogs.h"

#include <QDir>

void CScreenshotSaver::Save(const QImage& picture, QWidget* dialogOwner, QWidget* messageOwner,
                            const QString& unreadable) {
    if (picture.isNull()) {
        m_dialogs.ShowWarning(messageOwner,
                              QString("No screenshot was taken.\n\n%1")
                                  .arg(unreadable.isEmpty() ? "The screen could not be read."
                                                            : unreadable),
                              "Ravlin");
        return;
    }
    const CSaveFileChoice choice = m_dialogs.GetSaveFileName(
        dialogOwner, "Save As", CScreenshot::Filters(), CScreenshot::kPngFilter);
    if (choice.IsCancelled())
        return;
    // ".jpeg" is a JPEG's name too, though the list offers ".jpg".
    const QString path = choice.FinalPath(CScreenshot::Filters(), {QStringLiteral("jpeg")});
    if (!m_dialogs.MayReplace(messageOwner, path))
        return;
    QString reason;
    // The format comes from the final path's name rather than from the index of the filter chosen.
    if (CImageEncoders::Save(picture, path, CScreenshot::MimeForFileName(path), &reason))
        return;
    // Nothing half-written is left behind; the user must know the picture was not saved.
    m_dialogs.ShowWarning(messageOwner,
                          QString("The screenshot was not saved to %1.\n\n%2")
                              .arg(QDir::toNativeSeparators(path), reason),
                          "Ravlin");
}
