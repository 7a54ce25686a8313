#pragma once

#include <QScrollArea>
#include <QString>
#include <array>
#include <optional>

class AdjustSlider;
class AppController;
class DropDown;
class QAbstractButton;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class SegmentRow;
class SwitchRow;
class ThemedLabel;

// The body of the Export dialog: exports the ticked photos (else the selected one) and sets
// every option the export service keeps. It shows the service's and the library's state
// again whenever either notifies; the two text fields keep what is being typed and take the
// stored values only when the panel is made. The export runs in the service: the panel may
// go while it runs.
class ExportPanel : public QScrollArea {
    Q_OBJECT

public:
    explicit ExportPanel(AppController& app, QWidget* parent = nullptr);

    // Shows the services' state.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _export();
    void _changeFolder();
    void _showButtonIcon();

    AppController& app_;
    QPushButton* export_;
    QWidget* progressBox_;
    QProgressBar* progress_;
    ThemedLabel* error_;
    // Why the last export started here failed as a whole; cleared by the next one.
    std::optional<QString> failure_;
    ThemedLabel* folder_;
    QPushButton* useDefault_;
    DropDown* sizes_;
    SegmentRow* naming_;
    QWidget* prefixBox_;
    QLineEdit* prefix_;
    SwitchRow* watermark_;
    QWidget* watermarkBox_;
    QLineEdit* watermarkText_;
    std::array<QAbstractButton*, 9> positions_{};
    AdjustSlider* watermarkSize_;
    AdjustSlider* watermarkOpacity_;
    SwitchRow* autoExport_;
};
