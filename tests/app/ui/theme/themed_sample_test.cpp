// A sample of the themed widgets in both studio themes, against reference pictures.

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"
#include "screenshot.h"

namespace {

QLabel* label(const QString& text, const TextStyle& style) {
    auto* l = new QLabel(text);
    l->setFont(style.font);
    QPalette palette;
    palette.setColor(QPalette::WindowText, style.color);
    l->setPalette(palette);
    return l;
}

QLabel* icon(Icon which, bool filled, const QColor& colour) {
    auto* l = new QLabel(iconText(which));
    l->setFont(iconFont(20, filled));
    QPalette palette;
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

template <typename Button>
Button* variant(Button* button, const char* name) {
    StudioTheme::setVariant(button, name);
    return button;
}

QToolButton* toolButton(const QString& text, const char* name, bool checked) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setCheckable(true);
    b->setChecked(checked);
    b->setFixedHeight(28);
    return variant(b, name);
}

// Every themed kind of widget once, on a page of the theme.
void fillSample(QWidget& page) {
    const TextTheme& t = StudioTheme::text(&page);
    const StudioColors& c = StudioTheme::colors(&page);
    page.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(label(QStringLiteral("Studio"), t.headlineSmall));
    column->addWidget(label(QStringLiteral("Three photos in this folder"), t.bodyMedium));
    column->addWidget(label(QStringLiteral("SECTION"), t.labelSmall));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(variant(new QPushButton(QStringLiteral("Export")), "filled"));
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    buttons->addWidget(variant(new QPushButton(QStringLiteral("Details")), "text"));
    buttons->addStretch();
    column->addLayout(buttons);

    auto* chips = new QHBoxLayout;
    chips->addWidget(toolButton(QStringLiteral("All"), "chip", true));
    chips->addWidget(toolButton(QStringLiteral("Marked"), "chip", false));
    chips->addSpacing(12);
    for (const auto& [text, position, checked] : {std::tuple{"Large", "first", true},
                                                  std::tuple{"Small", "last", false}}) {
        QToolButton* segment = toolButton(QString::fromLatin1(text), "segment", checked);
        segment->setProperty("segment", QString::fromLatin1(position));
        chips->addWidget(segment);
    }
    chips->setSpacing(6);
    chips->addStretch();
    column->addLayout(chips);

    auto* controls = new QHBoxLayout;
    auto* on = variant(new QCheckBox, "switch");
    on->setChecked(true);
    controls->addWidget(on);
    controls->addWidget(variant(new QCheckBox, "switch"));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(30);
    controls->addWidget(slider, 1);
    controls->addWidget(icon(Icon::star, false, c.text));
    controls->addWidget(icon(Icon::star, true, c.text));
    controls->addWidget(icon(Icon::photoCamera, false, c.textMuted));
    column->addLayout(controls);

    column->addWidget(new QLineEdit(QStringLiteral("Studio 1")));
    auto* progress = new QProgressBar;
    progress->setValue(60);
    column->addWidget(progress);
    column->addWidget(label(QStringLiteral("Saved 2 minutes ago"), t.bodySmall));
    column->addStretch();
}

class ThemedSample : public testing::TestWithParam<Brightness> {
protected:
    void SetUp() override { testsupport::pinScreenshotFonts(); }
};

TEST_P(ThemedSample, LooksAsItsReference) {
    QWidget page;
    StudioTheme::install(&page, buildTheme(GetParam(), false));
    fillSample(page);
    page.resize(420, 330);
    page.show();
    const QString name = GetParam() == Brightness::light ? QStringLiteral("sample_light") : QStringLiteral("sample_dark");
    EXPECT_TRUE(testsupport::matchesScreenshot(page, QStringLiteral("app/ui/theme/screenshots/%1.png").arg(name)));
}

INSTANTIATE_TEST_SUITE_P(StudioThemes, ThemedSample, testing::Values(Brightness::light, Brightness::dark));

}  // namespace
