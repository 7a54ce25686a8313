#pragma once

#include <QWidget>
#include <memory>

#include "app/models/photo.h"
#include "app/ui/panels/analysis_cache.h"

class AppController;
class FacePicker;
class GlyphLabel;
class ThemedLabel;

// The card at the top of the portrait and AI tools panels that says what the face and person
// analysis found in the photo, so the operator knows why a face tool may do nothing. It starts
// the analysis of the photo's present pixels once per run, and follows it to its end and to
// every change of the pixels. With two faces or more it offers the face picker under its line.
class AnalysisBanner : public QWidget {
    Q_OBJECT
public:
    // `analyze` stands for the controller's own analysis (the default when empty).
    AnalysisBanner(AppController& app, PhotoPtr photo, AnalyzePhoto analyze = {}, QWidget* parent = nullptr);

    QString text() const;
    // None until an analysis found faces.
    FacePicker* picker() const { return picker_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Follows the analysis of the photo's present pixels, started when there is none.
    void _follow();
    void _show();
    void _showPicker();

    AppController& app_;
    const PhotoPtr photo_;
    const AnalyzePhoto analyze_;
    std::shared_ptr<PendingAnalysis> analysis_;
    int revision_ = -1;
    GlyphLabel* icon_;
    ThemedLabel* text_;
    FacePicker* picker_ = nullptr;
};
