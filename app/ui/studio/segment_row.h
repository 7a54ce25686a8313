#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/theme/icons.h"

class QToolButton;

// A row of segments in the theme's segment look sharing the row's width, at most one of them
// selected. A tap calls the action with the segment's index; which segment shows as selected
// is only ever what the owner last said, so a choice the owner's service refuses or keeps
// as it was never shows.
class SegmentRow : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        std::optional<Icon> icon = std::nullopt;
    };
    // `check`: the selected segment carries a check mark before its label.
    enum class Mark { none, check };

    // Each segment's object name is `key`, "-" and its index.
    SegmentRow(const QString& key, Mark mark, std::function<void(int)> choose, QWidget* parent = nullptr);

    // The segments are made on the first call and relabelled in place after it; `selected`
    // none shows no segment selected.
    void setSegments(const std::vector<Segment>& segments, std::optional<int> selected);
    std::optional<int> selected() const { return selected_; }
    QToolButton* segment(int index) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Checked states and icons, whose colour follows the segment's fill.
    void _show();

    Mark mark_;
    std::function<void(int)> choose_;
    std::vector<QToolButton*> buttons_;
    std::vector<std::optional<Icon>> icons_;
    std::optional<int> selected_;
};
