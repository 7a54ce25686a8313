#pragma once

#include <QWidget>

class AppController;

// The studio account's avatar and problems; a press opens its dialog.
class AccountButton : public QWidget {
    Q_OBJECT

public:
    explicit AccountButton(AppController& app, QWidget* parent = nullptr);
};
