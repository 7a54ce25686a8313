#pragma once

#include <QWidget>

class AppController;

// The export's progress, opening a panel with its failure and the export folder.
class ProgressButton : public QWidget {
    Q_OBJECT

public:
    explicit ProgressButton(AppController& app, QWidget* parent = nullptr);
};
