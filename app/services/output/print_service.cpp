#include "app/services/output/print_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "app/channels/channel_exceptions.h"
#include "app/l10n/tr.h"

namespace {

constexpr double kMillimetre = 72 / 25.4;

const QString kSize = QStringLiteral("print.size");
const QString kCopies = QStringLiteral("print.copies");
const QString kAuto = QStringLiteral("print.auto");
const QString kAskEachTime = QStringLiteral("print.askEachTime");
const QString kPrinterUrl = QStringLiteral("print.printerUrl");
const QString kPrinterName = QStringLiteral("print.printerName");
const QString kEngine = QStringLiteral("print.engine.2");
const QString kDriver = QStringLiteral("print.driver.2");
const QString kDriverPrinter = QStringLiteral("print.driverPrinter.2");
const QString kDriverSize = QStringLiteral("print.driverSize.2");

int clampCopies(qint64 copies) { return int(std::clamp<qint64>(copies, 1, 99)); }

void storeOptional(SettingsStore& store, const QString& key, const std::optional<QString>& value) {
    if (value)
        store.setString(key, *value);
    else
        store.remove(key);
}

std::optional<QString> textOf(const channels::EncodableValue* value) {
    const auto* text = value ? value->as<std::string>() : nullptr;
    return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}

// The test page: ten numbered bands, eight colour swatches and a frame to the edges.
QImage drawTestPage(const PrintSizeInfo& size) {
    const int width = int(std::lround(size.width / 72 * 300));
    const int height = int(std::lround(size.height / 72 * 300));
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const double band = height / 10.0;
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(0.45 * band))));
    painter.setFont(font);
    for (int i = 0; i < 10; ++i) {
        const QRectF area(0, i * band, width, band);
        painter.fillRect(area, i % 2 == 0 ? QColor(255, 214, 214) : QColor(214, 232, 255));
        painter.setPen(QColor(23, 21, 28));
        painter.drawText(QRectF(0.05 * width, i * band, 0.9 * width, band), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1   %2\u2013%3%").arg(i + 1).arg(i * 10).arg(i * 10 + 10));
    }
    const QColor swatches[] = {{0, 0, 0},     {255, 0, 0},   {0, 160, 0},   {0, 0, 255},
                               {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
    const double swatch = width / 8.0;
    for (int i = 0; i < 8; ++i) painter.fillRect(QRectF(i * swatch, 0.45 * height, swatch, band / 2), swatches[i]);
    // Mitred, so the frame fills the page's corners too.
    painter.setPen(QPen(QColor(217, 58, 114), 12, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(6, 6, width - 12, height - 12));
    return page;
}

}  // namespace

const std::vector<PrintSizeInfo>& printSizes() {
    static const std::vector<PrintSizeInfo> sizes = {
        {PrintSize::in4x6, QStringLiteral("in4x6"), 288, 432},
        {PrintSize::in2x6, QStringLiteral("in2x6"), 144, 432},
        {PrintSize::in5x7, QStringLiteral("in5x7"), 360, 504},
        {PrintSize::a6, QStringLiteral("a6"), 105 * kMillimetre, 148 * kMillimetre},
        {PrintSize::a5, QStringLiteral("a5"), 148 * kMillimetre, 210 * kMillimetre},
        {PrintSize::a4, QStringLiteral("a4"), 210 * kMillimetre, 297 * kMillimetre},
    };
    return sizes;
}

const PrintSizeInfo& printSizeInfo(PrintSize size) { return printSizes()[size_t(size)]; }

std::optional<PrintSize> printSizeNamed(const QString& name) {
    for (const PrintSizeInfo& info : printSizes())
        if (info.name == name) return info.size;
    return std::nullopt;
}

QString printSizeLabel(PrintSize size) {
    switch (size) {
    case PrintSize::in4x6: return l10n::tr(QStringLiteral("4×6 in (10×15 cm)"));
    case PrintSize::in2x6: return l10n::tr(QStringLiteral("2×6 in strip"));
    case PrintSize::in5x7: return l10n::tr(QStringLiteral("5×7 in (13×18 cm)"));
    case PrintSize::a6: return QStringLiteral("A6");
    case PrintSize::a5: return QStringLiteral("A5");
    case PrintSize::a4: return QStringLiteral("A4");
    }
    return {};
}

PrintService::PrintService(channels::BinaryMessenger& messenger, QObject* parent)
    : QObject(parent), channel_(messenger, "orvela/print") {}

QCoro::Task<> PrintService::load(SettingsStore& store) {
    store_ = &store;
    const auto sizeName = store.getString(kSize);
    size_ = (sizeName ? printSizeNamed(*sizeName) : std::nullopt).value_or(PrintSize::in4x6);
    copies_ = clampCopies(store.getInt(kCopies).value_or(1));
    autoPrint_ = store.getBool(kAuto).value_or(false);
    askEachTime_ = store.getBool(kAskEachTime).value_or(false);
    printerUrl_ = store.getString(kPrinterUrl);
    printerName_ = store.getString(kPrinterName);
    engine_ = store.getString(kEngine) == QStringLiteral("gdi") ? QStringLiteral("gdi") : QStringLiteral("xps");
    driverSettings_ = store.getString(kDriver);
    driverPrinter_ = store.getString(kDriverPrinter);
    driverSize_ = store.getString(kDriverSize);
    emit changed();
    co_return;
}

void PrintService::update(const Update& values) {
    if (values.askEachTime) askEachTime_ = *values.askEachTime;
    if (values.autoPrint) autoPrint_ = *values.autoPrint;
    if (values.copies) copies_ = clampCopies(*values.copies);
    if (values.engine) engine_ = *values.engine;
    if (values.size) size_ = *values.size;
    _save();
    emit changed();
}

bool PrintService::choosePrinter(QWidget* context) {
    QPrinter printer;
    if (printerUrl_) printer.setPrinterName(*printerUrl_);
    QPrintDialog dialog(&printer, context);
    dialog.setWindowTitle(l10n::tr(QStringLiteral("Choose a printer")));
    if (dialog.exec() != QDialog::Accepted || printer.printerName().isEmpty()) return false;
    printerUrl_ = printer.printerName();
    const QString description = QPrinterInfo::printerInfo(*printerUrl_).description();
    printerName_ = description.isEmpty() ? *printerUrl_ : description;
    _save();
    emit changed();
    return true;
}

QCoro::Task<bool> PrintService::printImage(const QString& path, std::optional<int> copies) {
    ++busy_;
    lastError_.reset();
    emit changed();
    bool printed = false;
    std::exception_ptr failure;
    try {
        auto print = _printWindows(path, clampCopies(copies.value_or(copies_)));
        printed = co_await print;
    } catch (const std::exception& error) {
        lastError_ = QString::fromUtf8(error.what());
        failure = std::current_exception();
    }
    --busy_;
    emit changed();
    if (failure) std::rethrow_exception(failure);
    co_return printed;
}

QCoro::Task<bool> PrintService::_printWindows(const QString& path, int copies) {
    const QString sizeName = printSizeInfo(size_).name;
    channels::EncodableValue devmode;
    if (driverSettings_ && driverSize_ == sizeName && (!printerUrl_ || printerUrl_ == driverPrinter_)) {
        const QByteArray bytes = QByteArray::fromBase64(driverSettings_->toLatin1());
        devmode = std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    const PrintSizeInfo& size = printSizeInfo(size_);
    const channels::EncodableMap arguments = {
        {"path", path.toStdString()},
        {"printer", printerUrl_.value_or(QString()).toStdString()},
        {"paperWidth", size.width / 72},
        {"paperHeight", size.height / 72},
        {"copies", int32_t(std::max(copies, 1))},
        {"dialog", askEachTime_ || !printerUrl_},
        {"devmode", devmode},
        {"engine", engine_.toStdString()},
    };
    channels::EncodableValue answer;
    try {
        auto call = channel_.invoke("print", arguments);
        answer = co_await call;
    } catch (const PlatformException& error) {
        if (const auto details = textOf(&error.details())) info_ = details;
        throw;
    }
    if (answer.isNull()) co_return false;
    info_ = textOf(channels::findKey(answer, "info"));
    const channels::EncodableValue* used = channels::findKey(answer, "devmode");
    const auto* bytes = used ? used->as<std::vector<uint8_t>>() : nullptr;
    if (bytes && !bytes->empty()) {
        driverSettings_ = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())).toBase64());
        driverPrinter_ = textOf(channels::findKey(answer, "printer"));
        driverSize_ = sizeName;
        _save();
    }
    co_return true;
}

void PrintService::_save() {
    if (!store_) return;
    store_->setString(kSize, printSizeInfo(size_).name);
    store_->setInt(kCopies, copies_);
    store_->setBool(kAuto, autoPrint_);
    store_->setBool(kAskEachTime, askEachTime_);
    storeOptional(*store_, kPrinterUrl, printerUrl_);
    storeOptional(*store_, kPrinterName, printerName_);
    store_->setString(kEngine, engine_);
    storeOptional(*store_, kDriver, driverSettings_);
    storeOptional(*store_, kDriverPrinter, driverPrinter_);
    storeOptional(*store_, kDriverSize, driverSize_);
}

QCoro::Task<bool> PrintService::printTestPage() {
    const PrintSizeInfo& size = printSizeInfo(size_);
    const QImage page = drawTestPage(size);
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("orvela-test-printXXXXXX")));
    folder.setAutoRemove(false);
    const QString path =
        folder.filePath(QStringLiteral("Orvela test %1 %2.png").arg(size.name, engine_));
    // A page that could not be written reaches the host as a photo it cannot read.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && page.save(&file, "PNG")) file.flush();
    file.close();
    auto print = printImage(path, 1);
    co_return co_await print;
}
