#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

#include "app/engine/ai/id_photo_spec.h"
#include "app/models/photo.h"

class AppController;
class QTemporaryDir;
class QWidget;
class SingleShotScheduler;

// The open tab of the ID photo panel, in the order of its selector.
enum class IdTab { size, beautify, print };

// What `IdPhotoController::update` changes; absent fields keep their value.
struct IdPhotoChange {
    std::optional<IdTab> tab{};
    std::optional<IdCategory> category{};
    std::optional<IdPhotoSpec> spec{};
    std::optional<std::uint32_t> background{};
    std::optional<double> angle{};
    std::optional<int> copies{};
    std::optional<bool> showAll{};
};

// The ID photo tool's settings, which outlive its panel and apply to whichever photo is
// selected, and the preview of the photo the panel last showed. Previews render 150 ms after
// the last change that shapes them; only the newest request is ever shown. The previews are
// written into a folder of the controller's own that only this user can enter (a customer's
// face never lies in the shared temporary folder) and removed as soon as they are read.
class IdPhotoController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDebounce{150};

    // The newest finished preview: the JPEG's bytes, or the failure's text.
    using Preview = std::variant<QByteArray, QString>;

    explicit IdPhotoController(AppController& app, QObject* parent = nullptr);
    // Cancels a pending preview; one already rendering finishes unseen.
    ~IdPhotoController() override;

    IdTab tab() const { return tab_; }
    IdCategory category() const { return category_; }
    const IdPhotoSpec& spec() const { return spec_; }
    std::uint32_t background() const { return background_; }
    double angle() const { return angle_; }
    int copies() const { return copies_; }
    bool showAll() const { return showAll_; }
    // The file the last save wrote; cleared by every update.
    const std::optional<std::filesystem::path>& savedPath() const { return savedPath_; }
    // None until the first preview finished.
    const std::optional<Preview>& preview() const { return preview_; }
    // Where the previews are written while they are read.
    std::filesystem::path previewFolder() const;

    // How many copies of the current size fit the 4 × 6 in sheet.
    int capacity() const { return capacity(spec_); }
    static int capacity(const IdPhotoSpec& spec);
    // A save writes the print sheet rather than one photo.
    bool sheetMode() const { return tab_ == IdTab::print && copies_ > 1; }
    // The file name a save proposes for `photo`.
    QString suggestedName(const Photo& photo) const;

    void update(const IdPhotoChange& change);
    // Asks for a new preview of `photo`, 150 ms on, when anything that shapes it changed since
    // the last request.
    void refresh(const PhotoPtr& photo);
    // Writes the ID photo or sheet where the operator chooses (the chooser over
    // `chooserParent`); a cancelled chooser changes nothing. A failed rendering throws "Could
    // not save {name}: {error}", the saved path left as it was.
    QCoro::Task<> save(PhotoPtr photo, QWidget* chooserParent);

signals:
    void changed();

private:
    int _outputCopies() const { return tab_ == IdTab::print ? copies_ : 1; }
    void _render(PhotoPtr photo);

    AppController& app_;
    IdTab tab_ = IdTab::size;
    IdCategory category_ = IdCategory::passport;
    IdPhotoSpec spec_ = IdPhotoSpec::all().front();
    std::uint32_t background_ = 0xFFFFFFFF;
    double angle_ = 0;
    int copies_ = capacity(IdPhotoSpec::all().front());
    bool showAll_ = false;
    std::optional<std::filesystem::path> savedPath_;
    std::optional<Preview> preview_;
    std::optional<QString> lastKey_;
    // Counts the preview requests; an answer to any but the newest is dropped.
    int generation_ = 0;
    std::unique_ptr<SingleShotScheduler> debounce_;
    // Shared with the renderings under way, so that a preview finishing after the controller
    // is still removed with the folder.
    std::shared_ptr<QTemporaryDir> previews_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
