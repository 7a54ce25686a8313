#pragma once

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/theme/studio_theme.h"
#include "app/ui/thumbnail_cache.h"
#include "tests/app/ui/studio/studio_fixture.h"

// The panels' frame on a screen of its own, over the studio's controller and a folder of
// three photos (c.jpg newest and first).
class PanelTest : public StudioTest {
protected:
    ~PanelTest() override { screen.reset(); }

    // Opens the folder and selects c.jpg.
    PhotoPtr openThree() {
        writeThree();
        openFolder();
        library().select(folder / "c.jpg");
        return library().selected();
    }

    PhotoPtr photoNamed(const char* name) const {
        for (const PhotoPtr& photo : controller->library().photos())
            if (photo->path().filename() == name) return photo;
        return nullptr;
    }

    // Shows `widgets` one under the other on a screen of `size` in the studio's theme.
    template <typename... Widgets>
    void showOnScreen(QSize size, Brightness brightness, Widgets*... widgets) {
        screen = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(screen.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        (column->addWidget(widgets), ...);
        column->addStretch(1);
        StudioTheme::install(screen.get(), buildTheme(brightness, false));
        screen->resize(size);
        screen->show();
        QApplication::processEvents();
    }

    // Shows the widget `make` builds on the screen (given as its parent), filling a screen of
    // `size` in the studio's theme.
    template <typename Make>
    void showFilling(QSize size, Brightness brightness, Make make) {
        screen = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(screen.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(make(screen.get()));
        StudioTheme::install(screen.get(), buildTheme(brightness, false));
        screen->resize(size);
        screen->show();
        QApplication::processEvents();
    }

    // The engine's renderer, telling `seen` of each render before it makes it.
    static ThumbnailCache::Renderer recordingRenderer(
        std::function<void(const std::string& path, const Adjustments& recipe, int size)> seen) {
        return [seen = std::move(seen)](std::string path, Adjustments recipe,
                                        int size) -> QCoro::Task<ThumbnailCache::Jpeg> {
            seen(path, recipe, size);
            auto rendering = ThumbnailCache::engineRenderer()(std::move(path), std::move(recipe), size);
            co_return co_await rendering;
        };
    }

    // The text of the snack bar over the screen, empty when none shows.
    QString toast() const {
        const auto* bar = screen->findChild<QWidget*>("snack-bar", Qt::FindDirectChildrenOnly);
        return bar ? bar->findChild<QLabel*>()->text() : QString();
    }

    std::unique_ptr<QWidget> screen;
};
