/*
 * Carries out the page and scene commands on state held by reference: the page list, the current
 * index and the scene fields all belong to the caller. Every command that changes a page or the
 * scene first ends any stroke through the host. It then lets the CPages helpers change the list or
 * index, and finishes through AfterPageChange or PageShownChanged so the surface is rebuilt. Undo
 * and redo are the exception: they end no stroke and do nothing mid-drag.
 */
#include "CPageCommands.h"

#include "CPageStore.h"
#include "CPages.h"
#include "CUndoHistory.h"

// A false tellToolbar leaves the page counter as it was, but the page is still shown again and the
// surface rebuilt.
void CPageCommands::AfterPageChange(bool tellToolbar) {
    CPageStore::ShowOnly(m_pages, m_current);
    if (tellToolbar)
        m_host.SetPageInfo(static_cast<int>(m_current), static_cast<int>(m_pages.size()));
    m_host.PageShownChanged();
}

void CPageCommands::NewPage() {
    m_host.InterruptStroke();
    CPages::New(m_pages, m_current, m_host.PageSize(), m_host.PageRatio());
    AfterPageChange(true);
}

void CPageCommands::NextPage() {
    m_host.InterruptStroke();
    // The rebuild happens only when Next returns true.
    if (CPages::Next(m_pages, m_current))
        AfterPageChange(true);
}

void CPageCommands::PreviousPage() {
    m_host.InterruptStroke();
    if (CPages::Previous(m_current))
        AfterPageChange(true);
}

void CPageCommands::DeletePage() {
    m_host.InterruptStroke();
    // The counter stays as it was when the only page is cleared.
    bool removed = false;
    // With one page, the delete runs inside ChangeWholePage, as Clear does, so it is undone the
    // same way.
    if (m_pages.size() == 1)
        m_canvas.ChangeWholePage(
            [&](_PageContext&) { removed = CPages::Delete(m_pages, m_current); });
    else
        removed = CPages::Delete(m_pages, m_current);
    AfterPageChange(removed);
}

void CPageCommands::Clear() {
    m_host.InterruptStroke();
    m_canvas.ChangeWholePage([](_PageContext& page) { CPages::Clear(page); });
    m_host.PageShownChanged();
}

void CPageCommands::ApplyHistory(bool redo) {
    _PageContext* page = m_canvas.Page();
    // Unlike the other commands, no stroke is interrupted here, so a call during a drag is
    // dropped.
    if (!page || m_host.IsDragging())
        return;
    // When Undo or Redo returns false there was no step, and the surface is left alone.
    if (!(redo ? CUndoHistory::Redo(*page) : CUndoHistory::Undo(*page)))
        return;
    m_host.PageShownChanged();
}

void CPageCommands::ChooseBoard(ARGB colour) {
    m_host.InterruptStroke();
    // The board colour is kept apart from the background so that ToggleBoard can come back to it
    // from the desktop.
    m_scene.boardColour = m_scene.backgroundColour = colour;
    m_scene.desktopScene = 0;
    m_host.PageShownChanged();
    m_host.BoardShown();
}

void CPageCommands::DesktopScene() {
    // When the desktop is already shown, the early return keeps a stroke going and skips the
    // rebuild.
    if (m_scene.desktopScene == 1)
        return;
    m_host.InterruptStroke();
    m_scene.desktopScene = 1;
    m_scene.backgroundColour = 0x01FFFFFF;
    m_host.PageShownChanged();
}

void CPageCommands::Restore(KeptDrawings drawings) {
    if (drawings.pages.empty())
        return;
    m_host.InterruptStroke();
    CCanvas::Pages pages;
    for (CPackedImage& picture : drawings.pages) {
        auto page = _PageContext::MakePacked(drawings.displaySize, drawings.ratio);
        page->packed = std::move(picture);
        page->Resize(m_host.PageSize(), m_host.PageRatio());
        pages.push_back(std::move(page));
    }
    m_pages = std::move(pages);
    // The list is not empty here (checked above), so size() - 1 cannot wrap: for example,
    // currentPage 7 with 3 pages shows index 2.
    m_current = std::min<size_t>(drawings.currentPage, m_pages.size() - 1);
    m_scene.boardColour = drawings.boardColour;
    m_scene.desktopScene = drawings.desktopScene ? 1 : 0;
    m_scene.backgroundColour = drawings.desktopScene ? 0x01FFFFFF : drawings.boardColour;
    AfterPageChange(true);
    // BoardShown comes only after the pages are in place, and only for a board, as in ChooseBoard.
    if (!drawings.desktopScene)
        m_host.BoardShown();
}

KeptDrawingsSnapshot CPageCommands::Snapshot() const {
    KeptDrawingsSnapshot snapshot;
    KeptDrawings& kept = snapshot.drawings;
    kept.displaySize = m_host.PageSize();
    kept.ratio = m_host.PageRatio();
    kept.desktopScene = m_scene.desktopScene != 0;
    kept.boardColour = m_scene.boardColour;
    kept.backgroundColour = m_scene.backgroundColour;
    kept.currentPage = static_cast<quint32>(m_current);
    // Each page adds one entry to both lists at the same index: its packed data while that still
    // matches the page, otherwise an empty packed image beside a copy of the bitmap.
    for (const auto& page : m_pages) {
        const bool packed = page->PackedIsCurrent();
        kept.pages.push_back(packed ? page->packed : CPackedImage());
        snapshot.pictures.push_back(packed ? QImage() : page->bitmap);
    }
    return snapshot;
}

// boardColour is untouched while the desktop is shown, so going back uses the last board.
void CPageCommands::ToggleBoard() {
    if (m_scene.desktopScene == 0)
        DesktopScene();
    else
        ChooseBoard(m_scene.boardColour);
}
