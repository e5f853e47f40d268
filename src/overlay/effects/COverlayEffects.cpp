/*
 * Holds the spotlight and the magnifier and runs them. Toggle starts or stops one. While any is
 * on, a precise timer calls OnFrame once per display frame period. Each frame builds one CFrame
 * from the display server's pointer and the host, steps every effect that is on, and presents the
 * union of their changed regions, clipped to the overlay. An effect that reports a problem after
 * Start or Step is stopped and its text shown as a notice. Keys and the wheel are offered to the
 * spotlight first, then the magnifier. The magnifier reads the screen through the grabber kept
 * here.
 */
#include "COverlayEffects.h"

#include "IDialogs.h"
#include "IDisplayServer.h"
#include "IScreenGrabber.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

COverlayEffects::COverlayEffects(IDisplayServer& displayServer, IDialogs& dialogs, CHost host)
    : m_displayServer(displayServer), m_dialogs(dialogs), m_host(std::move(host)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnFrame(); });
}

COverlayEffects::~COverlayEffects() = default;

IOverlayEffect& COverlayEffects::At(EEffect which) {
    return which == kSpotlight ? static_cast<IOverlayEffect&>(m_spotlight) : m_magnifier;
}

const IOverlayEffect& COverlayEffects::At(EEffect which) const {
    return which == kSpotlight ? static_cast<const IOverlayEffect&>(m_spotlight) : m_magnifier;
}

bool COverlayEffects::AnyOn() const {
    return m_spotlight.IsOn() || m_magnifier.IsOn();
}

void COverlayEffects::Toggle(EEffect which) {
    IOverlayEffect& effect = At(which);
    if (effect.IsOn()) {
        // Stop returns where the effect showed, so presenting it clears that area; UpdateTimer
        // then stops the timer once nothing is on.
        Present(effect.Stop());
        UpdateTimer();
        return;
    }
    // The compositor check comes before Unavailable, so without compositing the user hears about
    // that first.
    if (effect.NeedsCompositor() && !m_displayServer.IsCompositing()) {
        m_dialogs.ShowNotice(effect.NoCompositorText());
        return;
    }
    if (const QString why = effect.Unavailable(); !why.isEmpty()) {
        m_dialogs.ShowNotice(why);
        return;
    }
    Present(effect.Start(MakeFrame()));
    // An effect can fail on its very first frame; TurnOff presents its Stop region, so whatever
    // Start showed is cleared again.
    if (const QString problem = effect.Problem(); !problem.isEmpty())
        TurnOff(effect, problem);
    UpdateTimer();
}

void COverlayEffects::GrowSpotlight(int steps) {
    if (m_spotlight.IsOn() && m_spotlight.Grow(steps))
        OnFrame();
}

void COverlayEffects::SetScreenGrabber(std::unique_ptr<IScreenGrabber> grabber,
                                       QString unavailable) {
    // The grab lambdas below capture this and dereference m_grabber, so the magnifier is stopped
    // before the grabber it may be reading is replaced.
    if (m_magnifier.IsOn())
        Present(m_magnifier.Stop());
    m_grabber = std::move(grabber);
    m_magnifier.SetUnavailable(std::move(unavailable));
    if (!m_grabber) {
        // An empty source leaves no lambda that would dereference a null m_grabber.
        m_magnifier.SetSource({});
        return;
    }
    CMagnifier::CSource source;
    source.grab = [this](const QRect& area) {
        // Overlay coordinates become virtual-desktop ones by adding the overlay's top-left, then
        // device pixels through the host: area (10,10,150,150) on an overlay at (1920,0) is
        // (1930,10,150,150) before toDevice.
        return m_grabber->Grab(m_host.toDevice(area.translated(m_host.overlayRect().topLeft())));
    };
    source.mayHaveChanged = [this] { return m_grabber->MayHaveChanged(); };
    m_magnifier.SetSource(std::move(source));
}

void COverlayEffects::CompositingChanged(bool compositing) {
    // Compositing that comes back turns nothing on again; only its loss acts.
    if (compositing)
        return;
    for (const EEffect which : {kSpotlight, kMagnifier})
        if (IOverlayEffect& effect = At(which); effect.IsOn() && effect.NeedsCompositor())
            TurnOff(effect, effect.NoCompositorText());
    UpdateTimer();
}

void COverlayEffects::TurnOff(IOverlayEffect& effect, const QString& why) {
    Present(effect.Stop());
    m_dialogs.ShowNotice(why);
}

IOverlayEffect::CFrame COverlayEffects::MakeFrame() {
    // A frame where the server cannot tell the pointer reuses the last known position.
    if (const std::optional<QPoint> pointer = m_displayServer.PointerPosition()) {
        m_lastPointer = *pointer;
        m_pointerKnown = true;
    }
    // m_lastPointer is on the virtual desktop; subtracting the overlay's top-left gives overlay
    // coordinates, e.g. (2000,300) on an overlay at (1920,0) gives (80,300).
    const QRect overlay = m_host.overlayRect();
    IOverlayEffect::CFrame frame;
    // Until the server tells where the pointer is, the middle of the display.
    frame.pointer = m_pointerKnown ? m_lastPointer - overlay.topLeft() : overlay.center();
    frame.overlaySize = overlay.size();
    frame.ratio = m_host.ratio();
    frame.nowMs = m_host.clock();
    return frame;
}

void COverlayEffects::OnFrame() {
    // A tick arriving after the last effect went off only stops the timer.
    if (!AnyOn()) {
        UpdateTimer();
        return;
    }
    // One frame for both effects, so they see the same pointer and time.
    const IOverlayEffect::CFrame frame = MakeFrame();
    QRegion changed;
    for (const EEffect which : {kSpotlight, kMagnifier}) {
        IOverlayEffect& effect = At(which);
        if (!effect.IsOn())
            continue;
        changed += effect.Step(frame);
        if (const QString problem = effect.Problem(); !problem.isEmpty())
            TurnOff(effect, problem);
    }
    Present(changed);
    UpdateTimer();
}

void COverlayEffects::Present(const QRegion& region) {
    // The boxes around a pointer near an edge reach past the overlay, so they are clipped to its
    // own rectangle at (0,0); an empty result presents nothing.
    const QRegion visible = region.intersected(QRect(QPoint(0, 0), m_host.overlayRect().size()));
    if (!visible.isEmpty())
        m_host.present(visible);
}

void COverlayEffects::UpdateTimer() {
    if (!AnyOn()) {
        m_timer.stop();
        return;
    }
    // A frame of the display each: the pointer is followed as smoothly as the screen shows it.
    const int periodMs = std::max(1, static_cast<int>(std::lround(m_host.framePeriodMs())));
    if (!m_timer.isActive() || m_timer.interval() != periodMs)
        m_timer.start(periodMs);
}

bool COverlayEffects::Key(int key, Qt::KeyboardModifiers modifiers) {
    for (const EEffect which : {kSpotlight, kMagnifier})
        if (IOverlayEffect& effect = At(which); effect.IsOn() && effect.Key(key, modifiers)) {
            // An immediate frame shows what the taken key changed instead of waiting for the next
            // tick.
            OnFrame();
            return true;
        }
    return false;
}

bool COverlayEffects::Wheel(int angleDelta, Qt::KeyboardModifiers modifiers) {
    for (const EEffect which : {kSpotlight, kMagnifier})
        if (IOverlayEffect& effect = At(which);
            effect.IsOn() && effect.Wheel(angleDelta, modifiers)) {
            OnFrame();
            return true;
        }
    return false;
}

void COverlayEffects::Paint(QPainter& painter, const QRect& rect) const {
    // The lens lies over the dimming.
    m_spotlight.Paint(painter, rect);
    m_magnifier.Paint(painter, rect);
}
