#pragma once
// "Ravlin Preferences": the list of pages on the left, the chosen page beside it, OK and
// Cancel. Its pages: the keyboard shortcuts, and the drawing choices.
#include <QDialog>

class CDrawingPage;
class CRavlinHotKeys;
class HotKeyTable;
class IGlobalKeys;
class QDialogButtonBox;
class QListWidget;

class CRavlinPropertySheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNavigationWidth = 130;

    CRavlinPropertySheet(HotKeyTable& table, const IGlobalKeys* layout, QWidget* owner = nullptr,
                         int laserFadeMs = 1500);

    CRavlinHotKeys& Page() { return *m_page; }
    CDrawingPage& Drawing() { return *m_drawing; }
    QListWidget& Pages() { return *m_pages; }
    QDialogButtonBox& Buttons() { return *m_buttons; }

private:
    QListWidget* m_pages = nullptr;
    CRavlinHotKeys* m_page = nullptr;
    CDrawingPage* m_drawing = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
