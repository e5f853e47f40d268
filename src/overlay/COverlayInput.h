#pragma once
// Where input goes around the overlay: the pointer passing through it (in pointer mode and
// while one of our dialogs is open), the keyboard given to it, the focus leaving for another
// program, and the compositor coming and going, which changes how the overlay lets the pointer
// through and what it shows beneath the ink.
class CMainWindow;
class QEvent;
class QPoint;
class QObject;
class QWindow;

class COverlayInput {
public:
    explicit COverlayInput(CMainWindow& overlay) : m_overlay(overlay) {}

    // From now on the focus moving between windows is followed.
    void WatchFocus();
    // Whether `window` is the overlay, the toolbar or the text bubble.
    bool IsOwnWindow(const QWindow* window) const;
    // The focus moved to `focusWindow` (null: to another program).
    void OnActivate(QWindow* focusWindow);
    // The overlay takes the keyboard, when it shows and draws; it bypasses the window manager,
    // so nobody else gives it.
    void TakeKeyboard();
    // The display server hears whether the pointer passes through the overlay.
    void ApplyInputTransparency();
    // A window of ours showed or hid (the application's event filter).
    void OnShowOrHide(QObject* watched, QEvent* event);

    // A right-click: the current tool's menu at `point` (overlay coordinates).
    void OpenToolMenu(const QPoint& point);
    // A global shortcut pressed (`id`: the identifier it was registered with).
    void OnHotKey(int id);

    void OnCompositingChanged(bool compositing);
    // Without a compositor: the window's shape in pointer mode, the frozen desktop while drawing.
    void UpdateFallbackShape();
    void TakeDesktopGrab();

private:
    CMainWindow& m_overlay;
};
