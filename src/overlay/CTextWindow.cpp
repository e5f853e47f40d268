/*
 * A frameless, always-on-top bubble whose mask and painting both come from Render, so its shape
 * and what is drawn agree. UpdateShape runs again on construction, on resize and on a change of
 * arrow. The line edit and OK button are made on first show or first access, then placed below or
 * above the arrow. Typing goes through OnEdited, which rolls back any edit wider than the field,
 * and Enter, Return and Esc on either child become onCommit or onCancel.
 */
#include "CTextWindow.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr QRgb kColourKey = 0xFF00FF00;
constexpr int kFieldHeight = 22;
} // namespace

CTextWindow::CTextWindow() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint);
    // The window shows without taking focus from the window under it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString());
    setFixedSize(kWidth, kHeight);
    setWindowOpacity(230.0 / 255.0);

    // This comes after setFixedSize, so the first mask is built at the final size.
    UpdateShape();
}

void CTextWindow::MakeFields() const {
    if (edit)
        return;
    // The first line edit and button of the program load the style's and the fonts' data: at
    // start-up that would hold the overlay back, so the fields are made when first needed.
    auto* self = const_cast<CTextWindow*>(this);
    // The const_cast is needed because the const accessors Edit and OkButton create the fields.
    edit = new QLineEdit(self);
    edit->setObjectName("edit");
    okButton = new QPushButton("OK", self);
    okButton->setObjectName("ok");
    connect(edit, &QLineEdit::textEdited, self, [self](const QString& t) { self->OnEdited(t); });
    connect(okButton, &QPushButton::clicked, self, [self] { self->Commit(); });
    edit->installEventFilter(self);
    okButton->installEventFilter(self);
    self->PlaceFields();
    // Children made after the window was shown stay hidden unless shown by hand.
    if (isVisible()) {
        edit->show();
        okButton->show();
    }
}

void CTextWindow::PlaceFields() {
    // For example, with height 60, arrow 16 and field 22, c is 11; with direction 0 (arrow on top)
    // it becomes 27, centring the field in the bubble's body.
    int c = (height() - arrowHeight - kFieldHeight) / 2;
    if (arrowDirection != 1)
        c += arrowHeight;
    edit->setGeometry(20, c, 350, kFieldHeight);
    okButton->setGeometry(390, c, 70, kFieldHeight);
}

void CTextWindow::setVisible(bool visible) {
    // The fields are made before the window shows, so they appear with it.
    if (visible)
        MakeFields();
    QWidget::setVisible(visible);
}

void CTextWindow::OnEdited(const QString& text) {
    // The field does not scroll: what does not fit is not typed.
    const int room = edit->contentsRect().width() - 8;
    if (edit->fontMetrics().horizontalAdvance(text) > room) {
        // The cursor moves back by the number of characters just added: with accepted "abc" and
        // text "abXc" at cursor 3, it goes to 2.
        const int cursor = edit->cursorPosition() - (text.size() - m_accepted.size());
        edit->setText(m_accepted);
        edit->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(m_accepted.size())));
        return;
    }
    // Only text that fits becomes the point to roll back to and is passed on.
    m_accepted = text;
    if (onTextChanged)
        onTextChanged(text);
}

void CTextWindow::ClearText() {
    m_accepted.clear();
    if (edit)
        edit->clear();
}

void CTextWindow::Commit() {
    if (onCommit)
        onCommit();
}

void CTextWindow::Cancel() {
    if (onCancel)
        onCancel();
}

bool CTextWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The field and the button both send their keys here; eating Enter and Esc keeps the child
        // from acting on them too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Commit();
            return true;
        }
        if (key == Qt::Key_Escape) {
            Cancel();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CTextWindow::SetArrowDirection(int direction) {
    arrowDirection = direction;
    // Fields not made yet are placed when MakeFields creates them.
    if (edit)
        PlaceFields();
    UpdateShape();
    update();
}

QImage CTextWindow::Render() const {
    QImage image(size(), QImage::Format_ARGB32);
    image.fill(kColourKey);
    const int w = width(), h = height(), a = arrowWidth, b = arrowHeight;
    QPolygon bubble;
    // Direction 0 cuts a notch from the top-left corner down to (a, b), with the body below b. Any
    // value other than 0 or 1 leaves only the key colour.
    if (arrowDirection == 0)
        bubble << QPoint(0, 0) << QPoint(a, b) << QPoint(w, b) << QPoint(w, h) << QPoint(0, h);
    else if (arrowDirection == 1)
        bubble << QPoint(0, 0) << QPoint(w, 0) << QPoint(w, h - b) << QPoint(a, h - b)
               << QPoint(0, h);
    if (!bubble.isEmpty()) {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPolygon(bubble);
    }
    return image;
}

void CTextWindow::UpdateShape() {
    // The green key becomes see-through: shape the window to the rest.
    const QImage image = Render();
    setMask(QBitmap::fromImage(image.createMaskFromColor(kColourKey, Qt::MaskInColor)));
}

void CTextWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

void CTextWindow::resizeEvent(QResizeEvent* event) {
    UpdateShape();
    QWidget::resizeEvent(event);
}
