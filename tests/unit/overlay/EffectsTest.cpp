// The spotlight and the magnifier through the effects holder, with a scripted pointer, screen
// and clock: where they show at the display's edges and at ratio 2, what each frame presents,
// the spotlight's size and its limits, and what the user hears when an effect cannot run.
#include "CFakeDialogs.h"
#include "CFakeDisplayServer.h"
#include "CFakeScreenGrabber.h"
#include "COverlayEffects.h"
#include "OverlayFixture.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
// The logical display size that most cases use. The magnifier cases also pass narrower displays.
constexpr QSize kDisplay(1920, 1080);
constexpr int kDim = CSpotlight::kDimAlpha;

// Supplies the effects' host callbacks. Each one reads this object's fields through `this`, so
// changing ratio, nowMs or size changes what the effects see, and the host must outlive them.
class CEffectsHost {
public:
    explicit CEffectsHost(qreal ratio = 1.0, QSize size = kDisplay) : ratio(ratio), size(size) {}

    COverlayEffects::CHost Host() {
        COverlayEffects::CHost host;
        host.overlayRect = [this] { return QRect(QPoint(0, 0), size); };
        host.ratio = [this] { return ratio; };
        host.toDevice = [this](const QRect& r) {
            // Scales the corner and the size by the ratio. At ratio 2, (10, 20, 30 x 40) becomes
            // (20, 40, 60 x 80).
            return QRect(r.topLeft() * ratio, r.size() * ratio);
        };
        // Every presented region is recorded, so tests can check exactly which areas each step
        // repainted.
        host.present = [this](const QRegion& region) { presents.push_back(region); };
        host.framePeriodMs = [] { return 1000.0 / 60; };
        host.clock = [this] { return nowMs; };
        return host;
    }
    // What the effects show over a transparent overlay, at device pixels.
    QImage Shown(const COverlayEffects& effects) const {
        // The image is allocated at device pixels, with its ratio set so the painter still works
        // in logical coordinates.
        QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        effects.Paint(painter, QRect(QPoint(0, 0), size));
        return image;
    }
    // The alpha shown at a logical point.
    int AlphaAt(const COverlayEffects& effects, QPoint p) const {
        // Scales the logical point to a device pixel: at ratio 2, (1919, 100) is read at (3838,
        // 200). Each call paints the effects again.
        return qAlpha(Shown(effects).pixel((QPointF(p) * ratio).toPoint()));
    }
    QRegion TakePresents() {
        // Unions all recorded regions and clears the list, so the next check sees only what later
        // steps presented.
        QRegion all;
        for (const QRegion& r : presents)
            all += r;
        presents.clear();
        return all;
    }

    qreal ratio;
    QSize size;
    std::uint32_t nowMs = 0;
    std::vector<QRegion> presents;
};

struct CEffects : CEffectsHost {
    explicit CEffects(qreal ratio = 1.0, QSize size = kDisplay) : CEffectsHost(ratio, size) {}
    CFakeDisplayServer server;
    CFakeDialogs dialogs;
    // Declared after server and dialogs, so both are built before the effects take them. Host()
    // runs only after the base class has its ratio and size.
    COverlayEffects effects{server, dialogs, Host()};

    void MoveTo(QPoint p) {
        server.pointer = p;
        // 16 ms is about one frame at the host's 60 Hz, so each move counts as one frame.
        nowMs += 16;
        effects.OnFrame();
    }
};

TEST(Spotlight, FollowsThePointerPresentingOnlyItsOldAndNewPlace) {
    const QRect display(QPoint(0, 0), kDisplay);
    const struct {
        const char* what;
        qreal ratio;
        QPoint from, to;
    } cases[] = {
        {"across the middle", 1.0, {600, 500}, {1300, 520}},
        {"a small step", 1.0, {600, 500}, {610, 505}},
        {"into the top-left corner", 1.0, {300, 300}, {0, 0}},
        {"into the bottom-right corner", 1.0, {1500, 700}, {1919, 1079}},
        {"along the right edge, ratio 2", 2.0, {1919, 100}, {1919, 900}},
        {"into the top-left corner, ratio 2", 2.0, {300, 300}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CEffects e(c.ratio);
        e.server.pointer = c.from;
        e.effects.Toggle(COverlayEffects::kSpotlight);
        ASSERT_TRUE(e.effects.IsOn(COverlayEffects::kSpotlight));
        // Turning the spotlight on presents the whole display, since all of it gets dimmer.
        EXPECT_EQ(e.TakePresents(), QRegion(display)) << "turned on: all of it dims";
        EXPECT_TRUE(e.effects.IsTicking());

        e.MoveTo(c.to);
        // The radius-150 boxes around the old and new pointer, clipped to the display. At (0, 0)
        // only the box's lower-right quarter remains.
        const QRegion expected = (QRegion(CSpotlight::CircleBox(c.from, 150)) +
                                  QRegion(CSpotlight::CircleBox(c.to, 150)))
                                     .intersected(display);
        EXPECT_EQ(e.TakePresents(), expected);
        // Clear at the pointer, dimmed 60 % in the far corner and where the circle was.
        EXPECT_EQ(e.AlphaAt(e.effects, c.to), 0);
        // The far point is the corner opposite the pointer's quadrant of the 1920 x 1080 display,
        // well outside the circle.
        const QPoint far(c.to.x() < 960 ? 1919 : 0, c.to.y() < 540 ? 1079 : 0);
        EXPECT_NEAR(e.AlphaAt(e.effects, far), kDim, 1);
        // A Manhattan distance over 400 means a true distance over about 283, more than the 150
        // radius. So the old place must be fully dim; the 15-pixel step is skipped.
        if ((c.from - c.to).manhattanLength() > 400) {
            EXPECT_NEAR(e.AlphaAt(e.effects, c.from), kDim, 1);
        }
        // The edge is soft: between clear and dim just outside the circle's radius.
        const QPoint rim = c.to + QPoint(c.to.x() < 960 ? 150 : -150, 0);
        const int rimAlpha = e.AlphaAt(e.effects, rim);
        EXPECT_GT(rimAlpha, 10);
        EXPECT_LT(rimAlpha, kDim - 10);

        e.MoveTo(c.to);
        EXPECT_TRUE(e.presents.empty()) << "a still pointer presents nothing";
    }
}

// The radius starts at 150 and moves in steps of 25, from 50 up to 600. Three touchpad steps of 40
// add up to one 120 notch, giving 175.
TEST(Spotlight, SizeChangesWithKeysWheelAndCommandsWithinItsLimits) {
    const struct {
        const char* what;
        std::function<void(COverlayEffects&)> act;
        int times;
        int radius;
    } cases[] = {
        {"+", [](COverlayEffects& e) { e.Key(Qt::Key_Plus, Qt::NoModifier); }, 1, 175},
        {"= (the + key unshifted)", [](COverlayEffects& e) { e.Key(Qt::Key_Equal, {}); }, 2, 200},
        {"-", [](COverlayEffects& e) { e.Key(Qt::Key_Minus, Qt::NoModifier); }, 1, 125},
        {"- to the least", [](COverlayEffects& e) { e.Key(Qt::Key_Minus, {}); }, 20, 50},
        {"+ to the most", [](COverlayEffects& e) { e.Key(Qt::Key_Plus, {}); }, 40, 600},
        {"Ctrl+wheel up", [](COverlayEffects& e) { e.Wheel(120, Qt::ControlModifier); }, 2, 200},
        {"Ctrl+wheel down", [](COverlayEffects& e) { e.Wheel(-120, Qt::ControlModifier); }, 1, 125},
        {"a touchpad's small steps add up",
         [](COverlayEffects& e) { e.Wheel(40, Qt::ControlModifier); }, 3, 175},
        {"the wheel alone is not the spotlight's",
         [](COverlayEffects& e) { e.Wheel(120, Qt::NoModifier); }, 3, 150},
        {"spotlight-larger", [](COverlayEffects& e) { e.GrowSpotlight(1); }, 2, 200},
        {"spotlight-smaller to the least", [](COverlayEffects& e) { e.GrowSpotlight(-1); }, 9, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CEffects e;
        e.server.pointer = QPoint(800, 500);
        e.effects.Toggle(COverlayEffects::kSpotlight);
        e.TakePresents();
        for (int i = 0; i < c.times; ++i)
            c.act(e.effects);
        EXPECT_EQ(e.effects.Spotlight().Radius(), c.radius);
        const QRegion presented = e.TakePresents();
        if (c.radius != 150) {
            // Only around the circle, old size and new.
            const QRect outer = CSpotlight::CircleBox(QPoint(800, 500), std::max(150, c.radius));
            EXPECT_TRUE(QRegion(outer).contains(presented.boundingRect()));
            // A point at four fifths of the new radius must be clear, so the circle was really
            // drawn at its new size.
            EXPECT_EQ(e.AlphaAt(e.effects, QPoint(800 + c.radius * 4 / 5, 500)), 0);
        } else {
            EXPECT_TRUE(presented.isEmpty());
        }
    }
}

TEST(Spotlight, KeysAndCommandsDoNothingWhileItIsOff) {
    CEffects e;
    // A false return leaves the key to the tool while the spotlight is off.
    EXPECT_FALSE(e.effects.Key(Qt::Key_Plus, Qt::NoModifier)) << "the key goes on to the tool";
    EXPECT_FALSE(e.effects.Wheel(120, Qt::ControlModifier));
    e.effects.GrowSpotlight(1);
    EXPECT_EQ(e.effects.Spotlight().Radius(), 150);
    EXPECT_TRUE(e.presents.empty());
    EXPECT_FALSE(e.effects.IsTicking());
}

TEST(Effects, WithoutACompositorTheySayWhyAndDoNotStart) {
    for (const auto which : {COverlayEffects::kSpotlight, COverlayEffects::kMagnifier}) {
        CEffects e;
        // A working grabber is given, so the magnifier is stopped by the missing compositor alone.
        e.effects.SetScreenGrabber(std::make_unique<CFakeScreenGrabber>(kDisplay));
        e.server.compositing = false;
        e.effects.Toggle(which);
        EXPECT_FALSE(e.effects.IsOn(which));
        EXPECT_FALSE(e.effects.IsTicking());
        EXPECT_TRUE(e.presents.empty());
        ASSERT_EQ(e.dialogs.notices.size(), 1);
        EXPECT_TRUE(e.dialogs.notices[0].contains("needs a compositing manager"))
            << e.dialogs.notices[0].toStdString();
    }
}

TEST(Effects, ACompositorThatStopsTurnsThemOffOnceSaid) {
    CEffects e;
    e.effects.SetScreenGrabber(std::make_unique<CFakeScreenGrabber>(kDisplay));
    e.server.pointer = QPoint(700, 400);
    e.effects.Toggle(COverlayEffects::kSpotlight);
    e.effects.Toggle(COverlayEffects::kMagnifier);
    e.TakePresents();
    // Losing the compositor turns both effects off. The whole display is presented once to clear
    // the dimming.
    e.effects.CompositingChanged(false);
    EXPECT_FALSE(e.effects.AnyOn());
    EXPECT_FALSE(e.effects.IsTicking());
    EXPECT_EQ(e.TakePresents(), QRegion(QRect(QPoint(0, 0), kDisplay)));
    EXPECT_EQ(e.dialogs.notices.size(), 2) << e.dialogs.notices.join('|').toStdString();
    // A later frame adds no further notice.
    e.effects.OnFrame();
    EXPECT_EQ(e.dialogs.notices.size(), 2);
    EXPECT_EQ(e.AlphaAt(e.effects, QPoint(0, 0)), 0);
}

TEST(Magnifier, TheLensNeverOverlapsTheAreaItMagnifiesAndStaysOnTheDisplay) {
    const struct {
        const char* what;
        QSize display;
        QPoint pointer;
        const char* side; // where the lens goes
    } cases[] = {
        {"middle", kDisplay, {960, 540}, "right"},
        {"top-left corner", kDisplay, {0, 0}, "right"},
        {"right edge", kDisplay, {1919, 540}, "left"},
        {"bottom-right corner", kDisplay, {1919, 1079}, "left"},
        {"bottom edge", kDisplay, {700, 1079}, "right"},
        {"a narrow display, top", QSize(480, 1080), {240, 10}, "below"},
        {"a narrow display, bottom", QSize(480, 1080), {240, 1070}, "above"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Place takes only the pointer and the display size. The area is a 150 x 150 square around
        // the pointer, and the lens is placed beside it.
        const CMagnifier::CPlace place = CMagnifier::Place(c.pointer, c.display);
        const QRect display(QPoint(0, 0), c.display);
        EXPECT_FALSE(place.lens.intersects(place.area));
        EXPECT_TRUE(display.contains(place.lens));
        EXPECT_TRUE(display.contains(place.area));
        EXPECT_TRUE(place.area.contains(c.pointer));
        EXPECT_EQ(place.area.size(), QSize(150, 150));
        const QPoint d = place.lens.center() - place.area.center();
        // The side is chosen by the larger component of the offset from area to lens centre.
        const char* side = std::abs(d.x()) > std::abs(d.y()) ? (d.x() > 0 ? "right" : "left")
                                                             : (d.y() > 0 ? "below" : "above");
        EXPECT_STREQ(side, c.side);
    }
    // Everywhere on the display, in steps.
    for (int y = 0; y < kDisplay.height(); y += 37)
        for (int x = 0; x < kDisplay.width(); x += 41) {
            const CMagnifier::CPlace place = CMagnifier::Place({x, y}, kDisplay);
            ASSERT_FALSE(place.lens.intersects(place.area)) << x << "," << y;
            ASSERT_TRUE(QRect(QPoint(0, 0), kDisplay).contains(place.lens)) << x << "," << y;
        }
}

// A screen of one colour with a 10 x 10 (logical) square of another around `at`.
QImage ScreenWithSquare(qreal ratio, QPoint at, QColor square) {
    QImage screen((QSizeF(kDisplay) * ratio).toSize(), QImage::Format_RGB32);
    screen.fill(QColor(40, 120, 200));
    QPainter painter(&screen);
    // The square is scaled by the ratio, so it is 10 logical pixels across at either ratio.
    painter.fillRect(QRectF((at.x() - 5) * ratio, (at.y() - 5) * ratio, 10 * ratio, 10 * ratio),
                     square);
    return screen;
}

TEST(Magnifier, ShowsTheAreaUnderThePointerTwiceAsLargeAtRatioOneAndTwo) {
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        CEffects e(ratio);
        const QPoint pointer(700, 400);
        // The fake screen is in device pixels, like a real grab at that ratio.
        auto grabber = std::make_unique<CFakeScreenGrabber>((QSizeF(kDisplay) * ratio).toSize());
        CFakeScreenGrabber* screen = grabber.get();
        screen->SetScreen(ScreenWithSquare(ratio, pointer, Qt::red));
        e.effects.SetScreenGrabber(std::move(grabber));
        e.server.pointer = pointer;
        e.effects.Toggle(COverlayEffects::kMagnifier);
        ASSERT_TRUE(e.effects.IsOn(COverlayEffects::kMagnifier));
        const QRect lens = e.effects.Magnifier().LensBox();
        EXPECT_EQ(e.TakePresents(), QRegion(lens));
        // Read at the screen's own pixels.
        const CMagnifier::CPlace place = CMagnifier::Place(pointer, kDisplay);
        // At ratio 2 the 150 x 150 logical area is read as 300 x 300 device pixels.
        EXPECT_EQ(screen->LastRect(),
                  QRect(place.area.topLeft() * ratio, place.area.size() * ratio));
        // The 10-pixel square is 20 pixels across in the lens, around its middle.
        const QImage shown = e.Shown(e.effects);
        auto at = [&](QPoint p) { return shown.pixel((QPointF(p) * ratio).toPoint()); };
        const QPoint middle = lens.center();
        // At twice the size the 10-pixel square spans 20 pixels, so ±9 from the lens's middle is
        // red and ±12 is the background.
        for (const QPoint d : {QPoint(0, 0), QPoint(-9, -9), QPoint(9, 9), QPoint(9, -9)})
            EXPECT_EQ(at(middle + d), qRgb(255, 0, 0)) << d.x() << "," << d.y();
        for (const QPoint d : {QPoint(-12, 0), QPoint(12, 0), QPoint(0, 12), QPoint(0, -12)})
            EXPECT_EQ(at(middle + d), qRgb(40, 120, 200)) << d.x() << "," << d.y();
        // Round: nothing in the lens box's corners.
        EXPECT_EQ(qAlpha(shown.pixel((QPointF(lens.topLeft() + QPoint(5, 5)) * ratio).toPoint())),
                  0);
    }
}

TEST(Magnifier, IsLiveAndPresentsOnlyWhenTheScreenOrThePointerChanged) {
    CEffects e;
    const QPoint pointer(700, 400);
    auto grabber = std::make_unique<CFakeScreenGrabber>(kDisplay);
    CFakeScreenGrabber* screen = grabber.get();
    screen->SetScreen(ScreenWithSquare(1.0, pointer, Qt::red));
    e.effects.SetScreenGrabber(std::move(grabber));
    e.server.pointer = pointer;
    e.effects.Toggle(COverlayEffects::kMagnifier);
    const QRect lens = e.effects.Magnifier().LensBox();
    e.TakePresents();

    // The same picture: read again, nothing presented.
    e.MoveTo(pointer);
    EXPECT_TRUE(e.presents.empty());
    // A screen that says nothing was drawn is not even read.
    screen->SetReportsDamage(true);
    const int grabs = screen->GrabCount();
    e.MoveTo(pointer);
    EXPECT_EQ(screen->GrabCount(), grabs);
    // The square turns green: the lens follows at the next frame.
    screen->SetScreen(ScreenWithSquare(1.0, pointer, Qt::green));
    e.MoveTo(pointer);
    EXPECT_EQ(e.TakePresents(), QRegion(lens));
    EXPECT_EQ(e.Shown(e.effects).pixel(lens.center()), qRgb(0, 255, 0));
    // The pointer moves: the old and the new place of the lens.
    e.MoveTo(pointer + QPoint(40, 0));
    // A 40-pixel move shifts the lens by 40 here, so both its old and its new box are presented.
    EXPECT_EQ(e.TakePresents(), QRegion(lens) + QRegion(lens.translated(40, 0)));
    // Off the display (onto another monitor): the lens goes.
    e.MoveTo(QPoint(2500, 400));
    EXPECT_EQ(e.TakePresents(), QRegion(lens.translated(40, 0)));
    EXPECT_EQ(e.AlphaAt(e.effects, lens.center() + QPoint(40, 0)), 0);
    // Off.
    e.MoveTo(pointer);
    e.TakePresents();
    // Turning the magnifier off presents the lens box and stops the frame ticks.
    e.effects.Toggle(COverlayEffects::kMagnifier);
    EXPECT_EQ(e.TakePresents(), QRegion(lens));
    EXPECT_FALSE(e.effects.IsTicking());
}

TEST(Magnifier, SaysWhyWhenTheScreenCannotBeRead) {
    const struct {
        const char* what;
        bool grabber;
        QString unavailable;
        const char* notice;
    } cases[] = {
        {"a Wayland session", false, "The magnifier is not available in a Wayland session.",
         "The magnifier is not available in a Wayland session."},
        {"no grabber", false, {}, "The magnifier cannot read the screen here."},
        {"the grab fails", true, {}, "The magnifier cannot read the screen, so it was turned off."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CEffects e;
        e.server.pointer = QPoint(700, 400);
        // A grabber whose screen is too small for the area: its grabs fail.
        e.effects.SetScreenGrabber(c.grabber ? std::make_unique<CFakeScreenGrabber>(QSize(100, 100))
                                             : nullptr,
                                   c.unavailable);
        e.effects.Toggle(COverlayEffects::kMagnifier);
        EXPECT_FALSE(e.effects.IsOn(COverlayEffects::kMagnifier));
        EXPECT_FALSE(e.effects.IsTicking());
        EXPECT_EQ(e.dialogs.notices, QStringList{c.notice});
        // Nothing at all may be painted when the effect could not start.
        EXPECT_EQ(e.AlphaAt(e.effects, QPoint(1000, 400)), 0);
    }
}

// The effects on the real overlay: its commands, the keys it hands them first and the picture
// it shows.
class EffectsOverlay : public OverlayFixture {};

TEST_F(EffectsOverlay, SpotlightCommandsKeysAndThePictureTheOverlayShows) {
    CreateOverlay();
    server.pointer = QPoint(500, 400);
    ASSERT_TRUE(overlay->IsPointerMode());
    ASSERT_TRUE(overlay->OnCommand(ID_SPOTLIGHT));
    EXPECT_TRUE(overlay->IsPointerMode()) << "clicks still go to the programs beneath";
    // The overlay's surface dims away from the pointer and is clear at it, within 2 of the exact
    // alpha.
    EXPECT_NEAR(qAlpha(overlay->Surface().pixel(1800, 1000)), kDim, 2);
    EXPECT_LE(qAlpha(overlay->Surface().pixel(500, 400)), 1);

    overlay->OnCommand(ID_SPOTLIGHT_LARGER);
    EXPECT_EQ(overlay->Effects().Spotlight().Radius(), 175);
    overlay->OnCommand(ID_SPOTLIGHT_SMALLER);
    overlay->OnCommand(ID_SPOTLIGHT_SMALLER);
    EXPECT_EQ(overlay->Effects().Spotlight().Radius(), 125);
    // While the overlay has the keyboard: + goes to the spotlight, not to the tool or a command.
    overlay->OnCmdPen();
    // The spotlight takes the + key, so the radius goes from 125 back up to 150.
    EXPECT_FALSE(overlay->OnKeyDown(Qt::Key_Plus, Qt::NoModifier));
    EXPECT_EQ(overlay->Effects().Spotlight().Radius(), 150);
    // A key the spotlight does not take does what it always did.
    const size_t pages = overlay->pages.size();
    // N is not a spotlight key, so it still adds a page.
    overlay->OnKeyDown(Qt::Key_N, Qt::NoModifier);
    EXPECT_EQ(overlay->pages.size(), pages + 1);

    server.pointer = QPoint(1200, 300);
    // A frame run by hand moves the clear circle to the new pointer, and its old place dims again.
    overlay->Effects().OnFrame();
    EXPECT_LE(qAlpha(overlay->Surface().pixel(1200, 300)), 1);
    EXPECT_NEAR(qAlpha(overlay->Surface().pixel(500, 400)), kDim, 2);
    // Never on the page.
    EXPECT_EQ(qAlpha(overlay->CurrentPage()->bitmap.pixel(1800, 1000)), 0);

    // The command again turns the spotlight off, stopping the ticks and clearing the dim.
    ASSERT_TRUE(overlay->OnCommand(ID_SPOTLIGHT));
    EXPECT_FALSE(overlay->Effects().IsTicking());
    EXPECT_LE(qAlpha(overlay->Surface().pixel(1800, 1000)), 1);
}
} // namespace
