#pragma once

#include <QWidget>

class SegmentRow;

// The interface language: "System", "English" and "Tiếng Việt" as segments showing the
// choice of `Language`; a tap sets it, which switches every text at once. Each language
// is named in its own language, whichever language is in effect.
class LanguagePicker : public QWidget {
    Q_OBJECT
public:
    explicit LanguagePicker(QWidget* parent = nullptr);

private:
    void _show();

    SegmentRow* segments_;
};
