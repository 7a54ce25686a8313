#include "app/mobile/photo_drive/held_sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/bottom_sheet.h"
#include "app/ui/snack_bar.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kPadding = 24;
constexpr int kButtonHeight = 44;

Icon iconOf(QualityIssue issue) {
    switch (issue) {
    case QualityIssue::blurry: return Icon::blurOn;
    case QualityIssue::shake: return Icon::mobileVibrate;
    case QualityIssue::eyesClosed: return Icon::visibilityOff;
    case QualityIssue::overexposed: return Icon::brightnessHigh;
    case QualityIssue::underexposed: return Icon::brightnessLow;
    }
    return Icon::error;
}

ThemedLabel* wrapped(ThemedLabel::Style style, const QString& text) {
    auto* label = new ThemedLabel(style);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QWidget* reasonRow(QualityIssue issue) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("held-") + QString::fromUtf8(name(issue)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new GlyphLabel(iconOf(issue), 24, &StudioColors::warning), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(&TextTheme::titleSmall, label(issue)));
    texts->addWidget(&wrapped(&TextTheme::bodySmall, description(issue))->color(&StudioColors::textMuted));
    layout->addLayout(texts, 1);
    return row;
}

// Not awaited by the sheet, which is gone by then; the notice goes to the screen if it still is.
QCoro::Task<> releaseAndUpload(QPointer<QWidget> context, AppController& app, PhotoPtr photo) {
    try {
        auto uploading = app.uploadAnyway(std::move(photo));
        co_await uploading;
    } catch (const std::exception& error) {
        if (context) showSnackBar(context, QString::fromUtf8(error.what()));
        co_return;
    }
    if (context) showSnackBar(context, l10n::tr(QStringLiteral("Uploading to Drive")));
}

}  // namespace

void showHeldSheet(QWidget* context, AppController& app, PhotoPtr photo) {
    auto* body = new QWidget;
    body->setObjectName("held-reasons");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(16);
    column->addWidget(wrapped(&TextTheme::titleLarge, l10n::tr(QStringLiteral("Not uploaded"))));
    column->addWidget(
        wrapped(&TextTheme::bodyMedium, l10n::tr(QStringLiteral("Skip bad shots kept this photo on the phone because:"))));
    for (QualityIssue issue : app.qualityFilter().blocking(*photo)) column->addWidget(reasonRow(issue));
    auto* upload = new QPushButton(l10n::tr(QStringLiteral("Upload anyway")));
    upload->setObjectName("held-upload");
    StudioTheme::setVariant(upload, "filled");
    upload->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addSpacing(8);
    column->addWidget(upload);

    auto* sheet = new BottomSheet(context->window(), body);
    sheet->setObjectName("held-sheet");
    // Set after the theme's style sheet, whose least height it passes.
    upload->ensurePolished();
    upload->setFixedHeight(kButtonHeight);
    QObject::connect(upload, &QPushButton::clicked, sheet,
                     [sheet, context = QPointer<QWidget>(context), &app, photo = std::move(photo)] {
                         sheet->accept();
                         if (!app.drive().email()) {
                             if (context)
                                 showSnackBar(context,
                                              l10n::tr(QStringLiteral("Sign in to Google Drive first (Folders & Drive)")));
                             return;
                         }
                         releaseAndUpload(context, app, photo);
                     });
    BottomSheet::present(context, QStringLiteral("held_reasons"), sheet);
}
